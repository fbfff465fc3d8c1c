// Reading back the classic result files: the rows of two simulations of two
// classes with E(I) and the normal p of the written z (pnorm in R), a value
// too wide for its field behind its "%", and every refusal with the file and
// line it names.
#include <gtest/gtest.h>

#include <string>

#include "companion/study/ClassicResults.h"

using namespace vardelm;

namespace {

const char* kStatistics =
    "  0.500  0.250  2.000\r\n"
    " -0.100  0.200 -0.500\r\n"
    "  0.300  0.100%1234.567\r\n"
    "  0.000  0.300  0.833\r\n";
const char* kCorrelograms = "  0.500 -0.100\r\n  0.300  0.000\r\n";

TEST(ClassicResults, RowsOfTheTwoFiles) {
    // The 5 is the species count behind E(I) = -1 / (5 - 1) = -0.25, checked below.
    const std::vector<StudyRow> rows = readClassicResults(kStatistics, kCorrelograms, 2, 5, Alternative::greater);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2].simulation, 2u);
    EXPECT_EQ(rows[2].classNumber, 1u);
    EXPECT_EQ(*rows[2].moran.z, 1234.567);
    EXPECT_EQ(*rows[1].moran.i, -0.1);
    EXPECT_EQ(*rows[1].moran.sd, 0.2);
    EXPECT_EQ(*rows[0].moran.expected, -0.25);
    EXPECT_NEAR(*rows[0].moran.p, 0.022750131948179209, 1e-15);  // pnorm(2, lower.tail = FALSE)
    EXPECT_NEAR(*rows[1].moran.p, 0.69146246127401312, 1e-15);   // pnorm(-0.5, lower.tail = FALSE)
    EXPECT_EQ(rows[0].alternative, Alternative::greater);
    // Without a species count E(I) cannot be formed and must stay empty, while the row itself is
    // still read.
    EXPECT_FALSE(readClassicResults(kStatistics, kCorrelograms, 2, std::nullopt, Alternative::twoSided)[0]
                     .moran.expected.has_value());
}

TEST(ClassicResults, RefusalsNameTheFileAndLine) {
    struct Case {
        const char* statistics;
        const char* correlograms;
        std::size_t classes;
        StudyInputKind input;
        std::size_t line;
        const char* message;
    };
    // Each entry breaks one rule and leaves the rest in order, so the message is tied to its
    // cause: 4 lines leave a remainder of 1 over 3 classes, and 4 lines of 2 classes make 2
    // simulations against 1 correlogram line.
    const Case cases[] = {
        {kStatistics, kCorrelograms, 0, StudyInputKind::classes, 0, "the class count must be at least 1"},
        {kStatistics, kCorrelograms, 3, StudyInputKind::statisticsFile, 0, "4 lines, not a multiple of the 3 classes"},
        {kStatistics, "  0.500 -0.100\r\n", 2, StudyInputKind::correlogramFile, 0,
         "1 lines where the statistics file holds 2 simulations"},
        {"  0.500  0.250  2.000\r\n -0.100  x  -0.500\r\n", "  0.500 -0.100\r\n", 2, StudyInputKind::statisticsFile, 2,
         "not three fields of I, SD and z"},
        {"  0.500  0.250  2.000\r\n -0.100  0.200 -0.500\r\n", "  0.500\r\n", 2, StudyInputKind::correlogramFile, 1,
         "not 2 fields of I"},
        {"  0.700  0.250  2.000\r\n -0.100  0.200 -0.500\r\n", "  0.500 -0.100\r\n", 2, StudyInputKind::statisticsFile,
         1, "I differs from the correlogram file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            // Reaching the next line means nothing was thrown, which must count as a failure;
            // otherwise an accepted bad file would pass unnoticed.
            readClassicResults(c.statistics, c.correlograms, c.classes, 5, Alternative::twoSided);
            ADD_FAILURE() << "accepted";
        } catch (const StudyError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
            EXPECT_EQ(error.input, c.input);
            EXPECT_EQ(error.line, c.line);
        }
    }
}

}  // namespace
