/*
 * Describes a finished stroke as replacement texts per section plus texel changes, and writes
 * those texts into a session. Two tables indexed by StrokeSection supply the section names and the
 * session setters, so their order must follow the enumeration.
 */
#include "brush/StrokeEdit.h"

#include "session/GroomSession.h"

namespace velloran {
namespace {

using SessionSetter = void (GroomSession::*)(const std::string&);

// Indexed by section; the shot layer (null) belongs to the host.
constexpr std::array<SessionSetter, strokeSectionCount> sessionSetters = {
    &GroomSession::setGuideData,      &GroomSession::setPartData,      &GroomSession::setFlowData,
    &GroomSession::setCorrectiveData, &GroomSession::setScalpMapsText, nullptr,
    &GroomSession::setGraphText,      &GroomSession::setSculptData};

constexpr std::array<const char*, strokeSectionCount> sectionNames = {
    "guideData", "partData",  "flowData", "correctiveData",
    "scalpMaps", "shotLayer", "graph",    "sculptData"};

} // namespace

const char* sectionName(StrokeSection section) {
    const auto index = static_cast<int32_t>(section);
    // Guards the table lookup against values cast from arbitrary integers.
    if (index < 0 || index >= static_cast<int32_t>(strokeSectionCount))
        return "";
    return sectionNames[static_cast<std::size_t>(index)];
}

uint64_t texturePaintEditBytes(const TexturePaint::Edit& edit) {
    // For 2 tiles with 100 values before and 100 after, this gives 4 * 202 = 808.
    return 4 * (uint64_t{edit.tiles.size()} + uint64_t{edit.before.size()} +
                uint64_t{edit.after.size()});
}

bool StrokeEdit::empty() const {
    // A named map counts as a change even if no tile is listed.
    if (!textureMap.empty())
        return false;
    for (const StrokeSectionEdit& s : sections)
        if (s.changed)
            return false;
    return true;
}

void StrokeEdit::setAfter(StrokeSection s, std::string&& text) {
    StrokeSectionEdit& target = section(s);
    // Marks the section changed even when the text is the same or empty; the before text is left
    // for the commit to capture.
    target.changed = true;
    target.after = std::move(text);
}

uint64_t StrokeEdit::byteSize() const {
    // The label and the map name are not counted.
    uint64_t bytes = texturePaintEditBytes(texturePaint);
    for (const StrokeSectionEdit& s : sections)
        bytes += uint64_t{s.after.size()} + uint64_t{s.before.size()};
    return bytes;
}

void applyStrokeEdit(const StrokeEdit& edit, GroomSession& session, bool forward) {
    for (std::size_t i = 0; i < strokeSectionCount; ++i) {
        const StrokeSectionEdit& s = edit.sections[i];
        // Going backward, a section without a captured text is skipped rather than overwritten
        // with an empty one.
        if (!s.changed || (!forward && !s.hasBefore) || !sessionSetters[i])
            continue;
        (session.*sessionSetters[i])(forward ? s.after : s.before);
    }
}

} // namespace velloran
