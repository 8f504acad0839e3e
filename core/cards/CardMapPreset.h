#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

// One image file of a card-map preset: its {map} name and the map channel specs it packs, in
// file channel order (R, G, B, A).
struct CardMapFile {
    std::string map;
    std::vector<std::string> channels;
    std::string colorSpace = "auto"; // "auto", "srgb" or "linear"
};

// How a cards bake becomes image files for a game engine. A plain value; callers copy it.
struct CardMapPreset {
    std::string name; // compared case-insensitively after trimming
    std::string description;
    std::string format = "tga"; // "tga", "png", "tiff" or "exr"
    int32_t bitDepth = 8;
    std::string normal = "opengl";  // "opengl" or "directx"
    std::vector<CardMapFile> files; // in writing order
    bool builtin = false;
    std::string path; // the file a user preset was read from, UTF-8 with '/' separators
};

} // namespace velloran
