#include "classic/console/Terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace vardelm {

namespace {

TerminalState state;
struct termios savedMode;
bool modeSaved = false;
bool displayPrepared = false;

constexpr char kKeypadApplication[] = "\x1b=";
// Whole-screen scrolling (with the cursor kept where it is), the keypad in
// normal mode, the default cursor shape, the cursor shown.
constexpr char kDisplayReset[] =
    "\x1b"
    "7"
    "\x1b[r"
    "\x1b"
    "8"
    "\x1b>"
    "\x1b[0 q"
    "\x1b[?25h";
constexpr char kLinuxDisplayReset[] =
    "\x1b"
    "7"
    "\x1b[r"
    "\x1b"
    "8"
    "\x1b>"
    "\x1b[?0c"
    "\x1b[?25h";
const char* displayReset = kDisplayReset;

// Redirected standard input from a disk file is read with pread, which
// leaves the file's offset where the run found it; `inputTaken` is where the
// bytes the dialogue took end, and the way out moves the offset there. It is
// a lock-free atomic, so that a signal handler reads it whole.
enum class InputKind { NotYetRead, DiskFile, OneByteAtATime };
InputKind inputKind = InputKind::NotYetRead;
constexpr std::size_t kInputBlockSize = 16384;
unsigned char inputBlock[kInputBlockSize];
off_t inputBlockStart = 0;
off_t inputBlockEnd = 0;
off_t inputOffsetAtStart = 0;
std::atomic<off_t> inputTaken{-1};  // -1: standard input is no disk file read ahead
static_assert(std::atomic<off_t>::is_always_lock_free);

// Async-signal-safe: only lseek, tcsetattr and write.
void restoreFromAnywhere() {
    const off_t taken = inputTaken.load();
    if (taken >= 0 && taken != inputOffsetAtStart) lseek(STDIN_FILENO, taken, SEEK_SET);
    if (modeSaved) tcsetattr(state.keyboard, TCSAFLUSH, &savedMode);
    if (displayPrepared && state.display >= 0) {
        ssize_t ignored = ::write(state.display, displayReset, std::strlen(displayReset));
        (void)ignored;
    }
}

bool readSize(int descriptor, int& columns, int& rows) {
    struct winsize size {};
    if (descriptor < 0 || ioctl(descriptor, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row < 2)
        return false;
    columns = size.ws_col;
    rows = size.ws_row;
    return true;
}

volatile std::sig_atomic_t resized = 0;
// The handler also writes a byte into this pipe, which every wait for a key
// watches: a flag alone is missed when the signal comes after the wait has
// looked at it and before the poll has begun.
int resizeWake[2] = {-1, -1};

void onResize(int) {
    const int saved = errno;
    resized = 1;
    if (resizeWake[1] >= 0) {
        ssize_t ignored = ::write(resizeWake[1], "", 1);
        (void)ignored;
    }
    errno = saved;
}

void drainResizeWake() {
    char bytes[64];
    if (resizeWake[0] >= 0)
        while (::read(resizeWake[0], bytes, sizeof bytes) > 0) {}
}

int readFrom(const int descriptor, const int timeoutMs, const bool reportResize) {
    for (;;) {
        if (timeoutMs >= 0 || reportResize) {  // without a limit the read itself waits
            if (reportResize && resized) return -4;
            struct pollfd requests[2] = {{descriptor, POLLIN, 0}, {reportResize ? resizeWake[0] : -1, POLLIN, 0}};
            const int ready = ::poll(requests, 2, timeoutMs);
            if (ready < 0) {
                if (errno != EINTR) return -3;
                if (reportResize && resized) return -4;
                continue;
            }
            if (ready == 0) return -2;
            if (requests[1].revents != 0) {
                drainResizeWake();
                if (resized) return -4;
                if (requests[0].revents == 0) continue;
            }
        }
        unsigned char byte = 0;
        const ssize_t got = ::read(descriptor, &byte, 1);
        if (got == 1) return byte;
        if (got == 0) return -1;
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {  // a descriptor set not to wait: wait for it here
            struct pollfd request {
                descriptor, POLLIN, 0
            };
            ::poll(&request, 1, timeoutMs);
            continue;
        }
        return errno == EIO ? -1 : -3;  // EIO: the terminal has hung up
    }
}

void classifyInput() {
    inputKind = InputKind::OneByteAtATime;
    struct stat info {};
    if (fstat(STDIN_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) return;
    const off_t offset = lseek(STDIN_FILENO, 0, SEEK_CUR);
    if (offset < 0) return;
    inputKind = InputKind::DiskFile;
    inputOffsetAtStart = offset;
    inputBlockStart = inputBlockEnd = offset;
    inputTaken.store(offset);
}

bool diskByteAtHand(const off_t offset) { return offset >= inputBlockStart && offset < inputBlockEnd; }

// The next byte of the disk file, taken or only looked at; -1 at its end, -3
// on a read error (EIO, as for any descriptor in readFrom, counts as the end).
int nextDiskByte(const bool take) {
    const off_t offset = inputTaken.load(std::memory_order_relaxed);
    if (!diskByteAtHand(offset)) {
        ssize_t got = 0;
        do got = ::pread(STDIN_FILENO, inputBlock, kInputBlockSize, offset);
        while (got < 0 && errno == EINTR);
        if (got < 0) return errno == EIO ? -1 : -3;
        inputBlockStart = offset;
        inputBlockEnd = offset + got;
        if (got == 0) return -1;
    }
    const int byte = inputBlock[offset - inputBlockStart];
    if (take) inputTaken.store(offset + 1);
    return byte;
}

}  // namespace

bool namesLinuxConsole(const char* term) {
    return term != nullptr && (std::strcmp(term, "linux") == 0 || std::strncmp(term, "linux-", 6) == 0);
}

int escapeWaitFrom(const char* escDelay) {
    constexpr int kDefault = 100;
    if (escDelay == nullptr || *escDelay < '0' || *escDelay > '9') return kDefault;
    char* end = nullptr;
    const long value = std::strtol(escDelay, &end, 10);
    if (*end != '\0' || value > 10000) return kDefault;
    return static_cast<int>(value);
}

const char* cursorShapeSequence(const TerminalState& terminalState, const bool insert) {
    if (terminalState.linuxConsole) return insert ? "\x1b[?4c" : "\x1b[?2c";
    return insert ? "\x1b[2 q" : "\x1b[4 q";
}

TerminalState& terminal() { return state; }

TerminalState& startTerminal() {
    state.inputIsConsole = isatty(STDIN_FILENO) == 1;
    state.outputIsConsole = isatty(STDOUT_FILENO) == 1;
    if (state.inputIsConsole) state.keyboard = STDIN_FILENO;
    if (state.outputIsConsole)
        state.display = STDOUT_FILENO;
    else if (state.inputIsConsole)
        state.display = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    readSize(state.display, state.width, state.height);

    if (state.keyboard >= 0 && tcgetattr(state.keyboard, &savedMode) == 0) {
        modeSaved = true;
        struct termios raw = savedMode;
        raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
        raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(state.keyboard, TCSAFLUSH, &raw);
    }
    state.linuxConsole = namesLinuxConsole(std::getenv("TERM"));
    state.escapeWaitMs = escapeWaitFrom(std::getenv("ESCDELAY"));
    if (state.linuxConsole) displayReset = kLinuxDisplayReset;
    displayPrepared = state.display >= 0;
    if (displayPrepared && state.keyboard >= 0) writeBytes(state.display, kKeypadApplication);
    if (displayPrepared) {
        if (resizeWake[0] < 0 && pipe2(resizeWake, O_NONBLOCK | O_CLOEXEC) != 0) resizeWake[0] = resizeWake[1] = -1;
        struct sigaction action {};
        action.sa_handler = onResize;
        action.sa_flags = SA_RESTART;  // only the wait for a key (a poll) hears of it
        sigemptyset(&action.sa_mask);
        sigaction(SIGWINCH, &action, nullptr);
    }
    return state;
}

void restoreTerminalInSignalHandler() { restoreFromAnywhere(); }

void restoreTerminal() {
    restoreFromAnywhere();
    modeSaved = false;
    displayPrepared = false;
}

void writeBytes(const int descriptor, const std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // a terminal or pipe that has gone away takes nothing more
        }
        done += static_cast<std::size_t>(written);
    }
}

