// Opening a file by the name the user typed: the name rules (FileNames.h),
// the devices, and the host's answers turned into failures.
#pragma once

#include <string_view>

struct OpenedFile {
    int descriptor = -1;
    bool characterDevice = false;  // a refused read is 57 here, 75 (70) on a disk file
};

// Reading: 52, 54, 64, 68 from the name; 76, 75, 70, 53 from the host.
OpenedFile openForReading(std::string_view typedName);

// Reading and writing, created when absent: the name's failures, then 76,
// 75, 70, 67 from the host.
OpenedFile openForAppending(std::string_view typedName);

void closeFile(OpenedFile& file);
