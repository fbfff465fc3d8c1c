// A copy of a built program that every user can reach and run: in a fresh
// folder under /tmp (mode 755) whose every parent lets others pass, the file
// itself of mode 755. A test that runs the program as an unprivileged user
// runs this copy, since the build tree may lie in a folder closed to others
// (a checkout in the superuser's home folder, or in a folder of mode 700).
// The folder goes with the copy.
#pragma once

#include <string>

struct ProgramCopyForAll {
    explicit ProgramCopyForAll(const std::string& program);
    ~ProgramCopyForAll();
    ProgramCopyForAll(const ProgramCopyForAll&) = delete;
    ProgramCopyForAll& operator=(const ProgramCopyForAll&) = delete;

    std::string path;     // the copy; empty when none could be made
    std::string whyNone;  // why not, when there is none
  private:
    std::string folder;
};
