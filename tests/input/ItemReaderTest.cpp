#include "classic/input/ItemReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/Failures.h"
#include "text/NumberSyntax.h"

using namespace vardelm;

namespace {

// Bytes from memory, handed out in blocks of a chosen size so that every
// rule is also tried across block boundaries.
struct MemoryBytes {
    std::string bytes;
    std::size_t blockSize;
    std::size_t position = 0;
    int blocksRead = 0;
};

std::size_t readMemory(void* context, unsigned char* block, std::size_t capacity) {
    auto& memory = *static_cast<MemoryBytes*>(context);
    const std::size_t count = std::min({capacity, memory.blockSize, memory.bytes.size() - memory.position});
    std::memcpy(block, memory.bytes.data() + memory.position, count);
    memory.position += count;
    ++memory.blocksRead;
    return count;
}

struct Outcome {
    std::vector<Real> values;
    int failure = 0;  // what ended the reading
};

Outcome readAll(const std::string& bytes, std::size_t blockSize, std::size_t requests = 20) {
    MemoryBytes memory{bytes, blockSize};
    ItemStream stream;
    startStream(stream, ByteSource{readMemory, &memory});
    Outcome outcome;
    for (std::size_t i = 0; i < requests && outcome.failure == 0; ++i) {
        outcome.failure = failureOf([&] {
            ItemText item;
            readItem(stream, item);
            outcome.values.push_back(toReal(scanNumber(item.text()).value));
        });
    }
    return outcome;
}

struct ItemCase {
    std::string text;
    std::vector<Real> values;
    int failure;  // 62 when the values are followed by the end of the data
};

TEST(ItemReader, ItemsOfTheFileTextsGiveTheirValues) {
    using namespace std::string_literals;
    const ItemCase cases[] = {
        {"1 2 3", {1, 2, 3}, 62},
        {"1,2,3", {1, 2, 3}, 62},
        {"1 , 2 ,3", {1, 2, 3}, 62},
        {"1,,2", {1, 0, 2}, 62},
        {"1,2,\r\n3", {1, 2, 0, 3}, 62},
        {"1\r\n\r\n2", {1, 0, 2}, 62},
        {"1   \r\n2", {1, 2}, 62},
        {"1\r2", {1, 2}, 62},
        {"1\r\r2", {1, 0, 2}, 62},
        {"1\r\n2\r\n", {1, 2}, 62},
        {"1,\r\n", {1, 0}, 62},
        {"  \r\n5", {0, 5}, 62},
        // An LF ends an item as a CR does; an LF followed by a CR is two line ends.
        {"1\n2\n", {1, 2}, 62},
        {"1.5\n2.5", {1.5f, 2.5f}, 62},
        {"1\n\n2", {1, 0, 2}, 62},
        {"1\n 2", {1, 2}, 62},
        {"1 \n2", {1, 2}, 62},
        {"1,\n2", {1, 0, 2}, 62},
        {"1\n\r2", {1, 0, 2}, 62},
        {"1\n\r\n2", {1, 0, 2}, 62},
        {"1\t2", {12}, 62},
        {"\t7", {7}, 62},
        {"1,000", {1, 0}, 62},
        {"12abc", {12}, 62},
        {"abc", {0}, 62},
        {"\"5\"", {0}, 62},
        {"1.2.3", {1.2f}, 62},
        {".5 5.", {0.5f, 5}, 62},
        {"+5", {5}, 62},
        {"- 5", {0, 5}, 62},
        {"1e3 1D-2 2.5E", {1000, 0.01f, 2.5f}, 62},
        {"1.5E+400", {}, 6},
        {"1E39", {}, 6},
        {"1E-50", {0}, 62},
        {"&H1F &h1f &O17 &17", {31, 31, 15, 15}, 62},
        {"&HFFFF &HFFFF& &H", {-1, 65535, 0}, 62},
        {"5% 5! 5#", {5, 5, 5}, 62},
        {"5.5%", {}, 13},
        {"70000%", {}, 13},
        {"1E2%", {}, 13},
        {"1.5\x1A"
         "2.5",
         {1.5f},
         62},
        {"1 \x1A 2", {1}, 62},
        {"3.5", {3.5f}, 62},
        {"", {}, 62},
        {"    ", {}, 62},
        {"1 2    ", {1, 2}, 62},
        {"1\0"
         "2 3"s,
         {12, 3},
         62},
        {"1 \0"s, {1, 0}, 62},
    };
    for (const std::size_t blockSize : {std::size_t{512}, std::size_t{1}, std::size_t{2}}) {
        for (const ItemCase& c : cases) {
            const Outcome outcome = readAll(c.text, blockSize);
            EXPECT_EQ(outcome.values, c.values) << "text: " << c.text << ", blocks of " << blockSize;
            EXPECT_EQ(outcome.failure, c.failure) << "text: " << c.text << ", blocks of " << blockSize;
        }
    }
}

TEST(ItemReader, TheEndOfTheDataLastsAndNothingMoreIsRead) {
    MemoryBytes memory{
        "4\x1A"
        "5 6",
        512};
    ItemStream stream;
    startStream(stream, ByteSource{readMemory, &memory});
    ItemText item;
    readItem(stream, item);
    EXPECT_EQ(item.text(), "4");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(failureOf([&] { readItem(stream, item); }), 62);
    EXPECT_EQ(memory.blocksRead, 1);

    MemoryBytes empty{"", 512};
    startStream(stream, ByteSource{readMemory, &empty});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(failureOf([&] { readItem(stream, item); }), 62);
    EXPECT_EQ(empty.blocksRead, 1);
}

TEST(ItemReader, OnlyTheFirst255CharactersFromTheFirstNonTabAreScanned) {
    const std::string zeros254(254, '0');
    EXPECT_EQ(readAll(zeros254 + "1", 512).values, std::vector<Real>{1});
    EXPECT_EQ(readAll(zeros254 + "01 7", 512).values, (std::vector<Real>{0, 7}));
    EXPECT_EQ(readAll("\t\t\t" + zeros254 + "1", 7).values, std::vector<Real>{1});
    EXPECT_EQ(readAll(std::string(300, '9') + "  2", 512).failure, 6);  // 255 nines overflow a Real
}

TEST(ItemReader, ItemsBeyond32766CharactersFail) {
    const std::string longest(kLongestItem, '0');
    EXPECT_EQ(readAll(longest + " 3", 512).values, (std::vector<Real>{0, 3}));
    EXPECT_EQ(readAll(longest + std::string(5, '\0') + " 3", 512).values, (std::vector<Real>{0, 3}));
    EXPECT_EQ(readAll("\t" + longest + " 3", 512).failure, 5);
    const Outcome tooLong = readAll("1 " + longest + "0", 512);
    EXPECT_EQ(tooLong.values, std::vector<Real>{1});
    EXPECT_EQ(tooLong.failure, 5);
}

}  // namespace

