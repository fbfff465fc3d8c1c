/*
 * Recognises device words and turns other typed names into a FullName, whose levels and spellings
 * grow and shrink in step. formFullName takes off the drive, puts the current folder's levels
 * first when no separator leads, then walks the typed parts from left to right. Refused characters
 * are looked for before a part is read as ".", ".." or a level for formLevel, and the length is
 * checked after each part. A breach leaves through fail, so no half-formed name is returned.
 * deviceNamed has to be asked first, as formFullName knows no device words.
 */
#include "host/FileNames.h"

#include <array>
#include <utility>

#include "core/RunError.h"

namespace vardelm {

namespace {

char capital(const char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string capitals(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = capital(c);
    return result;
}

bool isSeparator(const char c) { return c == '\\' || c == '/'; }

bool isRefused(const char c) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) return true;
    constexpr std::string_view kRefused = "\"+,:;<=>[]|*?";
    return kRefused.find(c) != std::string_view::npos;
}

constexpr std::array<std::pair<std::string_view, Device>, 9> kDevices{{
    {"KYBD", Device::Keyboard},
    {"SCRN", Device::Screen},
    {"CONS", Device::Console},
    {"COM1", Device::SerialPort1},
    {"COM2", Device::SerialPort2},
    {"LPT1", Device::Printer1},
    {"LPT2", Device::Printer2},
    {"LPT3", Device::Printer3},
    {"PIPE", Device::Pipe},
}};

struct Level {
    std::string text;
    std::string spelling;
};

// One level in its 8 + 3 form: a ninth character of the name starts the
// extension as if a "." stood before it, characters beyond the third of the
// extension are dropped, and a second "." is refused. A "." with nothing
// after it adds nothing: "FOO." is the file FOO.
Level formLevel(std::string_view part) {
    // "longfilename" becomes "longfile.nam", but "longfilename.txt" fails with 64: its ninth
    // character has already started the extension when the "." comes.
    Level level;
    std::size_t nameLength = 0;
    std::size_t extensionLength = 0;
    bool inExtension = false;
    for (const char c : part) {
        if (c == '.') {
            if (inExtension) fail(64);
            inExtension = true;
            level.spelling += '.';
            continue;
        }
        if (!inExtension && nameLength == 8) {
            inExtension = true;
            level.spelling += '.';
        }
        if (inExtension) {
            if (extensionLength == 3) continue;
            ++extensionLength;
        } else {
            ++nameLength;
        }
        level.spelling += c;
    }
    if (inExtension && extensionLength == 0) level.spelling.pop_back();
    level.text = capitals(level.spelling);
    return level;
}

// "C:" and a "\" before every level below the host's current folder, plus the
// separator that the user typed after the last level formed so far.
std::size_t lengthSoFar(const FullName& name, const bool separatorFollows) {
    std::size_t length = 2;
    // "DATA\X.TXT" typed in a current folder of any depth counts 2 + 5 + 6 = 13.
    for (std::size_t i = name.hostLevels; i < name.levels.size(); ++i) length += 1 + name.levels[i].size();
    return separatorFollows ? length + 1 : length;
}

void checkLength(const FullName& name, const bool separatorFollows) {
    if (lengthSoFar(name, separatorFollows) > kFullNameLimit) fail(64);
}

void addCurrentFolder(FullName& name, std::string_view folder) {
    while (!folder.empty()) {
        const std::size_t end = folder.find('/');
        const std::string_view level = folder.substr(0, end);
        if (!level.empty()) {
            name.levels.push_back(capitals(level));
            name.spellings.emplace_back(level);
        }
        if (end == std::string_view::npos) break;
        folder.remove_prefix(end + 1);
    }
    // Both counts start equal; a ".." that climbs out of the folder lowers hostLevels alone, and
    // the difference tells how far the name climbed.
    name.hostLevels = name.levels.size();
    name.currentFolderLevels = name.levels.size();
}

}  // namespace

std::optional<Device> deviceNamed(std::string_view typedName) {
    if (typedName.size() < 5 || typedName[4] != ':') return std::nullopt;
    const std::string word = capitals(typedName.substr(0, 4));
    for (const auto& [name, device] : kDevices)
        if (word == name) return device;
    return std::nullopt;
}

int deviceRefusal(const Device device, const FileMode mode) {
    switch (device) {
        case Device::Keyboard: return mode == FileMode::Reading ? 0 : 54;
        case Device::SerialPort1:
        case Device::SerialPort2: return 0;
        case Device::Pipe: return 68;
        case Device::Screen:
        case Device::Console:
        case Device::Printer1:
        case Device::Printer2:
        case Device::Printer3: return 54;
    }
    return 54;
}

std::string fullNameText(const FullName& name) {
    std::string text{name.drive, ':'};
    for (const std::string& level : name.levels) {
        text += '\\';
        text += level;
    }
    return text;
}

FullName formFullName(std::string_view typedName, const std::optional<std::string_view> currentFolder) {
    if (typedName.empty()) fail(52);
    FullName name;
    std::string_view rest = typedName;
    if (typedName.size() >= 2 && typedName[1] == ':') {
        name.drive = capital(typedName[0]);
        rest.remove_prefix(2);
    }
    if (!rest.empty() && isSeparator(rest.front())) {
        rest.remove_prefix(1);
    } else {
        // The drive is judged before the folder, so "D:X" fails with 68 even when the current
        // folder is unknown.
        if (name.drive != kHostDrive) fail(68);
        if (!currentFolder) fail(76);
        addCurrentFolder(name, *currentFolder);
    }

    // Runs at least once, even with nothing left to read: "C:" alone gets an empty last level
    // after the current folder's levels and so names that folder.
    for (;;) {
        std::size_t end = 0;
        while (end < rest.size() && !isSeparator(rest[end])) ++end;
        const std::string_view part = rest.substr(0, end);
        const bool last = end == rest.size();
        for (const char c : part)
            if (isRefused(c)) fail(64);

        if (part == "." || part == "..") {
            if (part == "..") {
                if (name.levels.empty()) fail(64);
                name.levels.pop_back();
                name.spellings.pop_back();
                // From "work/Data", "..\X" leaves WORK and X with hostLevels 1 of 2. A ".." that
                // removes a typed level changes nothing here.
                if (name.hostLevels > name.levels.size()) name.hostLevels = name.levels.size();
            }
            // The separator before the removed level stays, so a name
            // ending here names the folder reached.
            if (last) {
                // Without this empty level the folder reached would stand last and be taken for
                // the file's name.
                name.levels.emplace_back();
                name.spellings.emplace_back();
            }
        } else {
            // Refuses ".TXT" and "..." alike. An empty part passes and becomes an empty level, as
            // between two separators in a row.
            if (!part.empty() && part.front() == '.') fail(64);
            Level level = formLevel(part);
            name.levels.push_back(std::move(level.text));
            name.spellings.push_back(std::move(level.spelling));
        }
        // Checked at every level, not just at the end, so a later ".." cannot bring a name that
        // was too long back under the limit.
        checkLength(name, !last);
        if (last) break;
        rest.remove_prefix(end + 1);
    }
    return name;
}

}  // namespace vardelm
