#pragma once

#include "images/TexturePaint.h"

#include <array>
#include <cstdint>
#include <string>

namespace velloran {

class GroomSession;

// The groom's editable sections, in the order every edit applies them.
enum class StrokeSection : int32_t {
    guideData = 0,
    partData = 1,
    flowData = 2,
    correctiveData = 3,
    scalpMaps = 4,
    shotLayer = 5,
    graph = 6,
    sculptData = 7,
};

inline constexpr std::size_t strokeSectionCount = 8;

// The section key ("guideData" ... "sculptData"); "" for any other value.
const char* sectionName(StrokeSection section);

// One section's replacement: the text written forward and, once committed, the text it had.
struct StrokeSectionEdit {
    bool changed = false;
    std::string after;
    bool hasBefore = false;
    std::string before;
};

// 4 bytes per tile index and per value of a texel edit.
uint64_t texturePaintEditBytes(const TexturePaint::Edit& edit);

// A finished stroke: whole replacement texts of the sections it changed and, for a texture
// paint stroke, the texels it changed. Moved into undo lists, never copied.
struct StrokeEdit {
    std::string label;
    std::array<StrokeSectionEdit, strokeSectionCount> sections;
    std::string textureMap; // empty: no texture edit
    TexturePaint::Edit texturePaint;

    StrokeEdit() = default;
    StrokeEdit(StrokeEdit&&) = default;
    StrokeEdit& operator=(StrokeEdit&&) = default;
    StrokeEdit(const StrokeEdit&) = delete;
    StrokeEdit& operator=(const StrokeEdit&) = delete;

    // No section changed and no texture map named.
    bool empty() const;
    void setAfter(StrokeSection section, std::string&& text);
    StrokeSectionEdit& section(StrokeSection s) { return sections[static_cast<std::size_t>(s)]; }
    const StrokeSectionEdit& section(StrokeSection s) const {
        return sections[static_cast<std::size_t>(s)];
    }
    // The texel edit's bytes plus every section text's characters.
    uint64_t byteSize() const;
};

// Hands the changed sections' texts to the session's setters in section order: the after
// texts forward, the captured before texts backward (sections without one are skipped). The
// shot layer has no session setter and is left to the host.
void applyStrokeEdit(const StrokeEdit& edit, GroomSession& session, bool forward);

} // namespace velloran
