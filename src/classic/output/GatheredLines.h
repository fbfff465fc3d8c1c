// A simulation's lines for a result file, put together in a block of memory
// and handed to the open file a block at a time instead of a field at a time.
// The first field is handed over on its own, so that a file that is not open
// fails (52) right after the first value is written, as field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/Arithmetic.h"
#include "host/AppendFile.h"
#include "text/FixedField.h"

namespace vardelm {

struct GatheredLines {
    AppendFile& file;
    std::size_t length = 0;
    bool started = false;
    char text[4096];  // left unset: only the first `length` characters count

    explicit GatheredLines(AppendFile& into) : file(into) {}
};

// Hands what is gathered to the file; nothing when nothing is.
void writeGathered(GatheredLines& lines);

inline void gatherField(GatheredLines& lines, const FixedField& field, const Real value) {
    if (lines.length + formattedRoom(field) > sizeof lines.text) writeGathered(lines);
    lines.length += formatValueInto(field, value, lines.text + lines.length);
    if (!lines.started) {
        lines.started = true;
        writeGathered(lines);
    }
}

// Room for `room` more characters after the first `length` of the block:
// what is gathered up to there is handed over first when they would not fit.
// The length to go on from.
inline std::size_t makeRoomFor(GatheredLines& lines, const std::size_t length, const std::size_t room) {
    if (length + room <= sizeof lines.text) return length;
    lines.length = length;
    writeGathered(lines);
    return 0;
}

// The text of one field written at text + length, through the word table
// (tableOf(field.words)) when it gives the text; the length after it. The
// text has room for formattedRoom(field) characters from there on.
inline std::size_t writeFieldAt(char* const text, const std::size_t length, const FixedField& field,
                                const FieldWordTable& words, const Real value) {
    if (words.entries != nullptr) {
        if (const std::uint64_t word = fieldWord(words, value); word != 0) {
            std::memcpy(text + length, &word, sizeof word);
            return length + words.length;
        }
    }
    return length + formatValueByDigits(field, value, text + length);
}

inline void addLineEnd(GatheredLines& lines) {
    if (lines.length + 2 > sizeof lines.text) writeGathered(lines);
    lines.text[lines.length++] = '\r';
    lines.text[lines.length++] = '\n';
}

}  // namespace vardelm
