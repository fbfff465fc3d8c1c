// An output text file opened for appending: created when absent, never
// truncated, new text placed over a trailing end-of-file mark (byte 26) when
// the file's last 128 bytes hold one, lines ended by CR LF. Text is gathered
// in a 512-byte buffer and reaches the file when the buffer is full and when
// the file is closed.
#pragma once

#include <cstddef>
#include <string_view>

#include "host/HostFiles.h"

namespace vardelm {

struct AppendFile {
    OpenedFile file;
    char buffer[512] = {};
    std::size_t buffered = 0;

    AppendFile() = default;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    // A failure that ends the run while the file is open leaves through here:
    // the buffered text is written out (as far as the host takes it) and the
    // file closed, without reporting anything.
    ~AppendFile();
};

// Opens the file named as the user typed it (the name rules and the
// failures of openForAppending) and places the writes at the append
// position. A file that cannot be read back for the end-of-file mark fails
// like a refused read.
void openForAppend(AppendFile& file, std::string_view typedName);

// Failures of a write that the host refuses: a write it takes only in part
// on a disk file (disk full) closes the file, keeping every byte written,
// then 61; a lock conflict or write-protected medium 70; a medium missing 71
// or of the wrong type 72; an I/O error of the disk, and any refusal on a
// device, 57; any other refusal 75. After a refused write the file is closed.
void write(AppendFile& file, std::string_view text);
void endLine(AppendFile& file);

// Writes out the buffer, then closes the file. Closing a file that is not
// open does nothing.
void close(AppendFile& file);

// The failure for a write that the host refused with `hostError` (an errno).
int writeRefusal(int hostError, bool characterDevice);

}  // namespace vardelm
