#include "companion/files/TableLines.h"

#include <algorithm>
#include <cstring>

#include "companion/files/CommandError.h"
#include "companion/files/LineScan.h"
#include "companion/files/ParallelPieces.h"
#include "text/NumberSyntax.h"

namespace vardelm {

bool isNumberField(std::string_view text) {
    double value;
    return readDecimal(text, value) == DecimalReading::number;
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The source of a line read alone, whose faults the reading of the whole
// text reports.
const std::string kUnnamed;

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

// Outlines the line `content`, whose bytes `scan` tells of, into `line`;
// false when the line needs the whole text (a quoted line end) or is faulty,
// so that the reading of the whole text reports it.
bool outlineLine(const std::string_view content, const SegmentScan& scan, const char separator, const bool keepFields,
                 OutlinedLine& line) {
    if (scan.nul) return false;
    line.blank = !scan.otherThanBlankOrTab;
    line.span.length = content.size();
    line.span.plain = separator != '\0' && !scan.quote;
    if (line.span.plain) {
        // Only blanks (the separator is none) hold no field.
        if (!scan.otherThanBlank) {
            line.span.fields = 0;
        } else if (keepFields) {
            forEachPlainField(content, separator, 0,
                              [&](std::string_view field, std::size_t) { line.fields.emplace_back(field); });
            line.span.fields = line.fields.size();
            line.first = line.fields.front();
        } else {
            line.span.fields = scan.separators + 1;
            forEachPlainField(content.substr(0, content.find(separator)), separator, 0,
                              [&](std::string_view field, std::size_t) { line.first = std::string(field); });
        }
        return true;
    }
    // Past a separator after the last quote the fields are plain: only
    // the line up to it needs the grammar, which reads it as it reads it in
    // the line (that separator cannot stand in quotes, which would not close
    // in the line either).
    std::string_view quoted = content;
    std::size_t plainFields = 0;
    if (separator != '\0' && !keepFields) {
        const std::size_t cut = content.find(separator, scan.quote ? scan.lastQuote + 1 : 0);
        if (cut != std::string_view::npos) {
            quoted = content.substr(0, cut);
            plainFields =
                scan.separators - static_cast<std::size_t>(std::count(quoted.begin(), quoted.end(), separator));
        }
    }
    TableReader reader(quoted, kUnnamed, separator);
    std::size_t contentEnd = 0;
    try {
        line.span.fields = reader.line(
                               [&](std::string_view field, std::size_t column) {
                                   if (column == 1) line.first = std::string(field);
                                   if (keepFields) line.fields.emplace_back(field);
                               },
                               contentEnd) +
                           plainFields;
    } catch (const SpeciesValuesError&) {
        return false;
    }
    return true;
}

// The fields of the line `content`, all kept, read side by side in
// stretches cut at separators, the first from the line's start, each of
// about `stretch` bytes. Each stretch is read as the grammar reads the line
// from the separator before it to the one after it; false when one cannot
// be read alone (it was cut at a separator in quotes, or the line is
// faulty), so that the line is read whole.
bool keptFieldsSideBySide(const std::string_view content, const SegmentScan& scan, const char separator,
                          const std::size_t stretch, const ParallelWork& work, OutlinedLine& line) {
    std::vector<std::size_t> cuts = {0};  // where each stretch begins, just after a separator but the first
    for (std::size_t target = stretch; target < content.size(); target = cuts.back() + stretch) {
        const std::size_t cut = content.find(separator, target);
        if (cut == std::string_view::npos) break;
        cuts.push_back(cut + 1);
    }
    cuts.push_back(content.size() + 1);
    const std::size_t stretches = cuts.size() - 1;
    // Reads stretch k, handing each field to onField(text, index); false
    // when it cannot be read alone.
    const auto readStretch = [&](const std::size_t k, const auto& onField) {
        const std::string_view part = content.substr(cuts[k], cuts[k + 1] - 1 - cuts[k]);
        if (!scan.quote) {
            forEachPlainField(part, separator, 0, onField);
            return true;
        }
        TableReader reader(part, kUnnamed, separator);
        std::size_t contentEnd = 0;
        try {
            // Blanks alone between two separators are one empty field.
            if (reader.line(onField, contentEnd) == 0) onField(std::string_view(), 1);
        } catch (const SpeciesValuesError&) {
            return false;
        }
        return true;
    };
    // Each stretch is read twice: to count its fields, then into their
    // places, so that the names are made once, in the list they are kept in.
    std::vector<std::size_t> before(stretches + 1, 0);
    std::vector<char> alone(stretches, 1);
    forEachPiece(stretches, work, [&](const std::size_t k) {
        std::size_t& count = before[k + 1];
        alone[k] = readStretch(k, [&](std::string_view, std::size_t) { ++count; }) ? 1 : 0;
    });
    if (std::find(alone.begin(), alone.end(), 0) != alone.end()) return false;
    for (std::size_t k = 0; k < stretches; ++k) before[k + 1] += before[k];
    line.fields.resize(before.back());
    forEachPiece(stretches, work, [&](const std::size_t k) {
        std::size_t at = before[k];
        readStretch(k, [&](std::string_view field, std::size_t) { line.fields[at++].assign(field); });
    });
    line.blank = !scan.otherThanBlankOrTab;
    line.span.length = content.size();
    line.span.plain = !scan.quote;
    line.span.fields = line.fields.size();
    line.first = line.fields.front();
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
    SeparatorCount count;
    countSeparators(count, text);
    outline.separator = separatorOf(count);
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

// A line of a window: its first byte, the first of its line end (or the
// window's end), and what its bytes hold (its last quote counted from its
// first byte).
struct WindowLine {
    std::size_t start = 0;
    std::size_t end = 0;
    SegmentScan scan;
};

// The lines of a window that end in it (all of them at the text's end), from
// the scans of its parts, which begin at `from`; `usable` tells how far they
// reach, 0 when no line ends in the window.
struct WindowLines {
    std::vector<WindowLine> lines;
    std::size_t usable = 0;
};

WindowLines linesOfWindow(const std::string_view text, const bool atTextEnd, const std::vector<std::size_t>& from,
                          const std::vector<PartLines>& parts) {
    WindowLines found;
    SegmentScan open;
    std::size_t start = 0;
    const auto endLine = [&](const std::size_t end) {
        // A CR last in the window may be followed by the LF of a CR LF.
        if (!atTextEnd && end + 1 == text.size() && text[end] == '\r') return;
        open.lastQuote -= open.quote ? start : 0;
        found.lines.push_back({start, end, open});
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        found.usable = start;
        open = {};
    };
    for (std::size_t k = 0; k < parts.size() && from[k] < text.size(); ++k) {
        const PartLines& part = parts[k];
        // A window never begins with the LF of a CR LF.
        if (part.leadingLf && (from[k] == 0 || text[from[k] - 1] != '\r')) endLine(from[k]);
        const auto inWindow = [&](SegmentScan segment) {
            segment.lastQuote += from[k];
            return segment;
        };
        joinScans(open, inWindow(part.segments.front()));
        for (std::size_t e = 0; e < part.ends.size(); ++e) {
            endLine(from[k] + part.ends[e]);
            open = inWindow(part.segments[e + 1]);
        }
    }
    if (atTextEnd) {
        open.lastQuote -= open.quote ? start : 0;
        if (start < text.size()) found.lines.push_back({start, text.size(), open});
        found.usable = text.size();
    }
    return found;
}

// The longest stretch of the first line read at once for its separator.
constexpr std::uint64_t kLongestSeparatorStretch = std::uint64_t{4} << 20;

// The bytes of a part of a window scanned at most: a part read and scanned
// stays in the cache of its core.
constexpr std::size_t kScannedPart = std::size_t{256} << 10;

// The line outlined in a share of the work costs about its bytes when it is
// read by the grammar or whole, and about this much when only its first
// field is taken.
constexpr std::size_t kFirstFieldCost = 256;

}  // namespace

TableOutline outlineTable(InputText input, const std::string& source, const TableReading& reading) {
    TableOutline outline;
    const unsigned threads = reading.work.parallel() ? reading.work.threads : 1;
    TextBuffer& buffer = outline.buffer;
    std::size_t window = std::max<std::size_t>(reading.window, 1);
    const std::size_t piece = std::max<std::size_t>(reading.piece, 1);
    std::uint64_t at = 0;
    std::string_view first = textWindow(input, 0, 3, buffer);
    if (first == kByteOrderMark) at = 3;
    // The separator, from the first line that holds anything, read on in
    // ever longer stretches until it ends.
    SeparatorCount count;
    for (std::uint64_t look = at, stretch = std::min<std::size_t>(window, 65536); !count.done && look < input.size;
         stretch = std::min<std::uint64_t>(2 * stretch, kLongestSeparatorStretch)) {
        const std::string_view text = textWindow(input, look, static_cast<std::size_t>(stretch), buffer, reading.work);
        if (text.empty()) break;
        countSeparators(count, text);
        look += text.size();
    }
    const char separator = outline.separator = separatorOf(count);
    bool blank = at == 0;
    std::size_t lineNumber = 1;
    while (at < input.size) {
        // The window is read and scanned in one pass, part by part.
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(window, input.size - at));
        const std::size_t partBytes =
            std::max(piece, std::min(kScannedPart, wanted / (threads * kPiecesPerThread) + 1));
        const std::size_t parts = (wanted + partBytes - 1) / partBytes;
        std::vector<PartLines> scans(parts);
        std::vector<std::size_t> from(parts, wanted);
        const std::string_view text =
            textWindowInParts(input, at, wanted, buffer, reading.work, parts,
                              [&](const std::size_t k, const std::size_t begin, const std::string_view bytes) {
                                  from[k] = begin;
                                  scans[k] = scanLines(bytes, separator);
                              });
        // A disk file that ends sooner than it did when it was opened was
        // shortened meanwhile: what it held is no longer there to be read.
        if (text.size() < wanted) throw CommandError{source + ": changed while it was read"};
        const bool atTextEnd = at + text.size() >= input.size;
        const WindowLines found = linesOfWindow(text, atTextEnd, from, scans);
        const std::vector<WindowLine>& lines = found.lines;
        if (found.usable == 0) {
            window *= 2;
            continue;
        }
        std::vector<OutlinedLine> outlined(lines.size());
        // All the fields of the text's first line that holds any are kept.
        std::size_t keep = lines.size();
        if (outline.header.empty())
            for (std::size_t k = 0; k < lines.size() && keep == lines.size(); ++k)
                if (lines[k].scan.otherThanBlank) keep = k;
        // The lines in shares of about equal work, outlined side by side;
        // a long line whose fields are kept, in stretches side by side.
        const std::size_t share = std::max(piece, found.usable / (threads * kPiecesPerThread) + 1);
        bool keptRead = false;
        if (keep < lines.size() && separator != '\0' && !lines[keep].scan.nul) {
            const WindowLine& line = lines[keep];
            const std::size_t stretch = std::max(piece, (line.end - line.start) / (threads * kPiecesPerThread) + 1);
            if (line.end - line.start > stretch)
                keptRead = keptFieldsSideBySide(text.substr(line.start, line.end - line.start), line.scan, separator,
                                                stretch, reading.work, outlined[keep]);
        }
        std::vector<std::size_t> shareStarts;
        std::size_t work = share;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (work >= share) {
                shareStarts.push_back(k);
                work = 0;
            }
            const WindowLine& line = lines[k];
            const bool whole = (k == keep && !keptRead) || line.scan.quote || line.scan.nul || separator == '\0';
            work += whole ? line.end - line.start + 1 : std::min(line.end - line.start + 1, kFirstFieldCost);
        }
        shareStarts.push_back(lines.size());
        std::vector<char> faulty(shareStarts.size() - 1, 0);
        forEachPiece(shareStarts.size() - 1, reading.work, [&](const std::size_t s) {
            for (std::size_t k = shareStarts[s]; k < shareStarts[s + 1]; ++k) {
                const WindowLine& line = lines[k];
                outlined[k].span.offset = at + line.start;
                if (k == keep && keptRead) continue;
                if (!outlineLine(text.substr(line.start, line.end - line.start), line.scan, separator, k == keep,
                                 outlined[k])) {
                    faulty[s] = 1;
                    return;
                }
            }
        });
        if (std::find(faulty.begin(), faulty.end(), 1) != faulty.end()) return outlineWhole(std::move(input), source);
        for (OutlinedLine& line : outlined) {
            line.span.number = lineNumber++;
            addLine(outline, std::move(line), blank);
        }
        at += found.usable;
    }
    outline.blank = blank;
    outline.text = std::move(input);
    return outline;
}

}  // namespace vardelm
