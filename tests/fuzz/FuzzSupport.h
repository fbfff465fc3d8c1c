// Small helpers shared by the fuzz targets: taking typed values off the
// fuzzer's bytes, and a check that stops the run with a message (libFuzzer
// then saves the input that broke it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

struct FuzzBytes {
    const std::uint8_t* data;
    std::size_t size;

    bool empty() const { return size == 0; }

    std::uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }

    std::uint32_t word() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = value << 8 | byte();
        return value;
    }

    // Up to `count` bytes (fewer when the input runs out).
    std::string_view take(std::size_t count) {
        if (count > size) count = size;
        const std::string_view part(reinterpret_cast<const char*>(data), count);
        data += count;
        size -= count;
        return part;
    }

    std::string_view rest() { return take(size); }
};

[[noreturn]] inline void broken(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "\n*** invariant broken: %s\n%s\n", what, detail.c_str());
    std::abort();
}

inline void check(const bool holds, const char* what, const std::string& detail = {}) {
    if (!holds) broken(what, detail);
}

// The same, with the message built only when the check fails.
template <typename Detail>
inline void checkThat(const bool holds, const char* what, Detail&& detail) {
    if (!holds) broken(what, detail());
}

// Bytes shown as C escapes, for messages.
inline std::string printable(std::string_view bytes) {
    std::string text = "\"";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
            text += c;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", b);
            text += escape;
        }
    }
    return text + "\"";
}
