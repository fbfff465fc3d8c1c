/*
 * Serves text by offset from two sources: a regular file kept open, or a string in memory for
 * everything else, told apart by a descriptor below 0. textWindow chooses how many parts to read
 * and leaves the rest to textWindowInParts, which answers from the string, from the buffer's last
 * window or from the disk. The views returned point into the InputText or the TextBuffer and last
 * only until that is changed or destroyed. A buffer does not record which file filled it, so it
 * must not be shared between texts.
 */
#include "companion/files/InputText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "companion/files/CommandError.h"
#include "companion/files/ParallelPieces.h"
#include "companion/files/TextFile.h"
#include "host/HostMemory.h"

namespace vardelm {

// Taking the descriptor and leaving -1 gives it one owner, so the source's destructor does not
// close it. The source keeps its old size without the text, so it should only be destroyed or
// assigned to afterwards.
InputText::InputText(InputText&& other) noexcept
    : path(std::move(other.path)),
      descriptor(std::exchange(other.descriptor, -1)),
      size(other.size),
      modifiedSeconds(other.modifiedSeconds),
      modifiedNanoseconds(other.modifiedNanoseconds),
      whole(std::move(other.whole)) {}

InputText& InputText::operator=(InputText&& other) noexcept {
    // Without this test, a self-move would close the descriptor it is about to keep.
    if (this != &other) {
        if (descriptor >= 0) ::close(descriptor);
        path = std::move(other.path);
        descriptor = std::exchange(other.descriptor, -1);
        size = other.size;
        modifiedSeconds = other.modifiedSeconds;
        modifiedNanoseconds = other.modifiedNanoseconds;
        whole = std::move(other.whole);
    }
    return *this;
}

InputText::~InputText() {
    if (descriptor >= 0) ::close(descriptor);
}

InputText openInputText(const std::string& path) {
    InputText text;
    text.path = path;
    if (path != "-") {
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) throw CommandError{path + ": " + std::strerror(errno)};
        struct stat status {};
        // Asked of the descriptor, not the path, so that size and time belong to the file opened
        // even if another takes its name. Later windows are cut to this size, and textChanged
        // compares against both.
        if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
            text.descriptor = descriptor;
            text.size = static_cast<std::uint64_t>(status.st_size);
            text.modifiedSeconds = status.st_mtim.tv_sec;
            text.modifiedNanoseconds = status.st_mtim.tv_nsec;
            return text;
        }
        ::close(descriptor);
    }
    text.whole = readWholeFile(path);
    text.size = text.whole.size();
    return text;
}

InputText inputTextOf(std::string whole) {
    InputText text;
    text.whole = std::move(whole);
    text.size = text.whole.size();
    return text;
}

std::string_view textWindow(const InputText& text, const std::uint64_t offset, const std::size_t length,
                            TextBuffer& buffer, const ParallelWork& work) {
    // Pieces of at least 1 MiB, read side by side.
    constexpr std::size_t kPart = std::size_t{1} << 20;
    const std::size_t wanted =
        offset >= text.size ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(length, text.size - offset));
    // With 2 threads, a window of 10 MiB gives min(10, 8) = 8 parts, and one under 2 MiB a single
    // part.
    const std::size_t parts =
        std::max<std::size_t>(1, std::min<std::size_t>(wanted / kPart, std::size_t{4} * work.threads));
    return textWindowInParts(text, offset, length, buffer, work, parts, {});
}

std::string_view textWindowInParts(const InputText& text, const std::uint64_t offset, const std::size_t length,
                                   TextBuffer& buffer, const ParallelWork& work, std::size_t parts,
                                   const WindowPartScan& scan) {
    if (offset >= text.size) return {};
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length, text.size - offset));
    // No more parts than bytes, so that none is empty unless the window itself is.
    parts = std::clamp<std::size_t>(parts, 1, std::max<std::size_t>(wanted, 1));
    // The last part takes the remainder: 10 bytes in 3 parts start at 0, 3 and 6, the last being 4
    // long. The end of part p is the start of part p + 1, hence the case p == parts.
    const auto partStart = [&](const std::size_t p) { return p == parts ? wanted : wanted / parts * p; };
    const char* held = nullptr;
    if (text.descriptor < 0)
        held = text.whole.data() + offset;
    else if (offset >= buffer.offset && offset - buffer.offset + wanted <= buffer.held)
        held = buffer.bytes.get() + (offset - buffer.offset);
    if (held != nullptr) {
        if (scan)
            forEachPiece(parts, work, [&](const std::size_t p) {
                scan(p, partStart(p), std::string_view(held + partStart(p), partStart(p + 1) - partStart(p)));
            });
        return std::string_view(held, wanted);
    }
    // Emptied before its bytes are overwritten, so that if a read or a scan throws, the buffer
    // does not pass off a half-filled window as held.
    buffer.held = 0;
    if (buffer.capacity < wanted) {
        buffer.bytes.reset(new char[wanted]);
        buffer.capacity = wanted;
        adviseLargePages(buffer.bytes.get(), buffer.bytes.get() + wanted);
    }
    // Each part read whole unless the file ends sooner (it was shortened
    // while it was read).
    std::vector<std::size_t> got(parts, 0);
    // The threads need no lock: each writes its own range of the buffer and its own entry of
    // `got`, and pread takes its offset as an argument instead of moving a position they would
    // share.
    forEachPiece(parts, work, [&](const std::size_t p) {
        const std::size_t to = partStart(p + 1);
        std::size_t done = partStart(p);
        // pread may return fewer bytes than asked, so it is repeated until the part is full or the
        // file ends.
        while (done < to) {
            const ssize_t n =
                ::pread(text.descriptor, buffer.bytes.get() + done, to - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw CommandError{text.path + ": " + std::strerror(errno)};
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        got[p] = done - partStart(p);
        if (scan) scan(p, partStart(p), std::string_view(buffer.bytes.get() + partStart(p), got[p]));
    });
    // The bytes up to the first part that came short.
    std::size_t read = 0;
    // Bytes after a gap are not contiguous with those before it: three parts of 4 bytes that got
    // 4, 2 and 0 give a window of 6.
    for (std::size_t p = 0; p < parts; ++p) {
        read += got[p];
        if (got[p] < partStart(p + 1) - partStart(p)) break;
    }
    buffer.offset = offset;
    buffer.held = read;
    return std::string_view(buffer.bytes.get(), read);
}

bool textChanged(const InputText& text) {
    if (text.descriptor < 0) return false;
    struct stat status {};
    // A file whose state cannot be asked counts as changed.
    if (::fstat(text.descriptor, &status) != 0) return true;
    return static_cast<std::uint64_t>(status.st_size) != text.size || status.st_mtim.tv_sec != text.modifiedSeconds ||
           status.st_mtim.tv_nsec != text.modifiedNanoseconds;
}

std::string wholeText(const InputText& text) {
    if (text.descriptor < 0) return text.whole;
    TextBuffer buffer;
    // Copied into the string before the local buffer behind the view goes away.
    return std::string(textWindow(text, 0, static_cast<std::size_t>(text.size), buffer));
}

}  // namespace vardelm
