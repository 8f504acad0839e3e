#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

// The atlas of a card bake, one entry per card in mesh order: what `Atlas.json` holds.
struct CardAtlas {
    struct Entry {
        std::string node;              // the Cards node; empty for a card without one
        std::vector<uint64_t> strands; // ids of the strands the card stands for
        std::array<float, 4> cell{0.0f, 0.0f, 1.0f, 1.0f};
        bool mirrored = false;
        float textureWidth = 0.0f; // scene units; 0 leaves the card's own width
        bool flyaway = false;
        bool feather = false;
        std::vector<Vec3f> colors; // of the texture, root to tip

        bool operator==(const Entry&) const = default;
    };

    std::vector<Entry> cards;

    // The text of `Atlas.json`: one compact line, keys sorted, floats widened to double in the
    // shortest form that reads back, a non-finite number as null, "colors" only when there are
    // some. Independent of the locale. Throws the JSON library's error for a node name that is
    // not UTF-8.
    std::string toJson() const;

    bool operator==(const CardAtlas&) const = default;
};

// The atlas an `Atlas.json` text describes. Throws std::runtime_error "card atlas: " and the
// parser's message for text that is not JSON, "card atlas: no cards" without a "cards" array,
// "card atlas: a strand id is not a whole number of 0 or more"; a key of the wrong type throws
// the JSON library's own error. A "cell" not of 4 numbers and a "cell" or "colors" holding a
// null read as their defaults, a null "textureWidth" as 0.
CardAtlas parseCardAtlas(const std::string& text);

} // namespace velloran
