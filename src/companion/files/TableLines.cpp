#include "companion/files/TableLines.h"

#include <algorithm>
#include <cstring>

#include "companion/files/ParallelPieces.h"
#include "text/NumberSyntax.h"

namespace vardelm {

bool isNumberField(std::string_view text) {
    double value;
    return readDecimal(text, value) == DecimalReading::number;
}

std::size_t lineEndFrom(const std::string_view text, const std::size_t from) {
    if (from >= text.size()) return text.size();
    const char* const begin = text.data() + from;
    const std::size_t length = text.size() - from;
    const void* const lf = std::memchr(begin, '\n', length);
    const std::size_t toLf = lf == nullptr ? length : static_cast<std::size_t>(static_cast<const char*>(lf) - begin);
    const void* const cr = std::memchr(begin, '\r', toLf);
    return from + (cr == nullptr ? toLf : static_cast<std::size_t>(static_cast<const char*>(cr) - begin));
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The separator of the table: of comma, tab and semicolon the commonest
// outside quotes in the first line that holds anything, 0 (blanks) when it
// holds none of them. `scanned` tells how far the text had to be looked at.
char separatorOf(std::string_view text, std::size_t& scanned) {
    std::size_t start = 0;
    while (start < text.size() && (isBlank(text[start]) || isLineEnd(text[start]))) ++start;
    std::size_t counts[3] = {0, 0, 0};
    const char separators[3] = {',', '\t', ';'};
    bool quoted = false;
    std::size_t i = start;
    for (; i < text.size() && (quoted || !isLineEnd(text[i])); ++i) {
        if (text[i] == '"') quoted = !quoted;
        if (quoted) continue;
        for (int k = 0; k < 3; ++k) counts[k] += text[i] == separators[k];
    }
    scanned = i;
    const std::size_t* most = std::max_element(counts, counts + 3);
    return *most == 0 ? '\0' : separators[most - counts];
}

// What the first pass keeps of each line.
struct OutlinedLine {
    TableLineSpan span;
    std::string first;
    std::vector<std::string> fields;  // all of them, for the first line that holds any
    bool blank = false;               // nothing but blanks
};

void addLine(TableOutline& outline, OutlinedLine&& line, bool& blank) {
    if (outline.lines.empty()) {
        bool names = false;
        for (const std::string& field : line.fields) names = names || !isNumberField(field);
        outline.firstLineNames = names;
    }
    if (outline.header.empty() && line.span.fields > 0) outline.header = std::move(line.fields);
    blank = blank && line.blank;
    outline.lines.push_back(line.span);
    outline.firstFields.push_back(std::move(line.first));
}

// Reads one line of `text` from `at` on into `line`; false when the line
// needs the whole text (a quoted line end) or is faulty, so that the reading
// of the whole text reports it.
bool outlineLine(std::string_view text, std::size_t& at, const char separator, const bool keepFields,
                 OutlinedLine& line) {
    const std::size_t end = lineEndFrom(text, at);
    const std::string_view content = text.substr(at, end - at);
    if (std::memchr(content.data(), '\0', content.size()) != nullptr) return false;
    line.blank = content.find_first_not_of(" \t") == std::string_view::npos;
    line.span.length = content.size();
    line.span.plain = separator != '\0' && std::memchr(content.data(), '"', content.size()) == nullptr;
    const auto next = [&] {
        at = end;
        if (at < text.size() && text[at] == '\r') ++at;
        if (at < text.size() && text[at] == '\n' && (at == end || text[at - 1] == '\r')) ++at;
    };
    if (line.span.plain) {
        // Only blanks (the separator is none) hold no field.
        if (content.find_first_not_of(separator == '\t' ? " " : " \t") == std::string_view::npos) {
            line.span.fields = 0;
        } else if (keepFields) {
            forEachPlainField(content, separator, 0,
                              [&](std::string_view field, std::size_t) { line.fields.emplace_back(field); });
            line.span.fields = line.fields.size();
            line.first = line.fields.front();
        } else {
            line.span.fields = static_cast<std::size_t>(std::count(content.begin(), content.end(), separator)) + 1;
            forEachPlainField(content.substr(0, content.find(separator)), separator, 0,
                              [&](std::string_view field, std::size_t) { line.first = std::string(field); });
        }
        next();
        return true;
    }
    static const std::string unnamed;
    TableReader reader(content, unnamed, separator);
    std::size_t contentEnd = 0;
    try {
        line.span.fields = reader.line(
            [&](std::string_view field, std::size_t column) {
                if (column == 1) line.first = std::string(field);
                if (keepFields) line.fields.emplace_back(field);
            },
            contentEnd);
    } catch (const SpeciesValuesError&) {
        return false;
    }
    next();
    return true;
}

// The whole text read line after line by the grammar.
TableOutline outlineWhole(InputText input, const std::string& source) {
    TableOutline outline;
    std::string whole = wholeText(input);
    std::string_view text = whole;
    std::size_t start = 0;
    if (text.substr(0, 3) == kByteOrderMark) start = 3;
    text.remove_prefix(start);
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        const std::string_view before = text.substr(0, nul);
        const std::size_t lineStart = before.find_last_of("\r\n");
        const std::size_t line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
        throw SpeciesValuesError(source + ":" + std::to_string(line) + ": character " +
                                 std::to_string(nul - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1) +
                                 " is a NUL byte, which no text holds");
    }
    std::size_t scanned = 0;
    outline.separator = separatorOf(text, scanned);
    bool blank = start == 0;
    TableReader reader(text, source, outline.separator);
    while (!reader.atEnd()) {
        OutlinedLine line;
        line.span.offset = start + reader.position();
        line.span.number = reader.lineNumber();
        std::size_t contentEnd = 0;
        const bool keep = outline.header.empty();
        line.span.fields = reader.line(
            [&](std::string_view field, std::size_t column) {
                if (column == 1) line.first = std::string(field);
                if (keep || outline.lines.empty()) line.fields.emplace_back(field);
            },
            contentEnd);
        line.span.length = start + contentEnd - line.span.offset;
        const std::string_view content = text.substr(line.span.offset - start, line.span.length);
        line.blank = content.find_first_not_of(" \t") == std::string_view::npos;
        addLine(outline, std::move(line), blank);
    }
    outline.blank = blank;
    outline.text = inputTextOf(std::move(whole));
    return outline;
}

// How much of a window holds whole lines: up to the last line end, unless
// the text ends with it (then all of it); 0 when no line ends in it.
std::size_t wholeLines(std::string_view window, const bool atTextEnd) {
    if (atTextEnd) return window.size();
    for (std::size_t k = window.size(); k-- > 0;) {
        if (window[k] == '\n') return k + 1;
        if (window[k] == '\r' && k + 1 < window.size()) return k + 1;
    }
    return 0;
}

}  // namespace

