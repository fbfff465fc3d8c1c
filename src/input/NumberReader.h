// Reads Real values from a text file, one item per request, strictly forward.
#pragma once

#include <string_view>

#include "core/Arithmetic.h"
#include "host/HostFiles.h"
#include "input/ItemReader.h"

namespace vardelm {

struct NumberReader {
    OpenedFile file;
    ItemStream stream;  // the block buffer and the position in it

    NumberReader() = default;
    NumberReader(const NumberReader&) = delete;
    NumberReader& operator=(const NumberReader&) = delete;
    ~NumberReader();  // closes the file if still open
};

// Opens the file by the typed name, positioned on its first byte.
void openReader(NumberReader& reader, std::string_view typedName);
Real readNextValue(NumberReader& reader);  // 62 when no item is left
void closeReader(NumberReader& reader);    // nothing happens when it is not open

}  // namespace vardelm
