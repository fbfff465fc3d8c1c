// The fixture of the tests that append to real files: a scratch folder whose
// files are reached by absolute names, so that the process's current folder
// stays as it is. The host's file calls are restored after every test, so a
// test may replace them freely.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/HostCalls.h"
#include "support/ScratchFolder.h"

using namespace vardelm;

class OutputFolder : public ::testing::Test {
  protected:
    void TearDown() override { hostCalls() = realHostCalls(); }

    // The name as the user would type it; `name` must be a valid 8 + 3 name.
    std::string typed(const std::string& name) const { return scratch.file(name); }
    std::string contents(const std::string& name) const { return scratch.read(name); }
    bool exists(const std::string& name) const { return scratch.exists(name); }
    void put(const std::string& name, const std::string& bytes) const { scratch.write(name, bytes); }

    ScratchFolder scratch;
    std::string folder = scratch.path;
};