// One reading's steps: the value of each item as the general scan reads it
// (or the failure that ended the reading) and where the stream stood after it.
struct Step {
    std::uint32_t bits = 0;
    int failure = 0;
    std::size_t consumed = 0;
    bool dataAvailable = false;
    bool operator==(const Step&) const = default;
};

constexpr std::size_t kInsideABatch = ~std::size_t{0};  // no position seen after the item

// Reads every item of `bytes`, by the item rules alone when `batch` is 0,
// otherwise up to `batch` items at a time by readShortItems first; counts in
// `taken` the items it took.
std::vector<Step> stepsOf(const std::string& bytes, const std::size_t blockSize, const bool terminal,
                          const std::size_t batch, int& taken) {
    MemoryBytes memory{bytes, blockSize};
    ItemStream stream;
    startStream(stream, ByteSource{readMemory, &memory, terminal, !terminal});
    const auto consumed = [&] { return memory.position - (stream.blockCount - stream.blockPosition); };
    std::vector<Step> steps;
    while (steps.size() <= bytes.size() + 1) {
        if (batch > 0) {
            const std::size_t before = consumed();
            const std::size_t blocks = memory.position;
            std::vector<Real> values(batch + 1, -1.0f);
            const std::size_t got = readShortItems(stream, values.data(), batch);
            EXPECT_EQ(memory.position, blocks);  // it never reads
            if (got == 0) {
                EXPECT_EQ(consumed(), before);
            }
            EXPECT_EQ(values[got], -1.0f);  // nothing stored beyond the items taken
            taken += static_cast<int>(got);
            for (std::size_t k = 0; k < got; ++k)
                steps.push_back({std::bit_cast<std::uint32_t>(values[k]), 0, k + 1 == got ? consumed() : kInsideABatch,
                                 stream.dataAvailable});
            if (got == batch) continue;
        }
        Step step;
        step.failure = failureOf([&] {
            ItemText item;
            readItem(stream, item);
            step.bits = std::bit_cast<std::uint32_t>(toReal(scanNumber(item.text()).value));
        });
        step.consumed = consumed();
        step.dataAvailable = stream.dataAvailable;
        steps.push_back(step);
        if (step.failure != 0) break;
    }
    return steps;
}

