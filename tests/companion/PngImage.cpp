/*
 * Decodes a PNG held in memory into plain RGB bytes. The chunks are walked once to collect the
 * dimensions and the compressed data, which zlib then inflates in one call. The row filters are
 * undone from top to bottom, since a row may be predicted from the one above, and alpha is blended
 * onto white last. Input it cannot handle gives nullopt.
 */
#include "PngImage.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace companion {

namespace {

// Each byte passes through uint8_t first, because a signed char of 0x80 or more would otherwise
// spread its sign over the higher bits. Bytes 00 00 02 F8 give 2 x 256 + 248 = 760.
std::uint32_t bigEndian(const std::string& b, std::size_t at) {
    return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

// Ties go to a, then b, as the encoder assumed. For a = 10, b = 20, c = 12, p is 18 and the
// distances are 8, 2 and 6, so b is chosen.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

std::optional<Image> readPng(const std::string& bytes) {
    if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
    Image image;
    int channels = 0;
    std::string compressed;
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const std::uint32_t length = bigEndian(bytes, at);
        const std::string type = bytes.substr(at + 4, 4);
        if (at + 12 + length > bytes.size()) return std::nullopt;
        if (type == "IHDR") {
            image.width = static_cast<int>(bigEndian(bytes, at + 8));
            image.height = static_cast<int>(bigEndian(bytes, at + 12));
            const int depth = std::uint8_t(bytes[at + 16]), colour = std::uint8_t(bytes[at + 17]);
            if (depth != 8 || (colour != 2 && colour != 6) || bytes[at + 20] != 0) return std::nullopt;
            channels = colour == 6 ? 4 : 3;
        } else if (type == "IDAT") {
            // The IDAT chunks are pieces of one zlib stream and must be joined before inflating.
            compressed += bytes.substr(at + 8, length);
        }
        // Length, type and checksum take 4 bytes each around the data.
        at += 12 + length;
    }
    if (channels == 0) return std::nullopt;
    const std::size_t stride = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(channels);
    // Each row carries one filter byte before its samples.
    std::vector<std::uint8_t> raw((stride + 1) * static_cast<std::size_t>(image.height));
    uLongf size = raw.size();
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()) != Z_OK ||
        size != raw.size())
        return std::nullopt;
    std::vector<std::uint8_t> pixels(stride * static_cast<std::size_t>(image.height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
        const std::uint8_t filter = raw[y * (stride + 1)];
        const std::uint8_t* in = &raw[y * (stride + 1) + 1];
        std::uint8_t* out = &pixels[y * stride];
        const std::uint8_t* up = y ? &pixels[(y - 1) * stride] : nullptr;
        for (std::size_t x = 0; x < stride; ++x) {
            const int a = x >= static_cast<std::size_t>(channels) ? out[x - channels] : 0;
            const int b = up ? up[x] : 0;
            const int c = up && x >= static_cast<std::size_t>(channels) ? up[x - channels] : 0;
            const int predicted = filter == 1   ? a
                                  : filter == 2 ? b
                                  : filter == 3 ? (a + b) / 2
                                  : filter == 4 ? paeth(a, b, c)
                                                : 0;
            // The sum wraps modulo 256, as the format requires: 250 + 10 gives 4.
            out[x] = static_cast<std::uint8_t>(in[x] + predicted);
        }
    }
    image.rgb.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
    for (std::size_t p = 0; p < image.rgb.size() / 3; ++p) {
        const std::uint8_t* px = &pixels[p * static_cast<std::size_t>(channels)];
        const int alpha = channels == 4 ? px[3] : 255;
        for (int k = 0; k < 3; ++k)
            image.rgb[p * 3 + static_cast<std::size_t>(k)] =
                static_cast<std::uint8_t>((px[k] * alpha + 255 * (255 - alpha)) / 255);
    }
    return image;
}

}  // namespace companion
