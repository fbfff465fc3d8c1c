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

// Where a line of a window stands: its first byte, and the first of its
// line end (or the window's end).
struct LineBounds {
    std::size_t start = 0;
    std::size_t end = 0;
};

// The lines of `text`, which ends with a line end unless it is the text's
// last: their line ends are found side by side in pieces of `share` bytes.
std::vector<LineBounds> linesOf(const std::string_view text, const std::size_t share, const ParallelWork& work) {
    const std::size_t pieces = text.size() / share + 1;
    std::vector<std::vector<std::size_t>> ends(pieces);
    forEachPiece(pieces, work, [&](const std::size_t k) {
        const std::size_t from = std::min(text.size(), share * k);
        const std::size_t to = std::min(text.size(), share * (k + 1));
        std::vector<std::size_t>& found = ends[k];
        for (std::size_t p = from; p < to;) {
            const std::size_t end = lineEndFrom(text.substr(0, to), p);
            if (end >= to) break;
            // An LF after a CR is the end of the CR's line.
            if (!(text[end] == '\n' && end > 0 && text[end - 1] == '\r')) found.push_back(end);
            p = end + 1;
        }
    });
    std::vector<LineBounds> lines;
    std::size_t start = 0;
    for (const std::vector<std::size_t>& piece : ends) {
        for (const std::size_t end : piece) {
            lines.push_back({start, end});
            start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        }
    }
    if (start < text.size()) lines.push_back({start, text.size()});
    return lines;
}

// What the first pass needs of a part of a long line.
struct PartScan {
    bool nul = false;
    bool quote = false;
    std::size_t separators = 0;
    bool otherThanBlank = false;       // a byte that is no blank (the separator is none)
    bool otherThanBlankOrTab = false;  // a byte that is neither a blank nor a tab
};

PartScan scanPart(const std::string_view part, const char separator) {
    PartScan scan;
    scan.nul = std::memchr(part.data(), '\0', part.size()) != nullptr;
    scan.quote = std::memchr(part.data(), '"', part.size()) != nullptr;
    scan.separators = static_cast<std::size_t>(std::count(part.begin(), part.end(), separator));
    scan.otherThanBlankOrTab = part.find_first_not_of(" \t") != std::string_view::npos;
    scan.otherThanBlank = part.find_first_not_of(separator == '\t' ? " " : " \t") != std::string_view::npos;
    return scan;
}

PartScan joined(PartScan a, const PartScan& b) {
    a.nul = a.nul || b.nul;
    a.quote = a.quote || b.quote;
    a.separators += b.separators;
    a.otherThanBlank = a.otherThanBlank || b.otherThanBlank;
    a.otherThanBlankOrTab = a.otherThanBlankOrTab || b.otherThanBlankOrTab;
    return a;
}

// A share of the first pass over a window: whole lines, or a part of one.
struct OutlinePiece {
    std::size_t firstLine = 0;
    std::size_t endLine = 0;
    bool part = false;
    std::size_t begin = 0;
    std::size_t end = 0;
};

}  // namespace

TableOutline outlineTable(InputText input, const std::string& source, const TableReading& reading) {
    TableOutline outline;
    const unsigned threads = reading.work.parallel() ? reading.work.threads : 1;
    TextBuffer& buffer = outline.buffer;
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
        const std::size_t share =
            std::max<std::size_t>(std::max<std::size_t>(reading.piece, 1), usable / (threads * kPiecesPerThread) + 1);
        const std::vector<LineBounds> bounds = linesOf(lines, share, reading.work);
        // Short lines go together, long plain ones in parts.
        const bool separated = outline.separator != '\0';
        std::vector<OutlinePiece> pieces;
        for (std::size_t k = 0; k < bounds.size(); ++k) {
            const LineBounds& line = bounds[k];
            if (separated && line.end - line.start > share) {
                for (std::size_t from = line.start; from < line.end; from += share)
                    pieces.push_back({k, k + 1, true, from, std::min(line.end, from + share)});
                continue;
            }
            if (pieces.empty() || pieces.back().part || line.end - bounds[pieces.back().firstLine].start > share)
                pieces.push_back({k, k + 1});
            else
                pieces.back().endLine = k + 1;
        }
        std::vector<std::vector<OutlinedLine>> found(pieces.size());
        std::vector<PartScan> scans(pieces.size());
        std::vector<char> whole(pieces.size(), 0);
        const bool headerFound = !outline.header.empty();
        forEachPiece(pieces.size(), reading.work, [&](const std::size_t k) {
            const OutlinePiece& piece = pieces[k];
            if (piece.part) {
                scans[k] = scanPart(lines.substr(piece.begin, piece.end - piece.begin), outline.separator);
                return;
            }
            bool keep = !headerFound && k == 0;
            for (std::size_t line = piece.firstLine; line < piece.endLine; ++line) {
                OutlinedLine outlined;
                outlined.span.offset = at + bounds[line].start;
                std::size_t p = bounds[line].start;
                if (!outlineLine(lines, p, outline.separator, keep, outlined)) {
                    whole[k] = 1;
                    return;
                }
                if (outlined.span.fields > 0) keep = false;
                found[k].push_back(std::move(outlined));
            }
        });
        if (std::find(whole.begin(), whole.end(), 1) != whole.end()) return outlineWhole(std::move(input), source);
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            if (pieces[k].part) {
                // A long line: its parts together, or the line read alone
                // when one holds a quote or a NUL.
                std::size_t last = k;
                PartScan line = scans[k];
                while (last + 1 < pieces.size() && pieces[last + 1].part &&
                       pieces[last + 1].firstLine == pieces[k].firstLine)
                    line = joined(line, scans[++last]);
                const LineBounds& lineBounds = bounds[pieces[k].firstLine];
                OutlinedLine outlined;
                outlined.span.offset = at + lineBounds.start;
                const bool keep = outline.header.empty();
                std::size_t p = lineBounds.start;
                if (line.quote || line.nul || keep) {
                    if (!outlineLine(lines, p, outline.separator, keep, outlined))
                        return outlineWhole(std::move(input), source);
                } else {
                    const std::string_view content = lines.substr(lineBounds.start, lineBounds.end - lineBounds.start);
                    outlined.span.length = content.size();
                    outlined.span.plain = true;
                    outlined.blank = !line.otherThanBlankOrTab;
                    outlined.span.fields = line.otherThanBlank ? line.separators + 1 : 0;
                    if (outlined.span.fields > 0)
                        forEachPlainField(
                            content.substr(0, content.find(outline.separator)), outline.separator, 0,
                            [&](std::string_view field, std::size_t) { outlined.first = std::string(field); });
                }
                outlined.span.number = lineNumber++;
                addLine(outline, std::move(outlined), blank);
                k = last;
                continue;
            }
            for (OutlinedLine& line : found[k]) {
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
