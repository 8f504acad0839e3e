#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace velloran::app {

struct Surface;

// The cards the viewport draws: their surface, made again only when the session's cards
// revision or the bake's preview it was textured from changed. Empty without cards.
struct ShownCards {
    std::shared_ptr<Surface> surface;
    uint64_t revision = 0;
    std::string bakeKey;
};

} // namespace velloran::app