// The short items taken straight from the block against the item rules and
// the general scan: the same values, failures and positions, over every
// separator and its neighbours, with blocks of every size (so that each byte
// in turn is the last of a block), from a file and from a terminal.
TEST(ItemReader, AShortItemTakenFromTheBlockIsReadAsTheItemRulesReadIt) {
    using namespace std::string_literals;
    const std::string texts[] = {
        "1 2 3",
        "1,2,,3,",
        "1 , 2 ,3 ,\r\n4",
        "1   \r\n2   \r3   \n4    5",
        "1\r\n2\r3\n4\n\r5\r\r6\r\n\r\n",
        "12.5 -3.75 +7 .5 5. - + . -0 -0.000 0",
        "10.199313 9.468244\r\n10.761066 8.587017\r\n",
        "999999999999999 9999999999999999 1234567890.123456 123456789.012345",
        "0.0000000000000000000001 0.00000000000000000000001 0.000000000000000000000001",
        "1e5 1E-3,1.5D3\r\n2.5E 1.2.3 +-5 5- --5",
        "5% 5! 5# 5.5 &H1F 12abc",
        "1\t2 \t7 7\t 1\x00"
        "2 3 \x00"
        "4 5\x00 6"s,
        "0 1.5\x1A"
        "2.5"s,
        "0 1 \x1A 2"s,
        "0 1\r\x1A"s,
        "0 1 \r\x1A"s,
        "0 1 \r\n\x1A"s,
        "  \r\n5,  ,6",
        "1 2    ",
        std::string(254, '0') + "1 " + std::string(253, '0') + "12 " + std::string(254, '0') + "12 3",
        std::string(300, '0') + "5 " + std::string(255, '0') + " 7",
        // Items read from 16 bytes at once where that many are in the block.
        "10.199313 9.468244 -0.5 +12.25 0.000000 -0 5. .5 - + . ,, 1.2.3 1.5\r\n7",
        "12345678901234 123456789012345 1234567890123456 -12345678901234 -1.2345678901234 1.23456789012345\r\n",
        "1.5\t2.5 3.5\x00"
        "4.5 5.5 6.5 7.5\x1A"
        "8.5 9.5 10.5 11.5 12.5"s,
        "1, 2 ,  3,\r\n   4.5 5.5 6.5 7.5 8.5 9.5 10.5 11.5",
        "1.25  ,2.5 ,\r\n3.75 \r\n\r\n4.5   \r\n5.5\r\r6.5\n\r7.5 e5 8.5% 9.5 10.5 11.5 12.5",
    };
    int takenInWholeBlocks = 0;
    for (const std::string& text : texts)
        for (const bool terminal : {false, true})
            for (std::size_t blockSize = 1; blockSize <= text.size() + 1; ++blockSize) {
                int none = 0;
                const std::vector<Step> expected = stepsOf(text, blockSize, terminal, 0, none);
                for (const std::size_t batch : {1, 3}) {
                    int taken = 0;
                    std::vector<Step> actual = stepsOf(text, blockSize, terminal, batch, taken);
                    for (std::size_t k = 0; k < actual.size() && k < expected.size(); ++k)
                        if (actual[k].consumed == kInsideABatch) {
                            actual[k].consumed = expected[k].consumed;
                            actual[k].dataAvailable = expected[k].dataAvailable;
                        }
                    ASSERT_EQ(actual, expected) << "text: " << text << ", blocks of " << blockSize << ", batches of "
                                                << batch << (terminal ? ", terminal" : "");
                    if (blockSize > text.size() && batch == 1) takenInWholeBlocks += taken;
                }
            }
    // The short items of the texts, but the first of each (read before any
    // block is) and those that end at the end of the data, are taken.
    EXPECT_GE(takenInWholeBlocks, 60);
    int taken = 0;
    stepsOf("10.199313 9.468244\r\n10.761066 8.587017\r\n", 512, false, 1, taken);
    EXPECT_EQ(taken, 3);
}

