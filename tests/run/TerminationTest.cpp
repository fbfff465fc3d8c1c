/*
 * Pins the failure report's wording, that is, message, module and four-digit hexadecimal segment
 * and offset, for a RunError built by hand and for one thrown by fail.
 */
#include <gtest/gtest.h>

#include <regex>

#include "core/RunError.h"
#include "classic/run/Termination.h"

using namespace vardelm;

namespace {

TEST(Termination, FailureReportLineHasMessageModuleAndLocation) {
    const RunError error{53, 0x12, 0xA2};
    EXPECT_EQ(failureReportLine(error), "File not found in module VARDELM2 at address 0012:00A2");
}

TEST(Termination, FailureReportUnknownNumberIsUnprintable) {
    EXPECT_EQ(failureMessage(200), "Unprintable error");
    EXPECT_EQ(failureMessage(62), "Input past end of file");
}

TEST(Termination, FailureReportLocationNamesTheSourceFileAndLine) {
    try {
        fail(9);
    } catch (const RunError& error) {
        EXPECT_EQ(error.number, 9);
        EXPECT_EQ(error.segment, 0);  // a test file is not one of the program's sources
        // The offset is the source line of the fail call, four above this one, so lines added
        // between them must change the 4.
        EXPECT_EQ(error.offset, __LINE__ - 4);
        EXPECT_TRUE(std::regex_match(failureReportLine(error),
                                     std::regex("Subscript out of range in module VARDELM2 at address "
                                                "[0-9A-F]{4}:[0-9A-F]{4}")));
    }
}

}  // namespace
