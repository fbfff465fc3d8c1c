/*
 * Sets up a child's descriptors, arguments and environment in the parent, forks, and wires them to
 * the standard streams in the child before it runs a function or execs a program. Setup errors
 * before the fork throw; after it the child can only report through its exit status, 126 for
 * failed preparation and 127 for a failed exec. The parent then closes the ends that belong to the
 * child and returns its own in Child, whose owner must close them and wait for the process.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace {

[[noreturn]] void throwSystemError(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

void setNonBlocking(const int descriptor) {
    ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
}

// A file holding the bytes, read from its start, already unlinked.
int fileOfBytes(const std::string& bytes) {
    char name[] = "/tmp/vdinXXXXXX";
    const int descriptor = ::mkstemp(name);
    if (descriptor < 0) throwSystemError("mkstemp");
    ::unlink(name);
    // A file takes all the bytes with no reader present, where a pipe would block once full. The
    // write leaves the offset at the end, hence the seek back to 0.
    if (::write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throwSystemError("writing the standard input");
    ::lseek(descriptor, 0, SEEK_SET);
    return descriptor;
}

// Resetting to -1 makes a second call harmless.
void closeIfOpen(int& descriptor) {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
}

}  // namespace

// Exit code 3 gives 3, SIGKILL (9) gives 137, and a status that is neither an exit nor a death by
// signal gives -1.
int exitStatusOf(const int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

std::vector<std::string> testEnvironment(const EnvironmentAdditions& additions) {
    EnvironmentAdditions settings{{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}};
    for (const auto& addition : additions) {  // an addition replaces a setting of the same name
        // Of two additions with the same name the later one wins.
        std::erase_if(settings, [&](const auto& setting) { return setting.first == addition.first; });
        settings.push_back(addition);
    }
    auto replaced = [&](std::string_view entry) {
        auto name = entry.substr(0, entry.find('='));
        // These are dropped only from the inherited environment; an addition named LINES still
        // reaches the child, because settings are appended afterwards.
        if (name == "LC_ALL" || name == "LINES" || name == "COLUMNS") return true;
        for (const auto& [key, value] : settings)
            if (name == key) return true;
        return false;
    };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (!replaced(*entry)) environment.emplace_back(*entry);
    for (const auto& [key, value] : settings) environment.push_back(key + "=" + value);
    return environment;
}

Child startChild(const ChildStart& start) {
    Child child;
    if (start.onTerminal) {
        struct winsize size {};
        size.ws_row = static_cast<unsigned short>(start.rows);
        size.ws_col = static_cast<unsigned short>(start.columns);
        if (::openpty(&child.terminal, &child.terminalSlave, nullptr, nullptr, &size) != 0) throwSystemError("openpty");
        // Close-on-exec keeps the master out of an exec'd program.
        setNonBlocking(child.terminal);
        ::fcntl(child.terminalSlave, F_SETFD, FD_CLOEXEC);
        ::tcgetattr(child.terminalSlave, &child.modeAtStart);
    }

    int input = -1;
    if (start.input == InputFrom::Bytes) {
        input = fileOfBytes(start.inputBytes);
    } else if (start.input == InputFrom::File) {
        input = ::open(start.inputFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (input < 0) throwSystemError("cannot open " + start.inputFile);
    } else if (start.input == InputFrom::Pipe) {
        // A child that stops reading early must not take the test process down with it.
        ::signal(SIGPIPE, SIG_IGN);
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) throwSystemError("pipe");
        input = ends[0];
        child.inputPipe = ends[1];
        setNonBlocking(child.inputPipe);
    }
    int outputEnd = -1;
    int errorsEnd = -1;
    // Only the test's end is non-blocking; the child writes to an ordinary blocking pipe.
    auto capture = [](int& readEnd, int& writeEnd) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) throwSystemError("pipe");
        readEnd = ends[0];
        writeEnd = ends[1];
        setNonBlocking(readEnd);
    };
    if (start.output == OutputTo::Capture) capture(child.output, outputEnd);
    if (start.errors == OutputTo::Capture) capture(child.errors, errorsEnd);

    // Everything the child needs is prepared before the fork.
    std::vector<std::string> argumentTexts{start.program};
    argumentTexts.insert(argumentTexts.end(), start.arguments.begin(), start.arguments.end());
    std::vector<std::string> environmentTexts = testEnvironment(start.environment);
    // These arrays point into the strings above, so neither text vector may change from here until
    // exec.
    std::vector<char*> argv, envp;
    for (auto& text : argumentTexts) argv.push_back(text.data());
    argv.push_back(nullptr);
    for (auto& text : environmentTexts) envp.push_back(text.data());
    envp.push_back(nullptr);
    const char* folder = start.workingDirectory.empty() ? nullptr : start.workingDirectory.c_str();

    child.pid = ::fork();
    if (child.pid < 0) throwSystemError("fork");
    if (child.pid == 0) {
        // Blocked and ignored signals survive exec, so both are reset lest the program inherit the
        // test's settings.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        if (start.onTerminal && start.controllingTerminal) {
            // login_tty starts a new session, makes the slave its controlling terminal and puts it
            // on descriptors 0 to 2.
            if (::login_tty(child.terminalSlave) != 0) ::_exit(126);
        } else {
            ::setsid();
            if (start.onTerminal)
                for (const int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
                    ::dup2(child.terminalSlave, standard);
            else if (input < 0)
                ::close(STDIN_FILENO);
        }
        // Comes after the terminal setup so that a redirected stream replaces the terminal on that
        // descriptor alone.
        if (input >= 0) ::dup2(input, STDIN_FILENO);
        if (outputEnd >= 0) ::dup2(outputEnd, STDOUT_FILENO);
        if (errorsEnd >= 0) ::dup2(errorsEnd, STDERR_FILENO);
        // A body is the test's own code and may use the test's descriptors;
        // a program gets none of them.
        if (!start.body) ::close_range(3, ~0U, 0);
        if (start.withoutPrivileges && ::geteuid() == 0) {
            constexpr uid_t kNobody = 65534;
            // The user id goes last: once it is given up, the process may no longer change its
            // groups.
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(126);
        }
        // Runs after the privileges are dropped, so the folder must be open to the reduced user.
        if (folder != nullptr && ::chdir(folder) != 0) ::_exit(126);
        // _exit skips the exit handlers and stdio buffers copied from the test process, which
        // would otherwise run or be flushed twice.
        if (start.body) ::_exit(start.body());
        ::execve(argv[0], argv.data(), envp.data());
        const char message[] = "exec failed\r\n";
        [[maybe_unused]] auto ignored = ::write(STDERR_FILENO, message, sizeof message - 1);
        ::_exit(127);
    }
    // While the parent held a write end of an output pipe, reading it would never reach end of
    // file, even after the child exits.
    closeIfOpen(input);
    closeIfOpen(outputEnd);
    closeIfOpen(errorsEnd);
    return child;
}
