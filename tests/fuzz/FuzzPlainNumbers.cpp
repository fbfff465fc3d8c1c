// The plain number files of the companion on arbitrary bytes, handed over in
// blocks of a size the first byte chooses, or as whole lines in pieces for
// as many threads as it says: the result (values or message) does not
// depend on the blocks or the pieces; a refusal names the file and its line; and
// accepted values are those that strtod of the C locale gives for the
// fields between blanks, tabs, line ends and commas, every one finite and
// zero or normal.

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "companion/files/CommandError.h"
#include "companion/files/PlainNumbers.h"

using namespace vardelm;

namespace {

constexpr std::size_t kWanted = 64;

struct Outcome {
    std::vector<double> values;
    std::size_t extra = 0;
    std::string message;
};

Outcome scanInBlocks(const std::string_view text, const std::size_t block) {
    Outcome outcome;
    PlainNumberScan scan = startPlainNumbers("f", kWanted);
    try {
        for (std::size_t i = 0; i < text.size(); i += block) scanPlainNumbers(scan, text.substr(i, block));
        endPlainNumbers(scan);
        outcome.values = scan.values;
        outcome.extra = scan.extra;
    } catch (const CommandError& error) {
        outcome.message = error.message;
    }
    return outcome;
}

Outcome scanInPieces(const std::string_view text, const unsigned threads) {
    Outcome outcome;
    const ParallelWork work{threads, [](const std::size_t count, const std::function<void(std::size_t)>& item) {
                                for (std::size_t k = 0; k < count; ++k) item(k);
                            }};
    PlainNumberScan scan = startPlainNumbers("f", kWanted);
    try {
        const std::size_t lines = throughLastLineEnd(text);
        scanPlainNumberLines(scan, text.substr(0, lines), work);
        scanPlainNumbers(scan, text.substr(lines));
        endPlainNumbers(scan);
        outcome.values = scan.values;
        outcome.extra = scan.extra;
    } catch (const CommandError& error) {
        outcome.message = error.message;
    }
    return outcome;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool localeSet = std::setlocale(LC_ALL, "C") != nullptr;
    (void)localeSet;
    FuzzBytes bytes{data, size};
    const std::uint8_t first = bytes.byte();
    const std::size_t block = 1 + first % 16;
    const unsigned threads = 2 + first / 16;
    const std::string text(bytes.rest());

    const Outcome whole = scanInBlocks(text, text.size() + 1);
    const Outcome pieces = scanInBlocks(text, block);
    check(whole.message == pieces.message && sameBits(whole.values, pieces.values) && whole.extra == pieces.extra,
          "the blocks change the result", whole.message + " / " + pieces.message);
    const Outcome lines = scanInPieces(text, threads);
    check(whole.message == lines.message && sameBits(whole.values, lines.values) && whole.extra == lines.extra,
          "the pieces change the result", whole.message + " / " + lines.message);
    if (!whole.message.empty()) {
        check(whole.message.rfind("f:", 0) == 0, "a refusal without the file and line", whole.message);
        return 0;
    }

    // The fields by an independent split, read by strtod.
    std::string_view rest(text);
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    std::vector<double> expected;
    std::size_t fields = 0;
    std::size_t i = 0;
    while (i < rest.size()) {
        const std::size_t start = rest.find_first_not_of(" \t\r\n,", i);
        if (start == std::string_view::npos) break;
        const std::size_t end = std::min(rest.find_first_of(" \t\r\n,", start), rest.size());
        const std::string field(rest.substr(start, end - start));
        i = end;
        if (++fields > kWanted) continue;
        check(field.find_first_of("xXiInN") == std::string::npos && field.find('\0') == std::string::npos,
              "a field that is no decimal number accepted", printable(field));
        errno = 0;
        char* stop = nullptr;
        const double value = std::strtod(field.c_str(), &stop);
        check(stop == field.c_str() + field.size(), "a field that strtod does not read whole accepted",
              printable(field));
        check(std::isfinite(value) && (value == 0 || std::fabs(value) >= DBL_MIN), "a value out of range accepted",
              printable(field));
        expected.push_back(value);
    }
    check(sameBits(whole.values, expected), "the values differ from strtod's");
    // Values beyond those wanted are only counted, commas among them too.
    check(whole.values.size() == std::min(fields, kWanted), "the count of values differs from the fields");
    return 0;
}