int readByte(const int descriptor, const int timeoutMs) { return readFrom(descriptor, timeoutMs, false); }

int readKey(const int descriptor, const int timeoutMs) { return readFrom(descriptor, timeoutMs, true); }

bool takeResize(int& columns, int& rows) {
    if (!resized) return false;
    resized = 0;
    drainResizeWake();
    return readSize(state.display, columns, rows);
}

void discardTypeAhead() {
    if (state.keyboard >= 0) tcflush(state.keyboard, TCIFLUSH);
}

int readInputByte() {
    if (inputKind == InputKind::NotYetRead) classifyInput();
    if (inputKind == InputKind::DiskFile) return nextDiskByte(true);
    return readByte(STDIN_FILENO, -1);
}

bool inputByteAtHand() {
    return inputKind == InputKind::DiskFile && diskByteAtHand(inputTaken.load(std::memory_order_relaxed));
}

void dropLineFeedAhead() {
    if (inputKind == InputKind::NotYetRead) classifyInput();
    if (inputKind == InputKind::DiskFile) {
        if (nextDiskByte(false) == '\n') nextDiskByte(true);
        return;
    }
    struct stat info {};
    if (fstat(STDIN_FILENO, &info) != 0 || !S_ISFIFO(info.st_mode)) return;
    unsigned char byte = 0;
    // A pipe cannot give a byte back, so look at it through a copy first.
    int copy[2];
    if (pipe(copy) != 0) return;
    if (tee(STDIN_FILENO, copy[1], 1, SPLICE_F_NONBLOCK) == 1 && ::read(copy[0], &byte, 1) == 1 && byte == '\n') {
        ssize_t ignored = ::read(STDIN_FILENO, &byte, 1);
        (void)ignored;
    }
    ::close(copy[0]);
    ::close(copy[1]);
}

}  // namespace vardelm
