// The lines and fields of a table of values as text: the field separator
// (comma, tab, semicolon or blanks) is found from the first line, fields
// may be quoted ("" for a quote inside), blanks around fields are ignored,
// lines end with LF, CR LF or CR. A first pass over the text finds its
// lines, a window of the text at a time, by several threads: lines are
// split where a line end lies, and only when a quoted field holds a line
// end (or the text is faulty) is the text read whole, one line after
// another as the grammar goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "companion/files/InputText.h"
#include "companion/files/LinePieces.h"
#include "text/ShownText.h"

namespace vardelm {

// A table that cannot be used; the message names the file, the line, the
// column and the species.
struct SpeciesValuesError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Pieces a window is cut into for each thread, so that uneven pieces even out.
inline constexpr std::size_t kPiecesPerThread = 4;

// How a table is read: by the threads of `work` (one thread without), in
// windows of at least `window` bytes, each cut into pieces of about
// `piece` bytes or more for the threads.
struct TableReading {
    ParallelWork work;
    std::size_t window = std::size_t{64} << 20;
    std::size_t piece = 4096;
};

// One line of a table's text: where it stands and how many fields it holds.
struct TableLineSpan {
    std::uint64_t offset = 0;  // its first byte in the text
    std::size_t length = 0;    // its bytes before its line end
    std::size_t number = 0;    // counted from 1
    std::size_t fields = 0;
    bool plain = false;  // it holds no quote and the separator is no blank
};

// A table's lines, found in a first pass over its text without reading any
// value. Lines are split where a line end lies; only when a quoted field
// holds a line end (or the text is faulty) is the text read whole, one line
// after another as the grammar goes.
struct TableOutline {
    InputText text;  // the text the spans stand in
    char separator = ',';
    std::vector<TableLineSpan> lines;      // every line, the empty ones too
    std::vector<std::string> firstFields;  // the first field of each line, "" for an empty one
    std::vector<std::string> header;       // the fields of the first line that holds any
    bool firstLineNames = false;           // the text's first line holds a field that is no number
    bool blank = false;                    // the text holds nothing but blanks and line ends
    // The window the first pass read into, kept for the second pass's
    // windows so that their pages are not found anew.
    mutable TextBuffer buffer;
};

// The outline of `text` (`source` names it in messages); refuses a NUL byte
// and a faulty quote, and a disk file shortened while it is read
// (CommandError).
TableOutline outlineTable(InputText text, const std::string& source, const TableReading& reading = {});

inline bool isBlank(const char c) { return c == ' ' || c == '\t'; }
inline bool isLineEnd(const char c) { return c == '\n' || c == '\r'; }

// True when a field is a number.
bool isNumberField(std::string_view text);

// The fields of a plain line (no quote in it, a separator that is no
// blank), or of a part of one that begins a field and ends one: the text
// between separators with the blanks around it taken off, passed to
// onField(text, index) with the index counted from `first`. Such a line
// reads as the grammar reads it.
template <class OnField>
void forEachPlainField(std::string_view text, const char separator, std::size_t first, OnField&& onField) {
    for (;;) {
        const std::size_t end = text.find(separator);
        std::string_view field = text.substr(0, end);
        while (!field.empty() && isBlank(field.front())) field.remove_prefix(1);
        while (!field.empty() && isBlank(field.back())) field.remove_suffix(1);
        onField(field, first++);
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

// The grammar of the table's lines and fields, over a whole text or over
// one line of it.
class TableReader {
  public:
    TableReader(std::string_view text, const std::string& source, const char separator, const std::size_t line = 1)
        : text_(text), source_(source), separator_(separator), lineNumber_(line) {}

    bool atEnd() const { return i_ >= text_.size(); }
    std::size_t position() const { return i_; }
    std::size_t lineNumber() const { return lineNumber_; }

    // Reads one line and its line end, handing each field to
    // onField(text, column), the text valid during the call; returns the
    // number of fields and sets `contentEnd` to where the line end began.
    template <class OnField>
    std::size_t line(OnField&& onField, std::size_t& contentEnd) {
        std::size_t fields = 0;
        skipBlanks();
        if (i_ < text_.size() && !isLineEnd(text_[i_])) {
            for (;;) {
                onField(field(fields + 1), fields + 1);
                ++fields;
                if (separator_ == '\0') {
                    skipBlanks();
                    if (i_ >= text_.size() || isLineEnd(text_[i_])) break;
                } else {
                    if (!atSeparator()) break;
                    ++i_;
                    skipBlanks();
                }
            }
        }
        contentEnd = i_;
        lineEnd();
        return fields;
    }

  private:
    bool at(const char c) const { return i_ < text_.size() && text_[i_] == c; }
    bool atSeparator() const { return separator_ != '\0' && at(separator_); }
    bool atBlank() const { return i_ < text_.size() && isBlank(text_[i_]) && text_[i_] != separator_; }
    bool atFieldEnd() const {
        return i_ >= text_.size() || isLineEnd(text_[i_]) || atSeparator() || (separator_ == '\0' && atBlank());
    }
    void skipBlanks() {
        while (atBlank()) ++i_;
    }
    std::string where() const { return source_ + ":" + std::to_string(lineNumber_) + ": "; }

    std::string_view field(const std::size_t column) {
        if (at('"')) {
            const std::size_t opened = lineNumber_;
            ++i_;
            quoted_.clear();
            for (;;) {
                if (i_ >= text_.size())
                    throw SpeciesValuesError(source_ + ":" + std::to_string(opened) + ": column " +
                                             std::to_string(column) + ": a quote is not closed");
                const char c = text_[i_++];
                if (c == '"') {
                    if (!at('"')) break;
                    ++i_;
                } else if (c == '\n' || (c == '\r' && !at('\n'))) {
                    ++lineNumber_;
                }
                quoted_ += c;
            }
            if (separator_ != '\0') skipBlanks();
            if (!atFieldEnd())
                throw SpeciesValuesError(where() + "column " + std::to_string(column) +
                                         ": text after the closing quote of " + shownText(quoted_));
            return quoted_;
        }
        const std::size_t start = i_;
        if (separator_ != '\0') {
            // As atFieldEnd, in a loop tight enough for long lines.
            for (; i_ < text_.size(); ++i_) {
                const char c = text_[i_];
                if (c == separator_ || c == '\n' || c == '\r') break;
            }
        } else {
            while (!atFieldEnd()) ++i_;
        }
        std::string_view text = text_.substr(start, i_ - start);
        while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
        return text;
    }

    void lineEnd() {
        if (i_ >= text_.size()) return;
        if (text_[i_] == '\r') {
            ++i_;
            if (at('\n')) ++i_;
        } else if (text_[i_] == '\n') {
            ++i_;
        }
        ++lineNumber_;
    }

    std::string_view text_;
    const std::string& source_;
    char separator_ = ',';
    std::size_t i_ = 0;
    std::size_t lineNumber_ = 1;
    std::string quoted_;
};

}  // namespace vardelm
