/*
 * Opens a file or takes standard input, then reads exactly the wanted number of values by one of
 * two sets of rules. The classic way pulls items one by one through a callback; the companion way
 * feeds blocks of text to a scan, on one thread or shared out by whole lines. Both go on past the
 * last wanted value, so that a refusal can tell how many the file really holds. System and count
 * errors end as CommandError with the file's name.
 */
#include "companion/files/NumberFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "classic/input/ItemReader.h"
#include "companion/files/CommandError.h"
#include "companion/files/PlainNumbers.h"
#include "core/RunError.h"
#include "text/NumberSyntax.h"

namespace vardelm {

namespace {

// Handed to the stream as an untyped context. It only borrows the path, so the string must outlive
// the stream.
struct Source {
    int descriptor = -1;
    const std::string* path = nullptr;
};

// Returns 0 only at the end of the input when there is room in the block; a read interrupted by a
// signal is tried again.
std::size_t readBlock(void* context, unsigned char* block, const std::size_t capacity) {
    const Source& source = *static_cast<const Source*>(context);
    for (;;) {
        const ssize_t count = ::read(source.descriptor, block, capacity);
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno != EINTR) throw CommandError{*source.path + ": " + std::strerror(errno)};
    }
}

// Closes only what was opened here, so standard input stays open. It is passed by reference
// because a copy would close the same descriptor a second time.
struct Descriptor {
    int value = -1;
    bool owned = false;
    ~Descriptor() {
        if (owned) ::close(value);
    }
};

std::string countProblem(const std::string& name, const std::size_t held, const std::string& needed) {
    return name + " holds " + std::to_string(held) + (held == 1 ? " value" : " values") + " where " + needed +
           " are needed";
}

// The classic item rules: what the classic program reads, each value kept as
// the double it reads as.
std::vector<double> readClassicNumberFile(const Descriptor& descriptor, const std::string& name,
                                          const std::size_t count, const std::string& needed) {
    Source source{descriptor.value, &name};
    ItemStream stream;
    startStream(stream, ByteSource{readBlock, &source});
    std::vector<double> values;
    values.reserve(count);
    ItemText item;
    std::size_t position = 0;
    try {
        while (values.size() < count) {
            // Counted before the read, so that an error names the value that failed, starting from
            // 1.
            ++position;
            readItem(stream, item);
            values.push_back(scanNumber(item.text()).value);
        }
        // Whatever follows must be nothing but separators.
        std::size_t extra = 0;
        // This loop is left only by an exception: error 62 is taken as the end of the input,
        // others go on to the outer catch. With 3 values wanted and 5 in the file, extra ends at 2
        // and the message says 5.
        try {
            for (;;) {
                ++position;
                readItem(stream, item);
                ++extra;
            }
        } catch (const RunError& error) {
            if (error.number != 62) throw;
        }
        if (extra > 0) throw CommandError{countProblem(name, count + extra, needed)};
    } catch (const RunError& error) {
        // The input ended too early, so the values read so far are the count to report.
        if (error.number == 62) throw CommandError{countProblem(name, values.size(), needed)};
        throw CommandError{name + ": value " + std::to_string(position) + ": " +
                           std::string(failureMessage(error.number))};
    }
    return values;
}

// Reads up to `size` bytes into `into`, fewer only at the end of the file.
std::size_t readFull(const Descriptor& descriptor, const std::string& name, char* into, const std::size_t size) {
    std::size_t held = 0;
    while (held < size) {
        // One read may give less than was asked, as from a pipe, so the loop goes on until the
        // buffer is full or the file ends.
        const ssize_t read = ::read(descriptor.value, into + held, size - held);
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) throw CommandError{name + ": " + std::strerror(errno)};
        if (read == 0) break;
        held += static_cast<std::size_t>(read);
    }
    return held;
}

// Text read for the threads at once: whole lines, about this much for each
// piece of a thread's work.
constexpr std::size_t kPieceBytes = std::size_t{1} << 16;

std::vector<double> readCompanionNumberFile(const Descriptor& descriptor, const std::string& name,
                                            const std::size_t count, const std::string& needed,
                                            const NumberFileReading& reading) {
    PlainNumberScan scan = startPlainNumbers(name, count, reading.upperOf);
    scan.namesHint = reading.namesHint;
    if (!reading.work.parallel()) {
        std::string block(65536, '\0');
        for (;;) {
            const std::size_t read = readFull(descriptor, name, block.data(), block.size());
            if (read == 0) break;
            // The block may end in the middle of a number; the scan keeps its state from call to
            // call until endPlainNumbers.
            scanPlainNumbers(scan, std::string_view(block.data(), read));
        }
    } else {
        // Whole lines go to the threads; the start of a line that goes on
        // beyond the block waits for the next block, unless the block holds
        // no line end at all.
        std::size_t size = 4 * std::size_t{reading.work.threads} * kPieceBytes;
        struct stat status {};
        // A regular file needs no block larger than itself and one byte more, though never under
        // 65536: with 8 threads the 2 MiB block shrinks to 100001 bytes for a file of 100000.
        if (::fstat(descriptor.value, &status) == 0 && S_ISREG(status.st_mode))
            size = std::min(size, std::max<std::size_t>(65536, static_cast<std::size_t>(status.st_size) + 1));
        std::string block(size, '\0');
        std::size_t held = 0;
        for (;;) {
            const std::size_t read = readFull(descriptor, name, block.data() + held, block.size() - held);
            const std::string_view text(block.data(), held + read);
            if (read == 0) {
                // Nothing more follows, so the text held back is a last line without a line end.
                scanPlainNumbers(scan, text);
                break;
            }
            std::size_t lines = throughLastLineEnd(text);
            if (lines == 0) {
                scanPlainNumbers(scan, text);
                lines = text.size();
            } else {
                scanPlainNumberLines(scan, text.substr(0, lines), reading.work);
            }
            // At least one byte has been scanned by now, so held stays below the block's size. The
            // next read therefore has room, and a count of 0 can only mean the end of the file. Of
            // 100 bytes with the last line end at the 90th, 10 are kept.
            held = text.size() - lines;
            // The two ranges may overlap; copying forwards is right because the text moves towards
            // the front.
            std::copy(text.begin() + static_cast<std::ptrdiff_t>(lines), text.end(), block.begin());
        }
    }
    endPlainNumbers(scan);
    // Filled before the count is checked, so the caller has the line layout even when the file is
    // refused for its count.
    if (reading.lines) *reading.lines = {scan.valueLines, scan.width, scan.evenLines};
    if (scan.taken < count || scan.extra > 0) throw CommandError{countProblem(name, scan.taken + scan.extra, needed)};
    // A member is not moved out by a plain return, so without the move all values would be copied.
    return std::move(scan.values);
}

}  // namespace

std::vector<double> readNumberFile(const std::string& path, const std::size_t count, const std::string& needed,
                                   const NumberFileReading& reading) {
    Descriptor descriptor;
    if (path == "-") {
        descriptor.value = STDIN_FILENO;
    } else {
        descriptor.value = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor.value < 0) throw CommandError{path + ": " + std::strerror(errno)};
        descriptor.owned = true;
    }
    const std::string name = path == "-" ? std::string("standard input") : path;
    return reading.rules == NumberRules::classic ? readClassicNumberFile(descriptor, name, count, needed)
                                                 : readCompanionNumberFile(descriptor, name, count, needed, reading);
}

}  // namespace vardelm
