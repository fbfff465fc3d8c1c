/*
 * Runs one program to its end and returns its exit status with what it wrote. A run with output on
 * a terminal goes through TerminalHarness and comes back as screen rows. Any other run goes
 * through startChild and a single loop that feeds standard input, drains both output pipes and
 * checks for the exit, so that neither side waits for good on a full pipe. A child still running
 * at the deadline is killed and the test fails.
 */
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
    // With neither a file nor bytes given, this still passes an empty string rather than no value,
    // so the harness does not take standard input from the terminal.
    start.standardInput = run.inputFile.empty() ? run.input : fileBytes(run.inputFile);
    TerminalHarness terminal(start);
    RedirectedResult result;
    result.exitStatus = terminal.waitForExit(run.timeout);
    result.screen = terminal.screenRows();
    return result;
}

// Reads what the pipe holds; false once every writer has gone.
bool drain(int descriptor, std::string& into) {
    // The descriptor must be non-blocking: the loop stops only when read has nothing more to give,
    // and a blocking read would hold up the caller's deadline.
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

    ChildStart start;
    start.program = run.program;
    start.arguments = run.arguments;
    start.body = run.body;
    start.workingDirectory = run.workingDirectory;
    start.environment = run.environment;
    // The pipe wins when both it and a file are asked for.
    start.input = run.inputThroughPipe ? InputFrom::Pipe : !run.inputFile.empty() ? InputFrom::File : InputFrom::Bytes;
    start.inputBytes = run.input;
    start.inputFile = run.inputFile;
    const Child child = startChild(start);
    const pid_t pid = child.pid;
    const int output = child.output;
    const int errors = child.errors;
    int inputWriteEnd = child.inputPipe;
    std::string_view unwritten;
    if (inputWriteEnd >= 0) unwritten = run.input;

    RedirectedResult result;
    bool outputOpen = true, errorsOpen = true;
    std::optional<int> status;
    auto deadline = Clock::now() + run.timeout;
    // An exit alone is not enough, since output may still sit in the pipes. If a descendant keeps
    // a pipe open after the exit, the loop runs to the deadline but keeps the status.
    while ((outputOpen || errorsOpen || !status) && Clock::now() < deadline) {
        if (inputWriteEnd >= 0 && !unwritten.empty()) {
            // A write may take only part: if 65536 of 100000 bytes fit, the other 34464 wait for
            // the next pass.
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
        // poll skips negative descriptors, so closed streams drop out. The 20 ms limit lets
        // waitpid run again even when no data comes.
        pollfd watched[3] = {
            {outputOpen ? output : -1, POLLIN, 0}, {errorsOpen ? errors : -1, POLLIN, 0}, {inputWriteEnd, POLLOUT, 0}};
        poll(watched, 3, 20);
        if (outputOpen) outputOpen = drain(output, result.output);
        if (errorsOpen) errorsOpen = drain(errors, result.errorOutput);
        int waitStatus = 0;
        if (!status && waitpid(pid, &waitStatus, WNOHANG) == pid) status = exitStatusOf(waitStatus);
    }
    if (!status) {
        ADD_FAILURE() << "The program did not end in time; killing it\nstandard output so far:\n" << result.output;
        kill(pid, SIGKILL);
        int waitStatus = 0;
        waitpid(pid, &waitStatus, 0);
    }
    drain(output, result.output);
    drain(errors, result.errorOutput);
    close(output);
    close(errors);
    if (inputWriteEnd >= 0) close(inputWriteEnd);
    result.exitStatus = status.value_or(kTimedOut);
    return result;
}
