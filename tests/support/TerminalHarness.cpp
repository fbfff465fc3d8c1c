/*
 * Drives a program on a pseudo-terminal so that a test can type keys, wait for screen contents and
 * inspect the result. Bytes read from the master side go into a libvterm screen; its callbacks
 * record cursor changes and bells and queue the terminal's replies, which are written back to the
 * program. No thread reads in the background, so the waiting methods must keep calling pump and
 * hasExited to see progress. Callers count rows and columns from 1, libvterm from 0. Once the exit
 * status is stored, the process is neither signalled nor waited for again.
 */
#include "support/TerminalHarness.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

extern char** environ;

using Clock = std::chrono::steady_clock;

namespace {

// Short enough that an exit is noticed promptly; data wakes the poll at once.
constexpr Milliseconds kPollSlice{20};

// Call this straight after the failing call, before anything else can change errno.
[[noreturn]] void throwSystemError(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// Appends one code point as one to four bytes: the lead byte carries the top bits and each
// following byte six more. U+2500 takes the three-byte branch and gives E2 94 80.
void appendUtf8(std::string& text, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// The value is a union whose valid member depends on the property, so it is read only after the
// property is known. Returning 1 accepts the change; 0 would make libvterm refuse it.
int onTermProp(VTermProp property, VTermValue* value, void* user) {
    auto* harness = static_cast<TerminalHarness*>(user);
    if (property == VTERM_PROP_CURSORVISIBLE) harness->noteProperty(property, value->boolean);
    if (property == VTERM_PROP_CURSORSHAPE) harness->noteProperty(property, value->number);
    return 1;
}

int onBell(void* user) {
    static_cast<TerminalHarness*>(user)->noteBell();
    return 1;
}

// libvterm calls this with bytes the terminal sends towards the program: replies to its queries,
// and also the encoded key that keypadEnter asks for.
void onAnswer(const char* bytes, size_t length, void* user) {
    static_cast<TerminalHarness*>(user)->noteAnswer(bytes, length);
}

// Zero-initialised first, so the callbacks not set here stay null and libvterm skips them.
const VTermScreenCallbacks kScreenCallbacks = [] {
    VTermScreenCallbacks callbacks{};
    callbacks.settermprop = onTermProp;
    callbacks.bell = onBell;
    return callbacks;
}();

// The pointer to member lets one loop test bits from all four termios flag fields.
struct ModeFlag {
    tcflag_t termios::*field;
    tcflag_t bit;
    const char* name;
};

// Bits missing from this table are not lost: terminalModeChanges reports them as a hexadecimal
// change of the whole field.
const ModeFlag kModeFlags[] = {
    {&termios::c_lflag, ECHO, "ECHO"},     {&termios::c_lflag, ICANON, "ICANON"},
    {&termios::c_lflag, ISIG, "ISIG"},     {&termios::c_lflag, IEXTEN, "IEXTEN"},
    {&termios::c_lflag, ECHOE, "ECHOE"},   {&termios::c_lflag, ECHOK, "ECHOK"},
    {&termios::c_lflag, ECHONL, "ECHONL"}, {&termios::c_lflag, ECHOCTL, "ECHOCTL"},
    {&termios::c_lflag, ECHOKE, "ECHOKE"}, {&termios::c_lflag, TOSTOP, "TOSTOP"},
    {&termios::c_iflag, ICRNL, "ICRNL"},   {&termios::c_iflag, INLCR, "INLCR"},
    {&termios::c_iflag, IGNCR, "IGNCR"},   {&termios::c_iflag, IXON, "IXON"},
    {&termios::c_iflag, IXOFF, "IXOFF"},   {&termios::c_iflag, BRKINT, "BRKINT"},
    {&termios::c_iflag, INPCK, "INPCK"},   {&termios::c_iflag, ISTRIP, "ISTRIP"},
    {&termios::c_iflag, IUTF8, "IUTF8"},   {&termios::c_oflag, OPOST, "OPOST"},
    {&termios::c_oflag, ONLCR, "ONLCR"},   {&termios::c_cflag, PARENB, "PARENB"},
};

struct ControlChar {
    int index;
    const char* name;
};

const ControlChar kControlChars[] = {
    {VINTR, "VINTR"},   {VQUIT, "VQUIT"}, {VERASE, "VERASE"}, {VKILL, "VKILL"}, {VEOF, "VEOF"},
    {VSTART, "VSTART"}, {VSTOP, "VSTOP"}, {VSUSP, "VSUSP"},   {VMIN, "VMIN"},   {VTIME, "VTIME"},
};

}  // namespace

// ---------------------------------------------------------------------------

std::string trimTrailingBlanks(std::string_view text) {
    // Text that is empty or all blanks gives npos and so an empty string. For "ab" followed by two
    // blanks, end is 1 and two characters are kept.
    auto end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

// ---------------------------------------------------------------------------

TerminalHarness::TerminalHarness(const TerminalStart& start) : rows_(start.rows), columns_(start.columns) {
    ChildStart child;
    child.program = start.program;
    child.body = start.body;
    child.arguments = start.arguments;
    child.workingDirectory = start.workingDirectory;
    child.environment = start.environment;
    child.onTerminal = true;
    child.rows = rows_;
    child.columns = columns_;
    // Tests whether a value is present, not whether it is empty: an empty string still means input
    // from bytes.
    child.input = start.standardInput ? InputFrom::Bytes : InputFrom::Terminal;
    child.inputBytes = start.standardInput.value_or("");
    child.output = start.captureStandardOutput ? OutputTo::Capture : OutputTo::Terminal;
    child.errors = OutputTo::Terminal;
    child.withoutPrivileges = start.withoutPrivileges;

    vterm_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vterm_, 1);
    // libvterm keeps this pointer here and in the screen callbacks, so the harness must stay at
    // the same address for as long as vterm_ lives.
    vterm_output_set_callback(vterm_, onAnswer, this);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
    // Gives the alternate screen a buffer of its own, so a program that switches to it and back
    // finds the main screen's contents again.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);

    const Child started = startChild(child);
    master_ = started.terminal;
    slave_ = started.terminalSlave;
    outputPipe_ = started.output;
    pid_ = started.pid;
    modeAtStart_ = started.modeAtStart;
}

TerminalHarness::~TerminalHarness() {
    // A reaped process id may already belong to another process, so the kill is sent only while no
    // status is stored. The blocking reap then leaves no zombie behind.
    if (pid_ > 0 && !exitStatus_) {
        kill(pid_, SIGKILL);
        reap(true);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (outputPipe_ >= 0) close(outputPipe_);
    if (vterm_ != nullptr) vterm_free(vterm_);
}

void TerminalHarness::noteProperty(int property, int value) {
    if (property == VTERM_PROP_CURSORVISIBLE) cursorVisible_ = value != 0;
    if (property == VTERM_PROP_CURSORSHAPE) {
        // Any shape other than underline or left bar counts as a block.
        cursorShape_ = value == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? CursorShape::Underline
                       : value == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorShape::BarLeft
                                                                  : CursorShape::Block;
    }
}

void TerminalHarness::reap(bool block) {
    // A child can be waited for only once, so later calls keep the stored status.
    if (exitStatus_ || pid_ <= 0) return;
    int status = 0;
    pid_t result;
    do {
        result = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    // Without blocking, waitpid returns 0 while the child still runs, and the status stays unset.
    if (result == pid_) exitStatus_ = exitStatusOf(status);
}

bool TerminalHarness::hasExited() {
    reap(false);
    return exitStatus_.has_value();
}

// Reads everything waiting on the terminal and the output pipe without
// blocking; true when any byte came.
bool TerminalHarness::readAvailable() {
    bool any = false;
    char buffer[4096];
    for (;;) {
        // The master must be non-blocking, or this loop would hang once the terminal is empty.
        // Each chunk is both kept raw and fed to the emulator.
        ssize_t count = read(master_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        any = true;
        terminalBytes_.append(buffer, static_cast<std::size_t>(count));
        vterm_input_write(vterm_, buffer, static_cast<std::size_t>(count));
    }
    while (outputPipe_ >= 0) {
        ssize_t count = read(outputPipe_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count == 0) {  // every writer has gone
            close(outputPipe_);
            // pump polls the pipe only while this is not negative. A closed pipe left in the poll
            // would report a hang-up at once each time and turn the waits into busy loops.
            outputPipe_ = -1;
            break;
        }
        if (count < 0) break;
        any = true;
        capturedOutput_.append(buffer, static_cast<std::size_t>(count));
    }
    if (any) vterm_screen_flush_damage(screen_);
    // Runs even when nothing was read, so replies left over from an earlier full queue are tried
    // again.
    writeAnswers();
    return any;
}

void TerminalHarness::writeAnswers() {
    while (!answers_.empty()) {
        ssize_t count = ::write(master_, answers_.data(), answers_.size());
        if (count <= 0) break;  // the program is not reading; try again at the next pump
        // Only the part the terminal took is removed; the rest keeps its order for the next
        // attempt.
        answers_.erase(0, static_cast<std::size_t>(count));
    }
}

void TerminalHarness::pump(Milliseconds wait) {
    pollfd watched[2] = {{master_, POLLIN, 0}, {outputPipe_, POLLIN, 0}};
    // The pipe comes second in the array, so a count of 1 leaves it out once it is closed.
    int count = outputPipe_ >= 0 ? 2 : 1;
    int result;
    do {
        result = poll(watched, static_cast<nfds_t>(count), static_cast<int>(wait.count()));
    } while (result < 0 && errno == EINTR);
    // Reads after a timeout too, so a pump with no new data still retries queued replies.
    readAvailable();
}

void TerminalHarness::sendKeys(std::string_view bytes) {
    // One deadline covers the whole string, however many partial writes it takes.
    auto deadline = Clock::now() + kPatience;
    while (!bytes.empty()) {
        ssize_t count = ::write(master_, bytes.data(), bytes.size());
        if (count > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(count));
            continue;
        }
        if (count < 0 && errno != EAGAIN && errno != EINTR) {
            ADD_FAILURE() << "cannot type keys: " << std::strerror(errno);
            return;
        }
        // The terminal's input queue is full: keep reading output while the
        // program catches up.
        if (Clock::now() > deadline || hasExited()) {
            ADD_FAILURE() << "the program does not read its keys\n" << screenDump();
            return;
        }
        // Reading here matters: a program blocked on writing its output cannot get round to
        // reading its keys.
        pump(kPollSlice);
    }
}

std::string TerminalHarness::keypadEnter() {
    // Brings the emulator up to date first, since the bytes for this key depend on the keypad mode
    // the program has set.
    readAvailable();
    const std::size_t before = answers_.size();
    vterm_keyboard_key(vterm_, VTERM_KEY_KP_ENTER, VTERM_MOD_NONE);
    // The key's bytes land in answers_ behind any replies still unsent. They are copied from there
    // and cut off again, so the caller gets them and nothing is typed yet.
    std::string bytes = answers_.substr(before);
    answers_.resize(before);
    return bytes;
}

void TerminalHarness::resize(int rows, int columns) {
    // Output already waiting was drawn for the old size, so it is parsed before the emulator
    // changes.
    readAvailable();
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vterm_, rows, columns);
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (ioctl(master_, TIOCSWINSZ, &size) != 0) throwSystemError("TIOCSWINSZ");
    // The kernel signals only the terminal's foreground process group, and only when the size
    // really changes. This direct signal reaches the child in either case, so it may get two.
    if (pid_ > 0 && !hasExited()) kill(pid_, SIGWINCH);
}

bool TerminalHarness::waitUntil(const std::function<bool()>& condition, std::string_view description,
                                Milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    readAvailable();
    for (;;) {
        // Tested before the deadline, so a condition that already holds succeeds even with a zero
        // timeout.
        if (condition()) return true;
        if (hasExited()) {
            // Nothing can change any more once the last output is read.
            if (!readAvailable()) break;
            // The last output may have satisfied the condition, so it is tested again before
            // giving up.
            continue;
        }
        auto now = Clock::now();
        if (now >= deadline) break;
        auto left = std::chrono::duration_cast<Milliseconds>(deadline - now);
        // Waits in short slices, since an exit alone need not wake the poll, and never past the
        // deadline.
        pump(std::min(left, kPollSlice));
    }
    if (condition()) return true;
    ADD_FAILURE() << "Gave up waiting for " << description
                  << (exitStatus_ ? " (the program ended with status " + std::to_string(*exitStatus_) + ")"
                                  : std::string(" (timed out)"))
                  << "\n"
                  << screenDump() << (capturedOutput_.empty() ? "" : "captured output:\n" + capturedOutput_ + "\n");
    return false;
}

bool TerminalHarness::waitForText(std::string_view text, Milliseconds timeout) {
    return waitUntil([&] { return screenContains(text); }, "the text \"" + std::string(text) + "\"", timeout);
}

bool TerminalHarness::waitForRow(int row, std::string_view text, Milliseconds timeout) {
    // rowText trims the row, so a wanted text with trailing blanks could not match untrimmed.
    std::string wanted = trimTrailingBlanks(text);
    return waitUntil([&] { return rowText(row) == wanted; },
                     "row " + std::to_string(row) + " to read \"" + wanted + "\"", timeout);
}

bool TerminalHarness::waitForOutput(std::string_view text, Milliseconds timeout) {
    // Searches all output captured so far, so text that arrived before this call also counts.
    return waitUntil([&] { return capturedOutput_.find(text) != std::string::npos; },
                     "standard output to contain \"" + std::string(text) + "\"", timeout);
}

bool TerminalHarness::waitForBells(int count, Milliseconds timeout) {
    // More bells than asked for also pass.
    return waitUntil([&] { return bells_ >= count; }, std::to_string(count) + " bell(s)", timeout);
}

int TerminalHarness::waitForExit(Milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (!hasExited() && Clock::now() < deadline) pump(kPollSlice);
    if (!exitStatus_) {
        // Picks up the latest output so that the dump shows the screen as it was before the kill.
        readAvailable();
        ADD_FAILURE() << "The program did not end in time; killing it\n" << screenDump();
        kill(pid_, SIGKILL);
        reap(true);
        readAvailable();
        // exitStatus_ now holds the status of the killed process, but the caller is told of the
        // timeout instead.
        return kTimedOut;
    }
    // What the program wrote just before its exit can still be read, so this goes on until a pass
    // brings nothing.
    while (readAvailable()) {}
    return *exitStatus_;
}

int TerminalHarness::pressKeyUntilExit(std::string_view key, Milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (!hasExited() && Clock::now() < deadline) {
        sendKeys(key);
        // Presses again every 200 ms in case the program discarded the last key. A timeout of 1000
        // ms allows about five presses.
        auto nextPress = Clock::now() + Milliseconds{200};
        while (!hasExited() && Clock::now() < nextPress) pump(kPollSlice);
    }
    // The time is already spent, so this only collects the last output and status, or kills the
    // program and fails the test.
    return waitForExit(Milliseconds{0});
}

bool TerminalHarness::staysRunningFor(Milliseconds period) {
    auto end = Clock::now() + period;
    while (!hasExited() && Clock::now() < end) pump(kPollSlice);
    readAvailable();
    return !hasExited();
}

std::string TerminalHarness::rowText(int row, bool trim) const {
    std::string text;
    // Rows outside 1 to rows_ give an empty string, not an error.
    if (row < 1 || row > rows_) return text;
    for (int column = 0; column < columns_; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
        // Zero marks a cell with nothing drawn in it; it becomes a blank so that later text keeps
        // its column.
        if (cell.chars[0] == 0) {
            text += ' ';
        } else if (cell.chars[0] != static_cast<std::uint32_t>(-1)) {
            // A cell can hold a base character followed by combining marks, so all its code points
            // are appended.
            for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) appendUtf8(text, cell.chars[i]);
        }
        // Skips the cells covered by a wide character: at column 4 with width 2 this adds 1 and
        // the loop adds 1 more, so column 6 comes next. Such a row has fewer characters than
        // columns.
        if (cell.width > 1) column += cell.width - 1;
    }
    return trim ? trimTrailingBlanks(text) : text;
}

std::vector<std::string> TerminalHarness::screenRows(bool trim) const {
    std::vector<std::string> result;
    for (int row = 1; row <= rows_; ++row) result.push_back(rowText(row, trim));
    return result;
}

bool TerminalHarness::screenContains(std::string_view text) const {
    // Rows are searched untrimmed, so text ending in blanks can match, and one at a time, so text
    // that wraps onto the next row is not found.
    for (int row = 1; row <= rows_; ++row)
        if (rowText(row, false).find(text) != std::string::npos) return true;
    return false;
}

ScreenPosition TerminalHarness::cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return {position.row + 1, position.col + 1};
}

std::string TerminalHarness::screenDump() const {
    std::ostringstream dump;
    auto at = cursor();
    const char* shape = cursorShape_ == CursorShape::Underline ? "underline"
                        : cursorShape_ == CursorShape::BarLeft ? "bar"
                                                               : "block";
    dump << "screen " << columns_ << "x" << rows_ << ", cursor at row " << at.row << " column " << at.column << " ("
         << (cursorVisible_ ? "visible" : "hidden") << ", " << shape << "), " << bells_ << " bell(s)\n";
    // Four blanks match the three-character row number and the space before each row's bar.
    std::string rule = "    +" + std::string(static_cast<std::size_t>(columns_), '-') + "+\n";
    dump << rule;
    for (int row = 1; row <= rows_; ++row) {
        std::string number = std::to_string(row);
        // Pads the number to three characters, so 7 gets two blanks. The min keeps the unsigned
        // subtraction from wrapping for longer numbers.
        dump << std::string(3 - std::min<std::size_t>(3, number.size()), ' ') << number << " |" << rowText(row, false)
             << "|\n";
    }
    dump << rule;
    return dump.str();
}

std::string TerminalHarness::terminalModeChanges() const {
    struct termios now {};
    // Reads the current mode through the slave side, which the harness holds open itself, so this
    // also works after the program has ended.
    if (tcgetattr(slave_, &now) != 0) return std::string("cannot read the terminal mode: ") + std::strerror(errno);
    std::string changes;
    // Joins the changes with commas, as in "ECHO cleared, ICANON cleared".
    auto note = [&](const std::string& change) { changes += (changes.empty() ? "" : ", ") + change; };
    for (const auto& flag : kModeFlags) {
        bool before = (modeAtStart_.*flag.field & flag.bit) != 0;
        bool after = (now.*flag.field & flag.bit) != 0;
        if (before != after) note(std::string(flag.name) + (after ? " set" : " cleared"));
    }
    auto otherBits = [&](tcflag_t termios::*field, const char* name) {
        // Collects the named bits of this field and masks them out, so a change already reported
        // by name is not repeated in hexadecimal.
        tcflag_t mask = 0;
        for (const auto& flag : kModeFlags)
            if (flag.field == field) mask |= flag.bit;
        tcflag_t before = modeAtStart_.*field & ~mask;
        tcflag_t after = now.*field & ~mask;
        if (before != after) {
            std::ostringstream text;
            text << name << " " << std::hex << before << " -> " << after;
            note(text.str());
        }
    };
    otherBits(&termios::c_iflag, "c_iflag");
    otherBits(&termios::c_oflag, "c_oflag");
    otherBits(&termios::c_cflag, "c_cflag");
    otherBits(&termios::c_lflag, "c_lflag");
    // Control characters are shown as decimal codes: an interrupt key changed from Ctrl-C to 0
    // reads "VINTR 3 -> 0".
    for (const auto& control : kControlChars)
        if (modeAtStart_.c_cc[control.index] != now.c_cc[control.index])
            note(std::string(control.name) + " " + std::to_string(modeAtStart_.c_cc[control.index]) + " -> " +
                 std::to_string(now.c_cc[control.index]));
    // Empty when no flag bit and none of the listed control characters differ from the start.
    return changes;
}
