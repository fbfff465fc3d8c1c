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

void endValue(PlainNumberScan& scan) {
    scan.inItem = false;
    if (scan.values.size() >= scan.wanted) {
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
    scan.values.push_back(value);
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

}  // namespace

PlainNumberScan startPlainNumbers(std::string name, const std::size_t wanted) {
    PlainNumberScan scan;
    scan.name = std::move(name);
    scan.wanted = wanted;
    scan.values.reserve(wanted);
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

}  // namespace vardelm
