/*
 * Keeps the linear undo history and moves the document along it. edit runs a change on the graph
 * JSON, hands the result to the session and pushes one step that also carries the sculpt edits
 * following renamed, copied and deleted nodes. undo and redo replay the step beside undoPosition_:
 * steps before that index are applied, those from it on can be redone. Serials name the states
 * between steps, so comparing savedSerial_ with historySerial tells whether the document is back
 * at its saved state. Old steps are dropped when the history holds more bytes than its limit.
 */
#include "app/document/GroomDocument.h"

#include "app/document/detail/jsonMembers.h"
#include "app/document/undoStepBytes.h"
#include "brush/sculptDataEdits.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <set>

namespace velloran::app {
namespace {

// The first path component of a sculpt key: the top-level node holding it.
std::string topLevelNode(const std::string& key) { return key.substr(0, key.find('/')); }

} // namespace

// Exceptions from the session or from dump, which throws on invalid UTF-8, become the answer, so
// that callers can roll back.
std::string GroomDocument::applyGraph() {
    try {
        session().setGraphText(graphJson.dump(-1, ' ', false));
        return {};
    } catch (const std::exception& error) {
        return error.what();
    }
}

void GroomDocument::restoreGraph(nlohmann::json previous) {
    graphJson = std::move(previous);
    graphChanged();
    applyGraph();
}

void GroomDocument::pushUndo(UndoStep step) {
    forgetSavedStateIfUnrecorded();
    // Cuts off the steps that could be redone: with 5 steps and position 3, the push leaves 4 and
    // position 4.
    undoSteps_.resize(undoPosition_);
    step.serial = nextStepSerial_++;
    undoSteps_.push_back(std::move(step));
    undoPosition_ = undoSteps_.size();
    if (trimHolds_ == 0)
        trimUndoHistory();
}

void GroomDocument::trimUndoHistory() {
    if (undoSteps_.empty())
        return;
    undoSteps_.back().bytes = undoStepBytes(undoSteps_.back());
    uint64_t held = undoMemory();
    std::size_t dropped = 0;
    // Drops from the front, but not the step last applied nor one that can be redone. With a limit
    // of 100, steps of 40, 50 and 30 bytes and position 3, 120 are held; dropping the first leaves
    // 80 and position 2.
    while (held > undoMemoryLimit_ && undoPosition_ - dropped > 1)
        held -= undoSteps_[dropped++].bytes;
    if (dropped == 0)
        return;
    // Undoing everything now ends at the state after the last dropped step, so the start takes
    // that step's serial and a save made there is still recognised.
    historyStartSerial_ = undoSteps_[dropped - 1].serial;
    undoSteps_.erase(undoSteps_.begin(), undoSteps_.begin() + static_cast<std::ptrdiff_t>(dropped));
    undoPosition_ -= dropped;
}

// Holds can nest: trimming waits until the last one is destroyed.
GroomDocument::TrimHold::TrimHold(GroomDocument& document) : document_(document) {
    ++document_.trimHolds_;
}

GroomDocument::TrimHold::~TrimHold() {
    if (--document_.trimHolds_ == 0)
        document_.trimUndoHistory();
}

void GroomDocument::setUndoMemoryLimit(uint64_t bytes) {
    undoMemoryLimit_ = bytes;
    if (trimHolds_ == 0)
        trimUndoHistory();
}

uint64_t GroomDocument::undoMemory() const {
    uint64_t held = 0;
    for (const UndoStep& step : undoSteps_)
        held += step.bytes;
    return held;
}

uint64_t GroomDocument::historySerial() const {
    return undoPosition_ > 0 ? undoSteps_[undoPosition_ - 1].serial : historyStartSerial_;
}

void GroomDocument::markChangedOutsideHistory() {
    modified = true;
    // With no saved serial the comparison in undo and redo comes out unequal, so stepping back
    // cannot clear the modified mark.
    savedSerial_.reset();
    if (unsavedHook)
        unsavedHook();
}

void GroomDocument::forgetSavedStateIfUnrecorded() {
    if (!unrecordedParamWrite_)
        return;
    unrecordedParamWrite_ = false;
    savedSerial_.reset();
}

void GroomDocument::clearUndoHistory() {
    undoSteps_.clear();
    undoPosition_ = 0;
    // A fresh serial, so that the emptied history does not pass for an earlier state.
    historyStartSerial_ = nextStepSerial_++;
    savedSerial_.reset();
}

std::string GroomDocument::edit(const std::string& label,
                                const std::function<void(nlohmann::json&)>& change,
                                const Renames& renames, const Copies& copies) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    flushPendingParam();
    // A full copy, as a change that throws may have altered part of the graph already.
    nlohmann::json before = graphJson;
    try {
        change(graphJson);
    } catch (const std::exception& error) {
        graphJson = std::move(before);
        graphChanged();
        return error.what();
    }
    graphChanged();
    if (std::string message = applyGraph(); !message.empty()) {
        restoreGraph(std::move(before));
        return message;
    }
    UndoStep step;
    step.label = label;
    step.graph = true;
    step.graphBefore = std::move(before);
    step.graphAfter = graphJson;
    // After applyGraph, so that a refused graph leaves the sculpt data untouched.
    step.stroke = sculptEditsFollowing(label, renames, copies);
    pushUndo(std::move(step));
    modified = true;
    return {};
}

