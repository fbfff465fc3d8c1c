// Every finite Real, by its bit pattern, through the free layout of the
// console and through both pictures of the result files (" ###.###" and
// " ##.### "), each compared with the reference built from the exact decimal
// expansion (ReferenceFormats.h). Runs on all cores.
//
//   sweep                      all 2^32 patterns (the non-finite ones skipped)
//   sweep FIRST COUNT          COUNT patterns from FIRST (hexadecimal or decimal)
//   sweep ... --threads N      N threads instead of one per core
//   sweep ... --words          instead: every pattern through short pictures
//                              written from word tables, against the same
//                              pictures worked out digit by digit (much faster;
//                              the tables take values from 2^-126 to 2^23)
//
// Prints the first mismatches, the number checked and the time taken; the
// exit status is 1 when any value differs.

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ReferenceFormats.h"
#include "text/FixedField.h"
#include "text/FreeLayout.h"

using namespace vardelm;

namespace {

constexpr std::uint64_t kChunk = 1 << 16;
constexpr int kShownMismatches = 20;

std::mutex reportLock;
std::atomic<std::uint64_t> mismatches{0};
std::atomic<std::uint64_t> checked{0};

void report(std::uint32_t bits, const char* what, const std::string& got, const std::string& want) {
    const std::uint64_t seen = mismatches.fetch_add(1);
    if (seen >= kShownMismatches) return;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    const std::lock_guard<std::mutex> hold(reportLock);
    std::printf("MISMATCH %08X (%.9g) %s: got \"%s\" want \"%s\"\n", bits, static_cast<double>(value), what,
                got.c_str(), want.c_str());
}

void checkPattern(std::uint32_t bits, const FixedField& statistics, const FixedField& correlogram) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) return;
    const std::string layout = freeLayout(value);
    const std::string wantLayout = reference::freeLayout(value);
    if (layout != wantLayout) report(bits, "free layout", layout, wantLayout);
    const std::string wide = formatValue(statistics, value);
    const std::string wantWide = " " + reference::fixedField(3, 3, value);
    if (wide != wantWide) report(bits, "\" ###.###\"", wide, wantWide);
    const std::string narrow = formatValue(correlogram, value);
    const std::string wantNarrow = " " + reference::fixedField(2, 3, value) + " ";
    if (narrow != wantNarrow) report(bits, "\" ##.### \"", narrow, wantNarrow);
    checked.fetch_add(1, std::memory_order_relaxed);
}

// Short pictures of every kind the word tables take: both of the result
// files, literals on either side, no place or no whole digit, one to three
// digits each side.
const char* const kWordPictures[] = {" ###.###", " ##.### ", "###.###", "#.##", ".###",    "###.",
                                     "#.",       "##.#",     "ab#.#cd", "=.#",  "[##.##]", "###.##%"};

void checkWords(std::uint32_t bits, const std::vector<FixedField>& fields) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) return;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Where the tables give no word, formatValueInto is the digits.
        if (fieldWord(fields[i].words, value) == 0) continue;
        char got[128];
        char want[128];
        const std::size_t gotLength = formatValueInto(fields[i], value, got);
        const std::size_t wantLength = formatValueByDigits(fields[i], value, want);
        if (gotLength != wantLength || std::memcmp(got, want, gotLength) != 0)
            report(bits, kWordPictures[i], std::string(got, gotLength), std::string(want, wantLength));
    }
    checked.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t parseNumber(const char* text) { return std::strtoull(text, nullptr, 0); }

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t first = 0;
    std::uint64_t count = std::uint64_t{1} << 32;
    unsigned threads = std::thread::hardware_concurrency();
    std::vector<const char*> positional;
    bool words = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
            threads = static_cast<unsigned>(parseNumber(argv[++i]));
        else if (std::strcmp(argv[i], "--words") == 0)
            words = true;
        else
            positional.push_back(argv[i]);
    }
    if (positional.size() >= 1) first = parseNumber(positional[0]);
    if (positional.size() >= 2) count = parseNumber(positional[1]);
    if (first + count > (std::uint64_t{1} << 32)) count = (std::uint64_t{1} << 32) - first;
    if (threads == 0) threads = 1;

    const FixedField statistics = makeFixedField(" ###.###");
    const FixedField correlogram = makeFixedField(" ##.### ");
    std::vector<FixedField> wordFields;
    for (const char* picture : kWordPictures) {
        wordFields.push_back(makeFixedField(picture));
        if (wordFields.back().words.table.empty()) {
            std::printf("no word tables for \"%s\"\n", picture);
            return 1;
        }
    }
    std::atomic<std::uint64_t> nextChunk{0};
    const std::uint64_t chunks = (count + kChunk - 1) / kChunk;
    const auto started = std::chrono::steady_clock::now();
    std::atomic<std::uint64_t> chunksDone{0};

    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (;;) {
                const std::uint64_t chunk = nextChunk.fetch_add(1);
                if (chunk >= chunks) return;
                const std::uint64_t from = first + chunk * kChunk;
                const std::uint64_t to = std::min(first + count, from + kChunk);
                for (std::uint64_t bits = from; bits < to; ++bits) {
                    if (words)
                        checkWords(static_cast<std::uint32_t>(bits), wordFields);
                    else
                        checkPattern(static_cast<std::uint32_t>(bits), statistics, correlogram);
                }
                const std::uint64_t done = chunksDone.fetch_add(1) + 1;
                if (chunks >= 100 && done % (chunks / 100) == 0) {
                    const double seconds =
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
                    const std::lock_guard<std::mutex> hold(reportLock);
                    std::printf("%3llu%% after %.0f s\n", static_cast<unsigned long long>(done * 100 / chunks),
                                seconds);
                    std::fflush(stdout);
                }
            }
        });
    }
    for (std::thread& worker : workers) worker.join();

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("checked %llu finite values (patterns %#llx to %#llx) on %u threads in %.1f s: %llu mismatches\n",
                static_cast<unsigned long long>(checked.load()), static_cast<unsigned long long>(first),
                static_cast<unsigned long long>(first + count - 1), threads, seconds,
                static_cast<unsigned long long>(mismatches.load()));
    return mismatches.load() == 0 ? 0 : 1;
}