// Long texts of random items, the common ones mixed with every kind that the
// 64-byte chunks must leave to the item rules (long whole parts or places, a
// second point or sign, marks, tabs, NULs, the end mark, runs of separators),
// read with blocks of a few sizes and batches of several sizes: the same
// values, failures and positions as the item rules give.
TEST(ItemReader, ItemsTakenByChunksAreReadAsTheItemRulesReadThem) {
    std::mt19937_64 random(20261226);
    const auto digits = [&](const std::size_t count) {
        std::string text;
        for (std::size_t k = 0; k < count; ++k) text += static_cast<char>('0' + random() % 10);
        return text;
    };
    using namespace std::string_literals;
    const std::string odd[] = {"1-2", "1.2.3", "+", "-", ".", "-.", "+0", "-0", "-0.000", "1e5", "5%", "\t7", "7\t",
                               "8\x00"
                               "9"s,
                               "\x1A", "", "123456789.5", "1.123456789", "12345678.12345678",
                               // 16 digits: its nearest Real is not that of the nearest double to
                               // 9100000400000001 divided by 10^8.
                               "91000004.00000001"};
    const char* const separators[] = {" ", " ", " ", ",", "\n", "\r", "\r\n", "\r\n", "  ", " ,", ", ", "\r\r", "\n\r"};
    int taken = 0;
    for (int t = 0; t < 300; ++t) {
        std::string text;
        while (text.size() < 400) {
            const std::uint64_t kind = random() % 16;
            if (kind == 0) {
                text += odd[random() % std::size(odd)];
            } else {
                if (random() % 8 == 0) text += random() % 2 == 0 ? "-" : "+";
                text += digits(random() % 10);
                if (random() % 4 != 0) text += "." + digits(random() % 10);
            }
            text += separators[random() % std::size(separators)];
        }
        if (t % 3 == 0) text = std::string(1 + random() % 9, '1') + " " + text;  // items at every offset
        for (const std::size_t blockSize : {std::size_t{80}, std::size_t{127}, text.size() + 1}) {
            int none = 0;
            const std::vector<Step> expected = stepsOf(text, blockSize, false, 0, none);
            for (const std::size_t batch : {std::size_t{1}, std::size_t{5}, std::size_t{1000}}) {
                std::vector<Step> actual = stepsOf(text, blockSize, false, batch, taken);
                for (std::size_t k = 0; k < actual.size() && k < expected.size(); ++k)
                    if (actual[k].consumed == kInsideABatch) {
                        actual[k].consumed = expected[k].consumed;
                        actual[k].dataAvailable = expected[k].dataAvailable;
                    }
                ASSERT_EQ(actual, expected)
                    << "text: " << text << ", blocks of " << blockSize << ", batches of " << batch;
            }
        }
    }
    EXPECT_GT(taken, 30000);
}
