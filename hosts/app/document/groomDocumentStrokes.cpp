/*
 * Turns finished strokes and other edits of the session's text sections into undo steps.
 * editGuides, editSection and commitMaps build a StrokeEdit holding only the new text, and
 * commitStroke fills in the old text, applies the edit, saves a painted texture map and pushes the
 * step. applyStroke and applyTexturePaint replay a recorded edit in either direction for undo and
 * redo. The rest answers queries: the hidden groups as one text, and the channel flow report, kept
 * until the graph or the guide layers change.
 */
#include "app/document/GroomDocument.h"

#include "app/document/detail/sameJson.h"
#include "brush/sculptDataEdits.h"
#include "graph/channelFlow.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <utility>

namespace velloran::app {
namespace {

// The messages of one command, in the order they arose.
void appendMessage(std::string& messages, const std::string& message) {
    if (message.empty())
        return;
    messages += (messages.empty() ? "" : "; ") + message;
}

} // namespace

// A non-empty answer does not always mean that nothing happened: a failed image write or a refused
// graph is reported while the remaining sections stay applied and recorded.
std::string GroomDocument::commitStroke(StrokeEdit edit) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    if (edit.empty())
        return {};
    std::optional<nlohmann::json> graphAfter;
    // The graph part is taken out of the edit and cleared, so that the section loop and
    // applyStrokeEdit leave it alone; it goes in later through graphJson and applyGraph. Text that
    // does not parse gives a discarded value instead of an exception, and is_object turns that
    // away.
    if (StrokeSectionEdit& graph = edit.section(StrokeSection::graph); graph.changed) {
        nlohmann::json parsed = nlohmann::json::parse(graph.after, nullptr, false, false);
        graph = StrokeSectionEdit();
        if (parsed.is_object()) {
            flushPendingParam();
            graphAfter = std::move(parsed);
        }
    }
    // A stroke whose only change was a graph text that is no graph leaves nothing to undo.
    if (edit.empty() && !graphAfter)
        return {};
    for (std::size_t i = 0; i < strokeSectionCount; ++i) {
        StrokeSectionEdit& section = edit.sections[i];
        if (!section.changed)
            continue;
        // Read before applyStrokeEdit below, which replaces the text that undo has to bring back.
        section.before = sectionText(static_cast<StrokeSection>(i));
        section.hasBefore = true;
    }
    applyStrokeEdit(edit, session(), true);

    std::string messages;
    if (!edit.textureMap.empty()) {
        try {
            saveTexture(edit.textureMap);
        } catch (const std::exception& error) {
            // The sections are in the session already: the step still records them.
            appendMessage(messages, std::string("cannot write the map's image: ") + error.what());
        }
    }
    UndoStep step;
    step.label = edit.label.empty() ? std::string("stroke") : edit.label + " stroke";
    if (graphAfter) {
        nlohmann::json before = graphJson;
        graphJson = std::move(*graphAfter);
        graphChanged();
        if (std::string refused = applyGraph(); !refused.empty()) {
            restoreGraph(std::move(before));
            appendMessage(messages, refused);
        } else {
            step.graph = true;
            step.graphBefore = std::move(before);
            step.graphAfter = graphJson;
        }
    }
    // Reached when a refused graph was the only change: no step, just the message.
    if (edit.empty() && !step.graph)
        return messages;
    step.stroke = std::make_shared<const StrokeEdit>(std::move(edit));
    pushUndo(std::move(step));
    modified = true;
    return messages;
}

std::string GroomDocument::applyStroke(const StrokeEdit& stroke, bool forward) {
    try {
        applyStrokeEdit(stroke, session(), forward);
        return {};
    } catch (const std::exception& error) {
        return error.what();
    }
}

std::string GroomDocument::editGuides(const std::string& label,
                                      const std::function<void(GuideHierarchy&)>& change) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    GroomSession& groom = session();
    StrokeEdit stroke;
    stroke.label = label;
    std::vector<uint64_t> kept;
    try {
        std::shared_ptr<const GuideHierarchy> current = groom.currentHierarchy();
        // The change works on a copy, so one that throws leaves the session's hierarchy as it was.
        GuideHierarchy guides = current ? *current : GuideHierarchy();
        change(guides);
        guides.refresh(groom.scalp().get());
        stroke.setAfter(StrokeSection::guideData, writeGuideHierarchy(guides));
        for (uint64_t id : selectedGuides)
            if (guides.guide(id))
                kept.push_back(id);
    } catch (const std::exception& error) {
        return error.what();
    }
    // The kept ids are a subset of the selection, so equal sizes mean equal lists: 5 selected with
    // 2 of them deleted gives 3, and the selection is set anew.
    if (kept.size() != selectedGuides.size())
        setSelection(std::move(kept));
    std::string message = commitStroke(std::move(stroke));
    undoSteps_.back().label = label;
    return message;
}

