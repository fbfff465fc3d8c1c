// An output text file opened for appending: created when absent, never
// shortened below what it held, new text placed over a trailing end-of-file
// mark (byte 26) when the file's last 128 bytes hold one, lines ended by CR
// LF. The text of one opening (one simulation's lines) is gathered and handed
// to the host in one write when the file is closed, under an exclusive lock
// taken before the end is looked for. When that write fails, the file is
// taken back to what it held before, so that it only ever holds whole
// simulations. New text never joins a last line that an earlier run left
// cut (no end mark and no line end at the end): it starts on a line of its
// own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/HostFiles.h"

namespace vardelm {

struct AppendFile {
    OpenedFile file;
    std::string text;  // what this opening appends, written at closing
    // A disk file: where the new text goes, the length to take it back to,
    // and the bytes from that place to the end, which the new text overwrites.
    long long position = -1;
    long long lengthBefore = -1;
    std::string overwritten;

    AppendFile() = default;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    // A failure that ends the run while the file is open leaves through here:
    // the file is closed with none of the gathered text, as it was found.
    ~AppendFile();
};

// Opens the file named as the user typed it (the name rules and the
// failures of openForAppending) and finds the append position. A file that
// cannot be read back for the end-of-file mark fails like a refused read.
void openForAppend(AppendFile& file, std::string_view typedName);

// The same for a file the caller opened itself (claimForAppending,
// HostFiles.h).
void openClaimedForAppend(AppendFile& file, const OpenedFile& opened);

// Gather text for the file; nothing reaches the host before `close`.
void write(AppendFile& file, std::string_view text);
void endLine(AppendFile& file);

// Writes the gathered text, then closes the file. Failures of the write: a
// write the host takes only in part on a disk file (disk full, a file-size
// limit) 61; a lock conflict or write-protected medium 70; a medium missing
// 71 or of the wrong type 72; an I/O error of the disk, and any refusal on a
// device, 57; any other refusal 75. A disk file is first taken back to what
// it held before the opening, then closed; the failure follows. Closing a file
// that is not open does nothing.
void close(AppendFile& file);

// The failure for a write that the host refused with `hostError` (an errno).
int writeRefusal(int hostError, bool characterDevice);

}  // namespace vardelm
