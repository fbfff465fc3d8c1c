// A minimal reader of the PNG files that rsvg-convert and Chromium write
// (8-bit RGB or RGBA, not interlaced), for comparing renderings pixel by
// pixel in the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace companion {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // row by row, 3 bytes a pixel, alpha blended onto white
};

std::optional<Image> readPng(const std::string& bytes);

}  // namespace companion