std::string GroomDocument::editSection(const std::string& label, StrokeSection section,
                                       const std::function<void(std::string&)>& change) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    std::string text = sectionText(section);
    const std::string before = text;
    try {
        change(text);
    } catch (const std::exception& error) {
        return error.what();
    }
    // An unchanged text ends here, without an undo step or a modified mark.
    if (text == before)
        return {};
    StrokeEdit stroke;
    stroke.label = label;
    stroke.setAfter(section, std::move(text));
    return commitStroke(std::move(stroke));
}

std::string GroomDocument::commitMaps(const std::string& label, const ScalpMaps& maps) {
    StrokeEdit stroke;
    stroke.label = label;
    stroke.setAfter(StrokeSection::scalpMaps, writeScalpMaps(maps));
    // The serial tells whether a step was pushed; the number of steps would not. With one redo
    // step after four applied ones, a push drops that one and adds its own, and the size is 5 both
    // times.
    const uint64_t serial = nextStepSerial_;
    const std::string answer = commitStroke(std::move(stroke));
    // Relabelled only when it recorded a step: a refused or empty commit records none.
    if (nextStepSerial_ != serial)
        undoSteps_.back().label = label;
    return answer;
}

// Replays the painted tiles on the map and writes its file. Either failure comes back as text, on
// which applyStrokeStep takes the session's sections back.
std::string GroomDocument::applyTexturePaint(const StrokeEdit& edit, bool forward) {
    if (edit.textureMap.empty() || edit.texturePaint.tiles.empty())
        return {};
    std::shared_ptr<TexturePaint> paint;
    try {
        paint = paintTexture(edit.textureMap, edit.texturePaint.channels, edit.texturePaint.width);
        paint->applyEdit(edit.texturePaint, forward);
    } catch (const std::exception& error) {
        return "cannot paint the map " + edit.textureMap +
               ", so the stroke stays as it was: " + error.what();
    }
    try {
        saveTexture(edit.textureMap);
    } catch (const std::exception& error) {
        // The image kept its texels: the paint takes them back, so that both show one state.
        paint->applyEdit(edit.texturePaint, !forward);
        return std::string("cannot write the map's image, so the stroke stays as it was (make room "
                           "or make the file writable): ") +
               error.what();
    }
    return {};
}

std::string GroomDocument::clearSculptEdits(const std::string& node) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    return editSection("clear sculpt edits", StrokeSection::sculptData,
                       [&](std::string& text) { text = withoutSculptNode(text, node); });
}

std::string GroomDocument::hiddenGroups() const {
    std::string joined;
    for (const std::string& name : hiddenGroupNames) {
        // Compares addresses to find the first name, which works only because the loop binds by
        // reference; names a and b give "a,b".
        if (&name != &*hiddenGroupNames.begin())
            joined += ',';
        joined += name;
    }
    return joined;
}

nlohmann::json GroomDocument::channelFlow() const { return *channelFlowMemo(); }

// Gives out a shared report, so one that a caller holds outlives the memo's replacement. A report
// that channelFlowReport cannot make is remembered as an empty object, and is not tried again
// until the graph or the layers differ.
std::shared_ptr<const nlohmann::json> GroomDocument::channelFlowMemo() const {
    ChannelFlowMemo& memo = channelFlowMemo_;
    std::vector<std::string> layers;
    nlohmann::json report;
    try {
        layers = guideLayerNames();
        if (memo.report && memo.layers == layers && detail::sameJson(memo.graph, graphJson))
            return memo.report;
        report = nlohmann::json::parse(channelFlowReport(graphJson.dump(), layers));
    } catch (const std::exception&) {
        report = nlohmann::json::object();
    }
    memo = {graphJson, std::move(layers),
            std::make_shared<const nlohmann::json>(std::move(report))};
    return memo.report;
}

} // namespace velloran::app
