// The rules that turn a file name as the user typed it into the full name of
// the file: the device names, the drive, the current folder, capitals, the
// levels "." and "..", the refused characters and the 8 + 3 form of each
// level. Pure: the current folder is given by the caller.
//
// Texts here are in the system's own character set (the bytes of the screen);
// HostPaths.cpp translates them to the host's names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardelm {

enum class FileMode { Reading, Appending };

enum class Device { Keyboard, SerialPort1, SerialPort2, Screen, Console, Printer1, Printer2, Printer3, Pipe };

// A name of five or more characters whose fifth is ":" and whose first four
// are, in any case, one of the device words; whatever follows the colon (the
// settings of a serial port, say) belongs to the device.
std::optional<Device> deviceNamed(std::string_view typedName);

// 0 when the device takes the mode, otherwise its failure (54 or 68).
int deviceRefusal(Device device, FileMode mode);

// The longest full name, drive and colon included, not counting the levels
// of the host's current folder.
inline constexpr std::size_t kFullNameLimit = 129;

// The one drive of the host; every other drive letter is unknown to it.
inline constexpr char kHostDrive = 'C';

struct FullName {
    char drive = kHostDrive;
    // The levels from the top folder down; the last one is the file's name,
    // empty when the name ends with "\" (it then names a folder). Letters are
    // capitals.
    std::vector<std::string> levels;
    // The same levels as they were typed (the current folder's levels as the
    // host spells them), so that the host can prefer that spelling.
    std::vector<std::string> spellings;
    // A name that starts from the current folder: how many levels the folder
    // had, and how many of them lead the levels above (".." removes them).
    // Those are the host's own, in its bytes, never typed: the name rules and
    // the limit of 129 characters hold only for the levels after them.
    std::size_t currentFolderLevels = 0;
    std::size_t hostLevels = 0;
};

// "C:\LEVEL\...\NAME".
std::string fullNameText(const FullName& name);

// Forms the full name of a typed name that is not a device name.
// `currentFolder` is the current folder of the host's drive as the host
// writes its path, without the leading "/": "work/Data" for the folder
// /work/Data ("" for the top folder), in the host's own bytes, whatever they
// are; nothing when the host cannot tell it.
// Failures: 52 for an empty name; 68 when the name needs the current folder
// of a drive the host does not know; 76 when it needs the current folder and
// that is unknown; 64 for every breach of the name rules. A drive other than
// the host's in a name that begins at the top folder is no breach here: the
// host refuses it when the file is opened.
FullName formFullName(std::string_view typedName, std::optional<std::string_view> currentFolder);

}  // namespace vardelm
