// Branch lengths read as correctly rounded decimals (the C library's strtod
// is the reference) with their faults named, and names given twice found
// among many, however the work is shared.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "companion/files/ParallelPieces.h"
#include "companion/tree/NewickWords.h"
#include "companion/tree/RepeatedNames.h"

namespace {

using namespace vardelm;

// The operator == would take -0 and +0 for equal; comparing the bytes tells them apart.
bool sameBits(const double a, const double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(NewickWords, LengthsAreTheCorrectlyRoundedDecimals) {
    std::mt19937 bits(11);
    const auto digits = [&](const std::size_t count) {
        std::string text;
        for (std::size_t k = 0; k < count; ++k) text += static_cast<char>('0' + bits() % 10);
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        // Up to 20 digits before the point and 25 after, with an exponent now and then.
        std::string token = digits(bits() % 21);
        // Zero digits may be drawn on either side of the point, so forms such as "12." and ".5"
        // occur too.
        if (bits() % 4 != 0) token += "." + digits(bits() % 26);
        // Turns "" into "0" and "." into ".0". This has to come before the exponent is added,
        // whose digits would otherwise hide that the number itself has none.
        if (token.find_first_of("0123456789") == std::string::npos) token += "0";
        // The exponent runs from -40 to 39. With at most 20 digits before the point the value
        // stays below 1e59, far from overflow, so no token may be refused.
        if (bits() % 8 == 0) token += "e" + std::to_string(static_cast<int>(bits() % 80) - 40);
        // No token is negative, so a value left unwritten would show.
        double value = -1.0;
        ASSERT_EQ(readBranchLength(token, value), LengthFault::none) << token;
        EXPECT_TRUE(sameBits(value, std::strtod(token.c_str(), nullptr))) << token;
    }
    const struct {
        const char* token;
        LengthFault fault;
        // Compared only where the fault is none; the 0 in the other rows is a filler. A number too
        // small to hold, 1e-400, is accepted as zero, whereas 1e400 is refused.
        double value;
    } cases[] = {
        {"", LengthFault::missing, 0},         {"0.1", LengthFault::none, 0.1},
        {"+2.5E+1", LengthFault::none, 25},    {"-0", LengthFault::none, 0.0},
        {"-0.0e5", LengthFault::none, 0.0},    {"1e-400", LengthFault::none, 0.0},
        {"1e", LengthFault::notANumber, 0},    {".", LengthFault::notANumber, 0},
        {"1.2.3", LengthFault::notANumber, 0}, {"0x10", LengthFault::notANumber, 0},
        {"1e400", LengthFault::tooLarge, 0},   {"-1e400", LengthFault::tooLarge, 0},
        {"-0.5", LengthFault::negative, 0},
    };
    for (const auto& c : cases) {
        double value = 0.0;
        EXPECT_EQ(readBranchLength(c.token, value), c.fault) << c.token;
        // A zero is +0, never -0.
        if (c.fault == LengthFault::none) {
            EXPECT_TRUE(sameBits(value, c.value)) << c.token;
        }
    }
}

TEST(NewickWords, UnquotedNamesDropAndJoinBlanks) {
    EXPECT_EQ(unquotedName("Homo_sapiens"), "Homo sapiens");
    EXPECT_EQ(unquotedName(" \tPan \n\r troglodytes  "), "Pan troglodytes");
    // Each underscore becomes a blank of its own and is not joined with the white space beside it:
    // two from the underscores and one between them make three.
    EXPECT_EQ(unquotedName("a_ _b"), "a   b");
    EXPECT_EQ(unquotedName("Gorilla's"), "Gorilla's");
    EXPECT_EQ(unquotedName(" \n"), "");
}

TEST(RepeatedNames, FoundWhereverTheyStandAndHoweverTheWorkIsShared) {
    std::vector<std::string> names;
    // The number at the end keeps all names distinct, while every third shares a long beginning
    // with the others of its kind.
    for (int t = 0; t < 20000; ++t)
        names.push_back((t % 3 ? "t" : "a long name of species number ") + std::to_string(t));
    // Runs the items from last to first on the calling thread, so an answer that leaned on
    // ascending order would show. Testing k before lowering it lets item 0 run and then ends the
    // loop without wrapping.
    const ParallelWork backwards{4, [](const std::size_t count, const std::function<void(std::size_t)>& item) {
                                     for (std::size_t k = count; k-- > 0;) item(k);
                                 }};
    const ParallelWork works[] = {{}, backwards, threadsOfTheirOwn(3)};
    std::mt19937 bits(5);
    for (const ParallelWork& work : works) {
        EXPECT_FALSE(anyNameTwice(names, work));
        EXPECT_FALSE(anyNameTwice({}, work));
        for (int round = 0; round < 5; ++round) {
            std::vector<std::string> twice = names;
            // Both places are drawn at random and may coincide, which leaves no repeat; the
            // expected answer is therefore worked out with a set instead of taken as true.
            twice[bits() % twice.size()] = twice[bits() % twice.size()];
            // Names that differ only in their last bytes, or are empty, are still two names.
            twice.push_back("t1");
            // The name is now 't' and a zero byte, still two bytes long. It differs from "t1" in
            // its last byte only, and reading it as a C string would cut it to "t".
            twice.back()[1] = '\0';
            EXPECT_EQ(anyNameTwice(twice, work),
                      std::set<std::string>(twice.begin(), twice.end()).size() < twice.size());
        }
    }
    // Seen one by one, from a table far too small.
    NamesSeen seen(names);
    // Each name is new, so add must return true every time, also while the table has to grow.
    for (std::size_t t = 0; t < names.size(); ++t) ASSERT_TRUE(seen.add(t, nameHash(names[t])));
    // Repeats the name at index 7. It is appended before add is called, because add receives only
    // an index and a hash.
    names.push_back("t7");
    EXPECT_FALSE(seen.add(names.size() - 1, nameHash(names.back())));
}

}  // namespace
