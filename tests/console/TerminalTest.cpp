/*
 * Checks two decisions taken from environment-style strings, where a null pointer stands for an
 * unset variable.
 */
#include "classic/console/Terminal.h"

#include <gtest/gtest.h>

#include <string>

using namespace vardelm;

namespace {

TEST(Terminal, LinuxConsoleIsToldByItsTermName) {
    // The name must be "linux" itself or go on with a hyphen; "linuxx" and "screen.linux" show
    // that neither a bare prefix nor a suffix is enough.
    const struct {
        const char* term;
        bool isLinux;
    } cases[] = {
        {"linux", true},         {"linux-16color", true}, {"linux-m", true}, {"xterm-256color", false}, {"tmux", false},
        {"screen.linux", false}, {"linuxx", false},       {"", false},       {nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term == nullptr ? "(unset)" : c.term);
        EXPECT_EQ(namesLinuxConsole(c.term), c.isLinux);
    }
}

TEST(Terminal, EscapeWaitFollowsEscDelayWhenItIsAWholeNumber) {
    // Only digits with a value from 0 to 10000 are accepted; everything else here falls back to
    // 100.
    const struct {
        const char* value;
        int wait;
    } cases[] = {
        {nullptr, 100},
        {"", 100},
        {"25", 25},
        {"0", 0},
        {"10000", 10000},
        {"10001", 100},
        {"-5", 100},
        {"12ms", 100},
        {" 30", 100},
        {"1e3", 100},
        {"99999999999999999999", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value == nullptr ? "(unset)" : c.value);
        EXPECT_EQ(escapeWaitFrom(c.value), c.wait);
    }
}

}  // namespace