// Brings the sculpt data and the shot layer into line with the edited graph, in the session at
// once. The answer holds the old and new sculpt text for the caller's step, or is null when that
// text did not change.
std::shared_ptr<const StrokeEdit> GroomDocument::sculptEditsFollowing(const std::string& label,
                                                                      const Renames& renames,
                                                                      const Copies& copies) {
    GroomSession& groom = session();
    std::string oldText = sectionText(StrokeSection::sculptData);
    std::string newText = oldText;
    std::string shotLayer = groom.shotLayer();
    try {
        newText = renameSculptNodes(newText, renames);
        for (const auto& [copy, source] : copies)
            newText = copySculptNode(newText, source, copy);
        if (const nlohmann::json* nodes = detail::findMember(graphJson, "nodes");
            nodes && nodes->is_array()) {
            std::set<std::string> names;
            for (const nlohmann::json& node : *nodes)
                names.insert(detail::textMember(node, "name"));
            // A key goes when its top-level node is gone: "a/b" needs a node named "a".
            for (const std::string& key : sculptedNodes(newText))
                if (!names.count(topLevelNode(key)))
                    newText = withoutSculptNode(newText, key);
            for (const auto& [from, to] : renames)
                if (shotLayer == from)
                    shotLayer = to;
            if (!shotLayer.empty() && !names.count(shotLayer))
                shotLayer.clear();
        }
    } catch (const std::exception&) {
        // Sculpt data that cannot be read stays as it is; the graph edit still stands.
        newText = oldText;
    }
    std::shared_ptr<const StrokeEdit> result;
    if (newText != oldText) {
        auto stroke = std::make_shared<StrokeEdit>();
        stroke->label = label;
        StrokeSectionEdit& section = stroke->section(StrokeSection::sculptData);
        section.changed = true;
        section.after = std::move(newText);
        section.hasBefore = true;
        section.before = std::move(oldText);
        applyStroke(*stroke, true);
        result = std::move(stroke);
    }
    if (shotLayer != groom.shotLayer())
        groom.setShotLayer(shotLayer);
    return result;
}

// The session's sections go first and the image second; a failure of either reverses the sections,
// so that the two do not part.
std::string GroomDocument::applyStrokeStep(const StrokeEdit& stroke, bool forward) {
    std::string message = applyStroke(stroke, forward);
    if (message.empty())
        message = applyTexturePaint(stroke, forward);
    if (!message.empty())
        applyStroke(stroke, !forward);
    return message;
}

std::string GroomDocument::applyStep(const UndoStep& step, bool forward) {
    if (step.stroke) {
        if (std::string refused = applyStrokeStep(*step.stroke, forward); !refused.empty())
            return refused;
        // A step holding only a stroke leaves the graph as it is.
        if (!step.graph)
            return {};
    }
    if (step.stroke || step.graph) {
        graphJson = forward ? step.graphAfter : step.graphBefore;
        graphChanged();
        std::string refused = applyGraph();
        // The stroke's half goes back with the graph the caller restores.
        if (!refused.empty() && step.stroke)
            applyStrokeStep(*step.stroke, !forward);
        return refused;
    }
    nlohmann::json* target = node(step.node);
    if (!target)
        return {};
    const nlohmann::json& value = forward ? step.after : step.before;
    if (step.bypass) {
        (*target)["bypass"] = value.is_boolean() && value.get<bool>();
    } else {
        nlohmann::json& params = (*target)["params"];
        if (!params.is_object())
            params = nlohmann::json::object();
        // Null stands for a parameter that was not set, so it is removed, not stored as null.
        if (value.is_null())
            params.erase(step.param);
        else
            params[step.param] = value;
    }
    graphChanged();
    return applyGraph();
}

std::string GroomDocument::replayStep(const UndoStep& step, bool forward) {
    nlohmann::json before = graphJson;
    std::string message = applyStep(step, forward);
    if (message.empty())
        return {};
    // A refused step changes nothing: applyStep put its stroke's half back, and the graph goes
    // back when the step wrote one.
    if (step.graph || !step.stroke)
        restoreGraph(std::move(before));
    return message;
}

std::string GroomDocument::redo() {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    flushPendingParam();
    if (undoPosition_ >= undoSteps_.size())
        return {};
    forgetSavedStateIfUnrecorded();
    if (std::string message = replayStep(undoSteps_[undoPosition_], true); !message.empty())
        return message;
    // Moved only after the replay succeeded, so a refused step stays next in line. If the save was
    // at serial 7, undoing that step sets the modified mark and redoing it clears the mark again.
    ++undoPosition_;
    modified = savedSerial_ != historySerial();
    return {};
}

std::string GroomDocument::undo() {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    flushPendingParam();
    if (undoPosition_ == 0)
        return {};
    forgetSavedStateIfUnrecorded();
    if (std::string message = replayStep(undoSteps_[undoPosition_ - 1], false); !message.empty())
        return message;
    --undoPosition_;
    modified = savedSerial_ != historySerial();
    return {};
}

// Bypass steps set no label, so their text is built from node and parameter, as in "a.bypass".
std::string GroomDocument::stepLabel(const UndoStep& step) {
    if (step.stroke || step.graph)
        return step.label;
    return step.node + "." + step.param;
}

std::string GroomDocument::redoText() const {
    if (undoPosition_ >= undoSteps_.size())
        return {};
    return "Redo " + stepLabel(undoSteps_[undoPosition_]);
}

std::string GroomDocument::undoText() const {
    if (undoPosition_ == 0)
        return {};
    return "Undo " + stepLabel(undoSteps_[undoPosition_ - 1]);
}

} // namespace velloran::app
