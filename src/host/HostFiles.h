// Opening a file by the name the user typed: its host path (HostPaths.h),
// the devices, the locks, and the host's answers turned into failures. How
// the full names map onto the host is told at the top of HostPaths.cpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vardelm {

struct OpenedFile {
    int descriptor = -1;
    bool characterDevice = false;  // a refused read is 57 here, 75 (70) on a disk file
    long long sizeAtOpen = -1;     // a disk file's length once opened and locked, -1 for others
    bool keyboard = false;         // the terminal, opened by "KYBD:"
};

// Reading: 52, 54, 64, 68 from the name; 76, 75, 70, 53 from the host.
OpenedFile openForReading(std::string_view typedName);

// Reading and writing, created when absent: the name's failures, then 76,
// 75, 70, 67 from the host. A serial port ("COM1:", "COM2:") is opened for
// writing only and is a character device: it can be neither read nor moved in.
OpenedFile openForAppending(std::string_view typedName);

// A file to append to that the caller opened itself, by the host's own
// path: the turn, the locks and the length taken as openForAppending takes
// them for a disk file, with the same failures (the descriptor closed
// first); any other kind of file is used as it is.
OpenedFile claimForAppending(int descriptor);

// The failure for an open for appending that the host refused with
// `hostError` (an errno).
int appendingRefusal(int hostError);

// Closing a file that is not open does nothing.
void closeFile(OpenedFile& file);

// The failure for a read that the host refused with `hostError` (an errno).
int readRefusal(int hostError, bool characterDevice);

}  // namespace vardelm
