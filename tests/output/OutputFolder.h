// A fresh, short-named folder under /tmp for tests that append to real files,
// reached by absolute names so that the process's current folder stays as it
// is. The host's file calls are restored after every test, so a test may
// replace them freely.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "host/HostCalls.h"

using namespace vardelm;

class OutputFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/voXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }

    void TearDown() override {
        hostCalls() = realHostCalls();
        if (DIR* listing = ::opendir(folder.c_str())) {
            while (const dirent* item = ::readdir(listing)) {
                const std::string name = item->d_name;
                if (name != "." && name != "..") ::unlink((folder + "/" + name).c_str());
            }
            ::closedir(listing);
        }
        ::rmdir(folder.c_str());
    }

    // The name as the user would type it; `name` must be a valid 8 + 3 name.
    std::string typed(const std::string& name) const { return folder + "/" + name; }

    std::string contents(const std::string& name) const {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool exists(const std::string& name) const { return ::access((folder + "/" + name).c_str(), F_OK) == 0; }

    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out << bytes;
    }

    std::string folder;
};
