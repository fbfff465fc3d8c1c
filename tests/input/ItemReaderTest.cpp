#include "input/ItemReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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
