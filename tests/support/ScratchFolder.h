// A fresh folder under /tmp for one test, removed with its contents at the
// end. Its name stays short, since the program limits full file names to 129
// characters.
#pragma once

#include <string>
#include <string_view>

struct ScratchFolder {
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The path of `name` in the folder.
    std::string file(std::string_view name) const;
    std::string operator/(std::string_view name) const { return file(name); }

    void write(std::string_view name, std::string_view bytes) const;
    bool exists(std::string_view name) const;
    std::string read(std::string_view name) const;
    void makeFolder(std::string_view name) const;

    std::string path;
};
