// The file-name rules on arbitrary typed names and current folders: only the
// failures of the rules (52, 64, 68, 76) arise; a full name stays within 129
// characters, holds capitals and no refused character, and every level is in
// its 8 + 3 form; writing a full name out and forming it again gives the same
// levels. Then the whole open, mapping onto the host's folders included, on
// the same name: the host's open is replaced so that nothing is created or
// opened, while the folders of a small scratch tree (names that differ only
// in case, names outside ASCII) are looked up for real.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/RunError.h"
#include "host/FileNames.h"
#include "host/HostCalls.h"
#include "host/HostFiles.h"

using namespace vardelm;

namespace {

bool isRefused(unsigned char c) {
    return c < 0x20 || std::string_view("\"+,:;<=>[]|*?\\/").find(static_cast<char>(c)) != std::string_view::npos;
}

void checkLevel(const std::string& level, const std::string& spelling, const std::string& context) {
    std::string capitals = spelling;
    for (char& c : capitals)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    check(level == capitals, "a level is not its spelling in capitals", context);
    if (level.empty()) return;
    check(level != "." && level != "..", "a level \".\" or \"..\" survived", context);
    for (const char c : level) {
        const auto b = static_cast<unsigned char>(c);
        check(!isRefused(b) && !(b >= 'a' && b <= 'z'), "a level holds a refused character or small letter", context);
    }
    const std::size_t dot = level.find('.');
    const std::size_t nameLength = dot == std::string::npos ? level.size() : dot;
    check(nameLength >= 1 && nameLength <= 8, "a level's name is not 1 to 8 characters", context);
    if (dot != std::string::npos) {
        const std::size_t extension = level.size() - dot - 1;
        check(extension >= 1 && extension <= 3, "a level's extension is not 1 to 3 characters", context);
        check(level.find('.', dot + 1) == std::string::npos, "a level has two dots", context);
    }
}

int failureOf(const auto& action) {
    try {
        action();
    } catch (const RunError& error) {
        return error.number;
    }
    return 0;
}

int refusal = ENOENT;
std::string lastPath;

int refusingOpen(const char* path, int, mode_t) {
    lastPath = path;
    errno = refusal;
    return -1;
}

constexpr int kRefusals[] = {ENOENT, ENOTDIR, EACCES, EISDIR, EROFS, EMFILE, ENOSPC, EIO, ENOMEDIUM, EINVAL};

std::string scratch;

void makeScratchTree() {
    char pattern[] = "/tmp/vfXXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    scratch = pattern;
    namespace fs = std::filesystem;
    for (const char* name : {"DATA", "data", "Data.TXT", "sub", "SUB/INNER", "sub/x.dat", "\xC3\xA9t\xC3\xA9",
                             "\xE2\x96\x91", "bad\xFF", "A B", "long.name.txt"}) {
        std::error_code ignored;
        const fs::path path = fs::path(scratch) / name;
        if (std::string_view(name).find('.') != std::string_view::npos || std::string_view(name) == "A B") {
            fs::create_directories(path.parent_path(), ignored);
            ::close(::open(path.c_str(), O_WRONLY | O_CREAT, 0644));
        } else {
            fs::create_directories(path, ignored);
        }
    }
    if (::chdir(scratch.c_str()) != 0) return;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    });
}

// libFuzzer opens the inputs, folders and artifact paths named on its
// command line after this target has moved into its scratch folder: names
// relative to the folder it was started from are made absolute first, so
// that a replay works from any folder.
void makeArgumentsAbsolute(const int count, char** arguments) {
    static std::vector<std::string> absolute;
    absolute.reserve(static_cast<std::size_t>(count));
    for (int k = 1; k < count; ++k) {
        std::string argument = arguments[k];
        std::size_t start = 0;
        if (argument.starts_with("-")) {
            const std::size_t equals = argument.find('=');
            const std::string flag = argument.substr(0, equals);
            if (equals == std::string::npos ||
                (flag != "-artifact_prefix" && flag != "-exact_artifact_path" && flag != "-dict"))
                continue;
            start = equals + 1;
        }
        if (start >= argument.size() || argument[start] == '/') continue;
        const std::string path = argument.substr(start);
        const bool folder = path.ends_with("/");
        std::string made = std::filesystem::absolute(path).lexically_normal().string();
        if (folder && !made.ends_with("/")) made += '/';
        absolute.push_back(argument.substr(0, start) + made);
        arguments[k] = absolute.back().data();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* count, char*** arguments) {
    makeArgumentsAbsolute(*count, *arguments);
    makeScratchTree();
    hostCalls().open = refusingOpen;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBytes input{data, size};
    const std::uint8_t control = input.byte();
    const std::string folder(input.take(input.byte() % 64));
    const std::string typed(input.rest());
    const std::optional<std::string_view> current =
        control & 1 ? std::nullopt : std::optional<std::string_view>(folder);

    FullName name;
    const int failure = failureOf([&] { name = formFullName(typed, current); });
    const std::string context = printable(typed) + " in " + (current ? printable(folder) : "(unknown)");
    if (failure != 0) {
        checkThat(failure == 52 || failure == 64 || failure == 68 || failure == 76, "an unexpected failure",
                  [&] { return std::to_string(failure) + " for " + context; });
        check((failure == 52) == typed.empty(), "52 is not exactly the empty name", context);
    } else {
        check(!name.levels.empty() && name.levels.size() == name.spellings.size(), "levels and spellings differ",
              context);
        const std::string full = fullNameText(name);
        // The levels of the current folder are the host's and not counted.
        std::size_t typedLength = full.size();
        for (std::size_t i = 0; i < name.hostLevels; ++i) typedLength -= 1 + name.levels[i].size();
        check(typedLength <= kFullNameLimit, "a full name longer than 129 characters", full);
        // Levels of the current folder are the host's and keep its spelling;
        // every level typed obeys the rules, and the last one is always typed.
        const std::string_view path =
            typed.size() >= 2 && typed[1] == ':' ? std::string_view(typed).substr(2) : std::string_view(typed);
        const bool fromTop = !path.empty() && (path[0] == '\\' || path[0] == '/');
        for (std::size_t i = 0; i < name.levels.size(); ++i) {
            if (fromTop || i + 1 == name.levels.size())
                checkLevel(name.levels[i], name.spellings[i], context + " -> " + full);
        }
        if (fromTop) {
            // A full name read as a typed name names the same levels.
            FullName again;
            const int second = failureOf([&] { again = formFullName(full, std::nullopt); });
            checkThat(second == 0 && again.levels == name.levels && again.drive == name.drive,
                      "a full name does not form itself again", [&] { return context + " -> " + full; });
        }
    }

    // The whole open: the same failures as the rules, or a refusal of the host.
    refusal = kRefusals[(control >> 1) % std::size(kRefusals)];
    const FileMode mode = control & 0x80 ? FileMode::Appending : FileMode::Reading;
    const int opened = failureOf([&] {
        OpenedFile file = mode == FileMode::Reading ? openForReading(typed) : openForAppending(typed);
        closeFile(file);
    });
    static constexpr int kOpenFailures[] = {52, 53, 54, 57, 64, 67, 68, 70, 71, 72, 75, 76};
    checkThat(std::find(std::begin(kOpenFailures), std::end(kOpenFailures), opened) != std::end(kOpenFailures),
              "the open ended in an unexpected way",
              [&] { return std::to_string(opened) + " for " + printable(typed); });
    return 0;
}
