/*
 * Makes a uniquely named folder under /tmp, resolves short names inside it and deletes the whole
 * tree when the object is destroyed.
 */
#include "support/ScratchFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

ScratchFolder::ScratchFolder() {
    // mkdtemp replaces the six X characters in place, so this must be a writable array.
    char name[] = "/tmp/vdXXXXXX";
    if (::mkdtemp(name) == nullptr) throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    path = name;
}

ScratchFolder::~ScratchFolder() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string ScratchFolder::file(const std::string_view name) const { return path + "/" + std::string(name); }

void ScratchFolder::write(const std::string_view name, const std::string_view bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file(name));
}

bool ScratchFolder::exists(const std::string_view name) const { return std::filesystem::exists(file(name)); }

std::string ScratchFolder::read(const std::string_view name) const {
    // A file that cannot be opened reads as an empty string; use exists to tell the two apart.
    std::ifstream in(file(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ScratchFolder::makeFolder(const std::string_view name) const { std::filesystem::create_directory(file(name)); }
