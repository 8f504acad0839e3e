#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velloran {

// One key of a sculpted guide: at share `t` of the guide's length, how far the segment there
// turns about the frame's normal and binormal (radians at strength 1) and its length factor.
// (t, 0, 0, 1) changes nothing.
struct SculptKey {
    float t = 0.0f;
    float bendNormal = 0.0f;
    float bendBinormal = 0.0f;
    float lengthScale = 1.0f;

    bool operator==(const SculptKey&) const = default;
};

class SculptEdits;

// The "sculptData" section parsed: every Sculpt node's edits by node name ("/" joins a
// compound's name and the inner name).
using SculptData = std::map<std::string, SculptEdits>;

// The strokes of one Sculpt node as keys per guide, relative to the guides that feed it. Every
// list holds at least one key, sorted by t; a guide without edits has no entry. Shared as a
// pointer to const once published.
class SculptEdits {
public:
    std::map<uint64_t, std::vector<SculptKey>> guides;

    bool operator==(const SculptEdits&) const = default;

    // The section text read: a blank text is empty. A null number reads as its field's default,
    // so a written non-finite value never empties the section. Throws std::invalid_argument
    // "sculptData: <reason>".
    static SculptData fromJson(std::string_view text);
    // The compact section text, nodes without guides left out; empty data gives "{}".
    static std::string toJson(const SculptData& data);
    // The node's edits inside the data, or null.
    static const SculptEdits* find(const SculptData& data, const std::string& node);
    // Content hash of one node's edits: ids, key counts and every float's bit pattern.
    static uint64_t hash(const SculptEdits& edits);
};

// The graph input carrying a node's edits: "sculpt:" + the node name.
std::string sculptKey(const std::string& node);

} // namespace velloran
