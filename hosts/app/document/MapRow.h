#pragma once

#include <cstdint>
#include <string>

namespace velloran::app {

// One row of the document's map list: a scalp map ("vertices" or "texture") or a guide layer
// ("guides").
struct MapRow {
    std::string name;
    std::string kind;
    int32_t channels = 1; // 4 for a colour map, else 1
    std::string image;    // a texture map's image path; empty for the other kinds

    bool operator==(const MapRow&) const = default;
};

} // namespace velloran::app
