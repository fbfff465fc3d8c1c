// Reads Real values from a text file, one item per request, strictly forward.
#pragma once

#include <cstddef>
#include <string_view>

#include "input/HostFiles.h"
#include "stats/Arithmetic.h"

struct NumberReader {
    OpenedFile file;
    unsigned char block[512] = {};
    std::size_t blockCount = 0;
    std::size_t blockPosition = 0;
    bool dataAvailable = false;

    NumberReader() = default;
    NumberReader(const NumberReader&) = delete;
    NumberReader& operator=(const NumberReader&) = delete;
    ~NumberReader();  // closes the file if still open
};

void openReader(NumberReader& reader, std::string_view typedName);
Real readNextValue(NumberReader& reader);  // 62 when no item is left
void closeReader(NumberReader& reader);
