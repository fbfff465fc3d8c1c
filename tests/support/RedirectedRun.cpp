#include "support/RedirectedRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string_view>

using Clock = std::chrono::steady_clock;

namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

RedirectedResult runWithOutputOnTerminal(const RedirectedRun& run) {
    TerminalStart start;
    start.program = run.program;
    start.arguments = run.arguments;
    start.workingDirectory = run.workingDirectory;
    start.environment = run.environment;
    start.rows = run.rows;
    start.columns = run.columns;
    start.standardInput = run.inputFile.empty() ? run.input : fileBytes(run.inputFile);
    TerminalHarness terminal(start);
    RedirectedResult result;
    result.exitStatus = terminal.waitForExit(run.timeout);
    result.screen = terminal.screenRows();
    return result;
}

// Reads what the pipe holds; false once every writer has gone.
bool drain(int descriptor, std::string& into) {
    char buffer[4096];
    for (;;) {
        ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count > 0) {
            into.append(buffer, static_cast<std::size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        return count < 0;  // EAGAIN: still open
    }
}

}  // namespace

RedirectedResult runRedirected(const RedirectedRun& run) {
    if (run.outputOnTerminal) return runWithOutputOnTerminal(run);

    int input = -1;
    int inputWriteEnd = -1;
    if (run.inputThroughPipe) {
        // A program that stops reading early must not take the test process down with it.
        signal(SIGPIPE, SIG_IGN);
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        input = ends[0];
        inputWriteEnd = ends[1];
    } else if (!run.inputFile.empty()) {
        input = open(run.inputFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (input < 0) throw std::runtime_error("cannot open " + run.inputFile);
    } else {
        char name[] = "/tmp/vdinXXXXXX";
        input = mkstemp(name);
        if (input < 0) throw std::runtime_error("mkstemp failed");
        unlink(name);
        if (write(input, run.input.data(), run.input.size()) != static_cast<ssize_t>(run.input.size()))
            throw std::runtime_error("cannot write the standard input");
        lseek(input, 0, SEEK_SET);
    }
    int output[2], errors[2];
    if (pipe2(output, O_CLOEXEC) != 0 || pipe2(errors, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

    std::vector<std::string> argumentTexts{run.program};
    argumentTexts.insert(argumentTexts.end(), run.arguments.begin(), run.arguments.end());
    std::vector<std::string> environmentTexts = testEnvironment(run.environment);
    std::vector<char*> argv, envp;
    for (auto& text : argumentTexts) argv.push_back(text.data());
    argv.push_back(nullptr);
    for (auto& text : environmentTexts) envp.push_back(text.data());
    envp.push_back(nullptr);
    const char* folder = run.workingDirectory.empty() ? nullptr : run.workingDirectory.c_str();

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        setsid();
        dup2(input, STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        dup2(errors[1], STDERR_FILENO);
        closeInheritedDescriptors();
        if (folder != nullptr && chdir(folder) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(input);
    close(output[1]);
    close(errors[1]);
    fcntl(output[0], F_SETFL, O_NONBLOCK);
    fcntl(errors[0], F_SETFL, O_NONBLOCK);
    std::string_view unwritten;
    if (inputWriteEnd >= 0) {
        fcntl(inputWriteEnd, F_SETFL, O_NONBLOCK);
        unwritten = run.input;
    }

    RedirectedResult result;
    bool outputOpen = true, errorsOpen = true;
    std::optional<int> status;
    auto deadline = Clock::now() + run.timeout;
    while ((outputOpen || errorsOpen || !status) && Clock::now() < deadline) {
        if (inputWriteEnd >= 0 && !unwritten.empty()) {
            ssize_t count = write(inputWriteEnd, unwritten.data(), unwritten.size());
            if (count > 0)
                unwritten.remove_prefix(static_cast<std::size_t>(count));
            else if (count < 0 && errno != EAGAIN && errno != EINTR)
                unwritten = {};  // the reader has gone
        }
        if (inputWriteEnd >= 0 && unwritten.empty()) {
            close(inputWriteEnd);  // the end of the input
            inputWriteEnd = -1;
        }
        pollfd watched[3] = {{outputOpen ? output[0] : -1, POLLIN, 0},
                             {errorsOpen ? errors[0] : -1, POLLIN, 0},
                             {inputWriteEnd, POLLOUT, 0}};
        poll(watched, 3, 20);
        if (outputOpen) outputOpen = drain(output[0], result.output);
        if (errorsOpen) errorsOpen = drain(errors[0], result.errorOutput);
        int waitStatus = 0;
        if (!status && waitpid(pid, &waitStatus, WNOHANG) == pid)
            status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
    }
    if (!status) {
        ADD_FAILURE() << "The program did not end in time; killing it\nstandard output so far:\n" << result.output;
        kill(pid, SIGKILL);
        int waitStatus = 0;
        waitpid(pid, &waitStatus, 0);
    }
    drain(output[0], result.output);
    drain(errors[0], result.errorOutput);
    close(output[0]);
    close(errors[0]);
    if (inputWriteEnd >= 0) close(inputWriteEnd);
    result.exitStatus = status.value_or(kTimedOut);
    return result;
}