TableOutline outlineTable(InputText input, const std::string& source, const TableReading& reading) {
    TableOutline outline;
    const unsigned threads = reading.work.parallel() ? reading.work.threads : 1;
    TextBuffer buffer;
    std::size_t window = std::max<std::size_t>(reading.window, 1);
    std::uint64_t at = 0;
    std::string_view first = textWindow(input, 0, 3, buffer);
    if (first == kByteOrderMark) at = 3;
    // The separator, from the first line that holds anything.
    for (std::size_t look = std::min<std::size_t>(window, 65536);; look *= 2) {
        const std::string_view text = textWindow(input, at, look, buffer);
        std::size_t scanned = 0;
        outline.separator = separatorOf(text, scanned);
        if (scanned < text.size() || at + text.size() >= input.size) break;
    }
    bool blank = at == 0;
    std::size_t lineNumber = 1;
    while (at < input.size) {
        const std::string_view text = textWindow(input, at, window, buffer, reading.work);
        const bool atTextEnd = at + text.size() >= input.size;
        const std::size_t usable = wholeLines(text, atTextEnd);
        if (usable == 0) {
            window *= 2;
            continue;
        }
        const std::string_view lines = text.substr(0, usable);
        const std::size_t pieces = std::max<std::size_t>(
            1, std::min<std::size_t>(threads * kPiecesPerThread, usable / std::max<std::size_t>(reading.piece, 1) + 1));
        std::vector<std::size_t> starts;
        for (const std::string_view piece : piecesAtLineEnds(lines, pieces))
            starts.push_back(static_cast<std::size_t>(piece.data() - lines.data()));
        starts.push_back(usable);
        std::vector<std::vector<OutlinedLine>> found(pieces);
        std::vector<char> whole(pieces, 0);
        const bool headerFound = !outline.header.empty();
        forEachPiece(starts.size() - 1, reading.work, [&](const std::size_t k) {
            std::size_t p = starts[k];
            const std::size_t end = starts[k + 1];
            bool keep = !headerFound && k == 0;
            while (p < end) {
                OutlinedLine line;
                line.span.offset = at + p;
                if (!outlineLine(lines, p, outline.separator, keep, line)) {
                    whole[k] = 1;
                    return;
                }
                if (line.span.fields > 0) keep = false;
                found[k].push_back(std::move(line));
            }
        });
        if (std::find(whole.begin(), whole.end(), 1) != whole.end()) return outlineWhole(std::move(input), source);
        for (std::vector<OutlinedLine>& piece : found) {
            for (OutlinedLine& line : piece) {
                line.span.number = lineNumber++;
                if (outline.header.empty() && line.span.fields > 0 && line.fields.size() != line.span.fields) {
                    // The first line with fields fell in a later piece: read it again whole.
                    std::size_t p = static_cast<std::size_t>(line.span.offset - at);
                    OutlinedLine again;
                    again.span = line.span;
                    outlineLine(lines, p, outline.separator, true, again);
                    line.fields = std::move(again.fields);
                }
                addLine(outline, std::move(line), blank);
            }
        }
        at += usable;
    }
    outline.blank = blank;
    outline.text = std::move(input);
    return outline;
}

}  // namespace vardelm
