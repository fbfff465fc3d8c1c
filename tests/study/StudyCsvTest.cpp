// The results table: a row written and read back, the limits of each rule
// set as the numbers they are, optional and unknown columns, and the
// refusals with their lines.
#include <gtest/gtest.h>

#include <string>

#include "companion/study/StudyCsv.h"

using namespace vardelm;

namespace {

// The figures agree with each other: z = (0.5 + 0.25) / 0.125 = 6. The permutation p-value and the
// rule set are left at their defaults, and the expected line below shows the rule set as vardelm.
StudyRow sampleRow() {
    StudyRow row;
    row.simulation = 7;
    row.classNumber = 2;
    row.lower = 0.1;
    row.upper = 0.25;
    row.pairs = 12;
    row.meanDistance = 0.2;
    row.moran.i = 0.5;
    row.moran.expected = -0.25;
    row.moran.sd = 0.125;
    row.moran.z = 6;
    row.moran.p = 1e-9;
    row.alternative = Alternative::greater;
    row.species = 20;
    return row;
}

TEST(StudyCsv, RowWrittenAndReadBack) {
    const StudyRow row = sampleRow();
    const std::string text = csvHeader() + csvLine(row);
    EXPECT_EQ(text,
              "simulation,class,lower,upper,pairs,mean_distance,I,expected_I,sd,z,p_normal,reason,alternative,rules,"
              "species\n"
              "7,2,0.1,0.25,12,0.2,0.5,-0.25,0.125,6,1e-09,,greater,vardelm,20\n");
    const std::vector<StudyRow> back = readStudyCsv(text);
    ASSERT_EQ(back.size(), 1u);
    // Comparing the written lines covers each column of the table at once.
    EXPECT_EQ(csvLine(back[0]), csvLine(row));

    // Under the classic rules the limits are the Reals they are.
    StudyRow classic = row;
    classic.rules = RuleSet::classic;
    // 0.003f widened to double is about 0.003000000026; under the classic rules it has to be
    // written as the short 0.003 of the single-precision number.
    classic.lower = static_cast<double>(0.003f);
    classic.meanDistance.reset();
    classic.moran = MoranResult{};
    classic.moran.reason = kEmptyClass;
    EXPECT_EQ(csvLine(classic), "7,2,0.003,0.25,12,,,,,,,empty class,greater,classic,20\n");
    EXPECT_EQ(readStudyCsv(csvHeader() + csvLine(classic))[0].rules, RuleSet::classic);
}

TEST(StudyCsv, OptionalAndUnknownColumns) {
    // A table without the optional columns, with one of its own.
    const std::vector<StudyRow> rows = readStudyCsv(
        "simulation,class,lower,upper,pairs,I,expected_I,sd,z,p_normal,note\r\n"
        "1,1,0,2,3,0.5,-0.25,0.125,6,0.01,mine\r\n\r\n");
    ASSERT_EQ(rows.size(), 1u);
    // A missing alternative column means two-sided.
    EXPECT_EQ(rows[0].alternative, Alternative::twoSided);
    EXPECT_FALSE(rows[0].meanDistance.has_value());
    EXPECT_FALSE(rows[0].permutationP.has_value());
}

TEST(StudyCsv, RefusalsWithTheirLines) {
    const std::string header = csvHeader();
    struct Case {
        std::string text;
        // Lines count from 1 with the header as the first; 0 stands for the file as a whole.
        std::size_t line;
        const char* message;
    };
    const Case cases[] = {
        {"", 0, "empty file, no header"},
        {"simulation,class\n", 1, "no column \"lower\""},
        {header + csvLine(sampleRow()) + "7,3\n", 3, "2 cells where the header has 15"},
        {header + "7,2,0.1,0.25,12,0.2,0.5,-0.25,0.125,6,1e-09,,sideways,vardelm,20\n", 2,
         "column 13 (\"alternative\"): \"sideways\" is not a valid value"},
        {header + "7,2,0.1,0.25,12,0.2,0.5,-0.25,0.125,nan,1e-09,,greater,vardelm,20\n", 2,
         "column 10 (\"z\"): \"nan\" is not a valid value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            readStudyCsv(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const StudyError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
            EXPECT_EQ(error.line, c.line);
            EXPECT_EQ(error.input, StudyInputKind::table);
        }
    }
}

}  // namespace
