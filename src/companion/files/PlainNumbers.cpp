#include "companion/files/PlainNumbers.h"

#include "companion/files/CommandError.h"
#include "text/NumberSyntax.h"
#include "text/ShownText.h"

namespace vardelm {

namespace {

// The characters of one value that are kept; no number needs more, and a
// longer value is shown by its start and its length.
constexpr std::size_t kLongestValue = 65536;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string where(const PlainNumberScan& scan, const std::size_t line) {
    return scan.name + ":" + std::to_string(line) + ": ";
}

[[noreturn]] void refuseValue(const PlainNumberScan& scan, const std::string& problem) {
    throw CommandError{where(scan, scan.itemLine) + "value " + std::to_string(scan.count) + ", " +
                       shownText(scan.item, scan.itemLength) + ", " + problem};
}

// Whether the value at `index` (from 0) of an n x n matrix lies right of its diagonal.
bool aboveDiagonal(const std::size_t index, const std::size_t n) { return index % n > index / n; }

void endValue(PlainNumberScan& scan) {
    scan.inItem = false;
    if (scan.taken >= scan.wanted) {
        ++scan.extra;
        return;
    }
    if (scan.itemLength > kLongestValue) refuseValue(scan, "is not a number");
    double value = 0;
    const DecimalReading reading = readDecimal(scan.item, value);
    if (reading != DecimalReading::number) {
        std::string problem = decimalProblem(reading, scan.item);
        if (reading == DecimalReading::noNumber && scan.itemLine == 1 && !scan.namesHint.empty())
            problem += "; " + scan.namesHint;
        refuseValue(scan, problem);
    }
    if (scan.upperOf == 0 || aboveDiagonal(scan.taken, scan.upperOf)) scan.values.push_back(value);
    ++scan.taken;
}

void beginValue(PlainNumberScan& scan) {
    using Separator = PlainNumberScan::Separator;
    ++scan.count;
    if (scan.valueOnLine && !scan.commaPending) {
        if (scan.separator == Separator::commas)
            throw CommandError{where(scan, scan.line) + "values " + std::to_string(scan.count - 1) + " and " +
                               std::to_string(scan.count) +
                               " are separated by blanks, where the file separates its values by commas"};
        scan.separator = Separator::blanks;
    }
    scan.commaPending = false;
    scan.valueOnLine = true;
    ++scan.onLine;
    scan.inItem = true;
    scan.itemLine = scan.line;
    scan.item.clear();
    scan.itemLength = 0;
}

void emptyValue(const PlainNumberScan& scan, const char* why) {
    throw CommandError{where(scan, scan.line) + "value " + std::to_string(scan.count + 1) + " is empty (" + why + ")"};
}

void countLine(PlainNumberScan& scan) {
    if (scan.onLine == 0) return;
    if (++scan.valueLines == 1) scan.width = scan.onLine;
    scan.evenLines = scan.evenLines && scan.onLine == scan.width;
    scan.onLine = 0;
}

void endLine(PlainNumberScan& scan) {
    if (scan.commaPending) emptyValue(scan, "a comma ends the line");
    countLine(scan);
    scan.valueOnLine = false;
    ++scan.line;
}

void scanBytes(PlainNumberScan& scan, const std::string_view block) {
    using Separator = PlainNumberScan::Separator;
    std::size_t i = 0;
    while (i < block.size()) {
        const char c = block[i];
        const bool commaSeparates = c == ',' && scan.separator != Separator::blanks;
        if (!(c == ' ' || c == '\t' || c == '\r' || c == '\n' || commaSeparates)) {
            if (!scan.inItem) beginValue(scan);
            scan.afterCarriageReturn = false;
            // The rest of the value in this block at once.
            std::size_t stop = i;
            while (stop < block.size()) {
                const char d = block[stop];
                if (d == ' ' || d == '\t' || d == '\r' || d == '\n' ||
                    (d == ',' && scan.separator != Separator::blanks))
                    break;
                ++stop;
            }
            const std::size_t room = kLongestValue + 1 > scan.item.size() ? kLongestValue + 1 - scan.item.size() : 0;
            scan.item.append(block.substr(i, std::min(room, stop - i)));
            scan.itemLength += stop - i;
            i = stop;
            continue;
        }
        if (scan.inItem) endValue(scan);
        ++i;
        if (c == '\n' && scan.afterCarriageReturn) {
            scan.afterCarriageReturn = false;
            continue;
        }
        scan.afterCarriageReturn = c == '\r';
        if (c == '\r' || c == '\n') {
            endLine(scan);
        } else if (c == ',') {
            scan.separator = Separator::commas;
            if (!scan.valueOnLine) emptyValue(scan, "a comma with no value before it on its line");
            if (scan.commaPending) emptyValue(scan, "two commas with nothing between");
            scan.commaPending = true;
        }
    }
}

bool atLineStart(const PlainNumberScan& scan) {
    return scan.bytesSeen >= kByteOrderMark.size() && !scan.inItem && !scan.valueOnLine && !scan.commaPending;
}

// Just after the first line end of `text` (a CR LF taken whole), or its end.
std::size_t throughFirstLineEnd(const std::string_view text) {
    const std::size_t first = text.find_first_of("\r\n");
    if (first == std::string_view::npos) return text.size();
    return text[first] == '\r' && first + 1 < text.size() && text[first + 1] == '\n' ? first + 2 : first + 1;
}

// What a piece of whole lines read on its own gives: from a line start,
// with the separator the file had decided on before the piece.
struct PieceScan {
    PlainNumberScan scan;
    bool failed = false;
};

void scanPiece(PieceScan& piece, const PlainNumberScan& before, const std::string_view text) {
    PlainNumberScan& scan = piece.scan;
    scan.name = before.name;
    scan.wanted = static_cast<std::size_t>(-1);
    scan.separator = before.separator;
    scan.bytesSeen = kByteOrderMark.size();
    scan.values.reserve(text.size() / 8);
    try {
        scanBytes(scan, text);
    } catch (const CommandError&) {
        // Read again in order, so that the first problem of the file is the one refused.
        piece.failed = true;
    }
}

// Adds a piece read on its own to the scan of the lines before it: the
// counts and the shape of the lines (its values are placed apart).
void joinPiece(PlainNumberScan& scan, const PlainNumberScan& piece) {
    if (scan.separator == PlainNumberScan::Separator::unknown) scan.separator = piece.separator;
    scan.count += piece.count;
    scan.line += piece.line - 1;
    const std::size_t room = scan.wanted - scan.taken;
    const std::size_t taken = std::min(room, piece.taken);
    scan.taken += taken;
    scan.extra += piece.taken - taken;
    if (piece.valueLines > 0) {
        if (scan.valueLines == 0) scan.width = piece.width;
        scan.evenLines = scan.evenLines && piece.evenLines && piece.width == scan.width;
        scan.valueLines += piece.valueLines;
    }
    scan.afterCarriageReturn = piece.afterCarriageReturn;
}

// How many of the values before `index` a scan keeps.
std::size_t keptBefore(const PlainNumberScan& scan, const std::size_t index) {
    const std::size_t n = scan.upperOf;
    if (n == 0) return index;
    const std::size_t row = index / n;
    const std::size_t column = index % n;
    return row * (n - 1) - row * (row - 1) / 2 + (column > row ? column - row - 1 : 0);
}

// Puts `count` values of a piece, the first of them value `index` of the
// file, where the scan keeps them.
void placeValues(PlainNumberScan& scan, const double* values, const std::size_t index, const std::size_t count) {
    double* into = scan.values.data() + keptBefore(scan, index);
    const std::size_t n = scan.upperOf;
    if (n == 0) {
        std::copy(values, values + count, into);
        return;
    }
    std::size_t row = index / n;
    std::size_t column = index % n;
    for (std::size_t k = 0; k < count; ++k) {
        if (column > row) *into++ = values[k];
        if (++column == n) {
            column = 0;
            ++row;
        }
    }
}

}  // namespace

PlainNumberScan startPlainNumbers(std::string name, const std::size_t wanted, const std::size_t upperOf) {
    PlainNumberScan scan;
    scan.name = std::move(name);
    scan.wanted = wanted;
    scan.upperOf = upperOf;
    scan.values.reserve(keptBefore(scan, wanted));
    return scan;
}

void scanPlainNumbers(PlainNumberScan& scan, std::string_view block) {
    // A byte order mark may come split over blocks.
    while (scan.bytesSeen < kByteOrderMark.size() && !block.empty()) {
        const char c = block.front();
        if (c != kByteOrderMark[scan.bytesSeen]) {
            const std::string held = std::move(scan.heldMark);
            scan.heldMark.clear();
            scan.bytesSeen = kByteOrderMark.size();
            scanBytes(scan, held);
            break;
        }
        scan.heldMark += c;
        block.remove_prefix(1);
        if (++scan.bytesSeen == kByteOrderMark.size()) scan.heldMark.clear();
    }
    scanBytes(scan, block);
}

void endPlainNumbers(PlainNumberScan& scan) {
    if (scan.bytesSeen < kByteOrderMark.size()) {
        const std::string held = std::move(scan.heldMark);
        scan.heldMark.clear();
        scan.bytesSeen = kByteOrderMark.size();
        scanBytes(scan, held);
    }
    if (scan.inItem) endValue(scan);
    if (scan.commaPending) emptyValue(scan, "a comma ends the file");
    countLine(scan);
}

void scanPlainNumberLines(PlainNumberScan& scan, std::string_view text, const ParallelWork& work) {
    // The pieces start at a line start with the separator decided or not:
    // the lines up to one that leaves the scan there are read first.
    while (!text.empty() && (!atLineStart(scan) || (scan.afterCarriageReturn && text.front() == '\n'))) {
        const std::size_t head = throughFirstLineEnd(text);
        scanPlainNumbers(scan, text.substr(0, head));
        text.remove_prefix(head);
    }
    if (text.empty()) return;
    if (!work.parallel()) {
        scanBytes(scan, text);
        return;
    }
    const std::vector<std::string_view> pieces = piecesAtLineEnds(text, 4 * std::size_t{work.threads});
    std::vector<PieceScan> scans(pieces.size());
    const PlainNumberScan& before = scan;
    work.run(pieces.size(), [&](const std::size_t p) { scanPiece(scans[p], before, pieces[p]); });
    // The pieces in order. A piece read with the separator undecided where a
    // piece before it decided is read again unless it decided nothing
    // itself (it then reads the same either way); so is one that met a
    // problem, from its start on, and all after it, in order.
    const auto assumed = scan.separator;
    std::vector<std::size_t> firstValue(pieces.size());
    std::vector<std::size_t> takenOf(pieces.size());
    std::size_t joined = 0;
    for (; joined < pieces.size(); ++joined) {
        const PieceScan& piece = scans[joined];
        const bool decidedAnew = scan.separator != assumed && piece.scan.separator != assumed;
        if (piece.failed || decidedAnew) break;
        firstValue[joined] = scan.taken;
        joinPiece(scan, piece.scan);
        takenOf[joined] = scan.taken - firstValue[joined];
    }
    scan.values.resize(keptBefore(scan, scan.taken));
    work.run(joined, [&](const std::size_t p) {
        placeValues(scan, scans[p].scan.values.data(), firstValue[p], takenOf[p]);
        scans[p].scan.values = {};
    });
    if (joined == pieces.size()) return;
    scans.clear();
    scanBytes(scan, text.substr(static_cast<std::size_t>(pieces[joined].data() - text.data())));
}

}  // namespace vardelm
