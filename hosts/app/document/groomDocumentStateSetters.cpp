/*
 * Changes state that is not a node parameter: a node's bypass switch and position, and the groom
 * settings that the session holds. The setters ask refusedEdit first and answer with a message,
 * empty when the change went in or there was nothing to change. A bypass change is applied to the
 * session and becomes an undo step. The position, follow-scalp and scale changes record no step
 * and go through markChangedOutsideHistory, while the shot layer neither records a step nor marks
 * the document modified.
 */
#include "app/document/GroomDocument.h"

#include "app/document/detail/jsonMembers.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <cmath>
#include <optional>

namespace velloran::app {

std::string GroomDocument::setBypass(const std::string& name, bool on) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    flushPendingParam();
    // Looked up after the flush, so that the pointer is into the graph as the flush leaves it.
    nlohmann::json* target = node(name);
    if (!target)
        return "no node '" + name + "'";
    const bool old = detail::boolMember(*target, "bypass");
    if (old == on)
        return {};
    const nlohmann::json* stored = detail::findMember(*target, "bypass");
    const std::optional<nlohmann::json> previous =
        stored ? std::optional<nlohmann::json>(*stored) : std::nullopt;
    (*target)["bypass"] = on;
    graphChanged();
    if (std::string refused = applyGraph(); !refused.empty()) {
        // Put back as it was, a missing switch missing again; the lookup again, as the write
        // may have moved the node's members.
        nlohmann::json& restored = *node(name);
        if (previous)
            restored["bypass"] = *previous;
        else
            restored.erase("bypass");
        graphChanged();
        applyGraph();
        return refused;
    }
    UndoStep step;
    step.node = name;
    step.param = "bypass";
    step.before = old;
    step.after = on;
    step.bypass = true;
    pushUndo(std::move(step));
    modified = true;
    return {};
}

std::string GroomDocument::setNodePosition(const std::string& name, float x, float y) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    nlohmann::json* target = node(name);
    // An unknown node is passed over silently here, while setBypass answers with a message.
    if (!target)
        return {};
    // JSON has no NaN: it would be written as null and the position lost.
    const auto coordinate = [](float value) {
        return std::isfinite(value) ? static_cast<double>(value) : 0.0;
    };
    (*target)["ui"] = {{"x", coordinate(x)}, {"y", coordinate(y)}};
    // The session is not handed the graph again: applyGraph is left out for a position.
    graphChanged();
    markChangedOutsideHistory();
    return {};
}

std::string GroomDocument::setFollowScalp(bool on) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    GroomSession& groom = session();
    if (groom.groom().followScalp == on)
        return {};
    groom.setFollowScalp(on);
    markChangedOutsideHistory();
    return {};
}

std::string GroomDocument::setScaleReference() {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    GroomSession& groom = session();
    const double area = groom.scalpArea();
    // Negated so that a NaN area is turned away along with zero and negative ones.
    if (!(area > 0.0))
        return {};
    const double stored = groom.groom().scaleReference;
    // With no stored reference the first scalp's area stands in: stored 0, first area 120 and
    // current area 120 leave nothing to write.
    const double reference = stored > 0.0 ? stored : groom.firstScalpArea();
    if (area == reference)
        return {};
    groom.setScaleReference(area);
    markChangedOutsideHistory();
    return {};
}

std::string GroomDocument::setScaleMode(ScaleMode mode) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    GroomSession& groom = session();
    if (groom.groom().scaleSource == mode)
        return {};
    groom.setScaleMode(mode);
    markChangedOutsideHistory();
    return {};
}

std::string GroomDocument::setShotLayer(const std::string& layer) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    session().setShotLayer(layer);
    return {};
}

} // namespace velloran::app
