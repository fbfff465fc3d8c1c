/*
 * Looks up the program file, proves that it can be read, and then puts it in place of the running
 * process. The lookup comes first, so that failures 53, 67 and 75 still leave through fail before
 * the console is flushed or the terminal restored. Once execve has been tried there is no way
 * back: an error is written straight to standard output and the process ends.
 */
#include "classic/run/Restart.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>
#include <cerrno>

#include "core/RunError.h"

extern char** environ;

namespace vardelm {

namespace {

// The entry of the current folder whose name equals `wanted` ignoring case;
// an exact match is preferred.
std::string matchingEntry(const std::string& wanted) {
    DIR* folder = opendir(".");
    if (folder == nullptr) return {};
    std::string found;
    while (const dirent* entry = readdir(folder)) {
        if (strcasecmp(entry->d_name, wanted.c_str()) != 0) continue;
        // The first match stands until an exact one replaces it, and a later inexact match cannot
        // displace that.
        if (wanted == entry->d_name || found.empty()) found = entry->d_name;
    }
    closedir(folder);
    return found;
}

void checkReadable(const std::string& name) {
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == EACCES || errno == EPERM) fail(75);
        if (errno == EMFILE || errno == ENFILE) fail(67);
        fail(53);
    }
    // Its first 28 bytes tell the loader what it needs; here they only prove
    // that the file can be read at all.
    unsigned char header[28];
    const ssize_t got = ::read(descriptor, header, sizeof header);
    // Saved at once, because close may change errno.
    const int readError = errno;
    ::close(descriptor);
    // A folder opens read-only without error and fails only here, with EISDIR; an empty file reads
    // 0 bytes and passes.
    if (got < 0) fail(readError == EISDIR ? 75 : 53);
}

void writeRunTimeError(const char* code, const char* description) {
    std::string text = "\r\nrun-time error ";
    text += code;
    text += "\r\n";
    text += description;
    text += "\r\n";
    writeBytes(STDOUT_FILENO, text);
}

}  // namespace

std::string findProgramFile(const std::string& programName) {
    const std::string wanted = programName + ".EXE";
    std::string name = matchingEntry(wanted);
    if (name.empty()) fail(53);
    checkReadable(name);
    return name;
}

void restartRun(ConsoleDialog& console, const std::string& programName, char** arguments) {
    const std::string path = "./" + findProgramFile(programName);
    // The new program reads on from the same redirected input, so a line feed left over from the
    // last carriage return would reach it first.
    if (!console.host->inputIsConsole && console.redirected.afterCarriageReturn) dropLineFeedAhead();
    flushConsole(console);
    // Terminal settings outlive the process image, so they must be put back before execve.
    restoreTerminal();
    char* fallback[] = {const_cast<char*>(path.c_str()), nullptr};
    execve(path.c_str(), arguments != nullptr && arguments[0] != nullptr ? arguments : fallback, environ);
    switch (errno) {
        case ENOEXEC:
        case EACCES:
        case EPERM:
        case EINVAL:
        case ELIBBAD:
        case EISDIR: writeRunTimeError("R6006", "- bad format on exec"); break;
        case E2BIG: writeRunTimeError("R6007", "- bad environment on exec"); break;
        default: writeRunTimeError("R6005", "- not enough memory on exec"); break;
    }
    _exit(255);
}

}  // namespace vardelm
