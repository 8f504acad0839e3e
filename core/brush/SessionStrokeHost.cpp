/*
 * Connects brush strokes to a groom session: queries are answered from the session or from fields
 * the embedding application fills, and previews are passed on to the session. A finished stroke
 * enters through commit, which records the old section texts, applies the new ones and puts the
 * edit on the undo list. Undo and redo share one routine that applies the last edit of one list in
 * the wanted direction and moves it to the other. The shot layer's name is kept here rather than
 * in the session, so each applied edit updates it separately.
 */
#include "brush/SessionStrokeHost.h"

#include "guides/GuideHierarchyJson.h"
#include "session/GroomSession.h"

#include <stdexcept>

namespace velloran {

// Keeps a reference, not a copy, so every call sees the session's present state.
SessionStrokeHost::SessionStrokeHost(GroomSession& s) : session(s) {}

std::shared_ptr<const ScalpMesh> SessionStrokeHost::scalp() const { return session.scalp(); }

std::shared_ptr<const ScalpMesh> SessionStrokeHost::paintScalp() const {
    return session.groomScalp();
}

std::shared_ptr<const GuideHierarchy> SessionStrokeHost::guides() const {
    return session.currentHierarchy();
}

// An empty shot layer name, or a null stroke surface from the session, falls through to the active
// hierarchy.
std::shared_ptr<const GuideHierarchy> SessionStrokeHost::sculptedGuides() const {
    if (!session.shotLayer().empty())
        if (std::shared_ptr<const GuideHierarchy> shaped = session.strokeSurface())
            return shaped;
    return session.activeHierarchy();
}

uint64_t SessionStrokeHost::revision() const { return 0; }

std::shared_ptr<const GuideHierarchy> SessionStrokeHost::shotGuides() const {
    session.activeHierarchy(); // refreshes what the shot is recorded from
    return session.strokeHierarchy();
}

// commit stores this result as the text undo writes back, so it has to describe the section as it
// stands before the edit is applied.
std::string SessionStrokeHost::sectionText(StrokeSection section) const {
    const GroomData& groom = session.groom();
    switch (section) {
    case StrokeSection::guideData:
        // The stored text wins whenever there is one. It is written from the hierarchy object only
        // when the text is empty and the session has a hierarchy; with neither, the result is
        // empty.
        if (!groom.hierarchy.empty() || !session.hierarchy())
            return groom.hierarchy;
        return writeGuideHierarchy(*session.hierarchy());
    case StrokeSection::partData:
        return groom.parts;
    case StrokeSection::flowData:
        return groom.flow;
    case StrokeSection::correctiveData:
        return groom.correctives;
    case StrokeSection::scalpMaps:
        if (session.scalpMapsTextCurrent())
            return session.scalpMapsText();
        return writeScalpMaps(session.scalpMaps());
    case StrokeSection::shotLayer:
        // Comes from this host's own field, which setShot and applied edits change.
        return shotLayerName;
    case StrokeSection::graph:
        return groom.graph;
    case StrokeSection::sculptData:
        return groom.sculpts;
    }
    // Reached only for a value outside the enumeration.
    return {};
}

std::string SessionStrokeHost::sectionError(StrokeSection section) const {
    return session.sectionError(sectionName(section));
}

std::string SessionStrokeHost::sculptNode() const { return session.shotLayer(); }

SculptTarget SessionStrokeHost::sculptTarget(const std::string& node) {
    return session.sculptNode(node);
}

void SessionStrokeHost::setSculptEdits(const std::string& node,
                                       std::shared_ptr<const SculptEdits> edits,
                                       std::shared_ptr<const GuideHierarchy> guides) {
    session.setStrokeCache(node, std::move(edits), std::move(guides));
}

const ScalpMaps& SessionStrokeHost::scalpMaps() const { return session.scalpMaps(); }

std::vector<uint64_t> SessionStrokeHost::selectedGuides() const { return selectedIds; }

float SessionStrokeHost::softSelectRadius() const { return softRadius; }

std::set<std::string> SessionStrokeHost::hiddenGroups() const { return hiddenGroupNames; }

int32_t SessionStrokeHost::curveSegments() const { return segmentCount; }

bool SessionStrokeHost::shotMode() const { return shotOn; }

double SessionStrokeHost::shotTime() const { return shotAt; }

int32_t SessionStrokeHost::shotFrame() const { return shotFrameNumber; }

bool SessionStrokeHost::hasSlotWeights() const { return !slotWeightByIndex.empty(); }

// A slot without an entry weighs 1, so the application needs to list only the slots that differ.
float SessionStrokeHost::slotWeight(int32_t slot) const {
    const auto found = slotWeightByIndex.find(slot);
    return found == slotWeightByIndex.end() ? 1.0f : found->second;
}

// The channel count and size are ignored: paints are not created on demand but must be registered
// under the map's name beforehand.
std::shared_ptr<TexturePaint> SessionStrokeHost::texturePaint(const std::string& map, int32_t,
                                                              int32_t) {
    const auto found = texturePaintByMap.find(map);
    // The map is a public field and could hold a null pointer, so a null entry counts as missing.
    if (found == texturePaintByMap.end() || !found->second)
        throw std::runtime_error("no paint for texture map " + map +
                                 " (SessionStrokeHost::setTexturePaint)");
    return found->second;
}

// Like the other preview setters, this goes straight to the session and leaves the undo and redo
// lists alone.
void SessionStrokeHost::setPreviewGuides(std::shared_ptr<const GuideHierarchy> guides, bool shot) {
    session.setEditedHierarchy(std::move(guides), shot);
}

void SessionStrokeHost::setPreviewPartsFlow(std::shared_ptr<const PartSet> parts,
                                            std::shared_ptr<const FlowSet> flow) {
    session.setStrokePartsAndFlow(std::move(parts), std::move(flow));
}

void SessionStrokeHost::setPreviewMap(const std::string& map,
                                      std::shared_ptr<const std::vector<float>> values,
                                      int32_t channels) {
    session.setPaintedMap(map, std::move(values), channels);
}

void SessionStrokeHost::setPreviewTexture(const std::string& map,
                                          std::shared_ptr<const TexturePreview> preview) {
    session.setPaintedTexture(map, std::move(preview));
}

bool SessionStrokeHost::setStrokeActive(bool active) { return session.setStrokeActive(active); }

// Takes over the edit and fills in its before texts, replacing any the caller supplied. Unchanged
// sections keep hasBefore false and are left alone in both directions.
void SessionStrokeHost::commit(StrokeEdit&& edit) {
    for (std::size_t i = 0; i < strokeSectionCount; ++i) {
        StrokeSectionEdit& section = edit.sections[i];
        if (!section.changed)
            continue;
        // Must run before apply, which overwrites the very texts being captured; afterwards undo
        // would restore the new text.
        section.before = sectionText(static_cast<StrokeSection>(i));
        section.hasBefore = true;
    }
    apply(edit, true);
    // Recorded only after apply has returned, so an edit whose setter throws does not reach the
    // undo list and redo stays intact.
    undoList.push_back(std::move(edit));
    // The undone edits hold whole texts from before this stroke; redoing one now would overwrite
    // its result.
    redoList.clear();
}

void SessionStrokeHost::report(const std::string& message) { messages.push_back(message); }

void SessionStrokeHost::setShot(bool on, double time, int32_t frame, std::string&& layer) {
    shotOn = on;
    shotAt = time;
    shotFrameNumber = frame;
    shotLayerName = std::move(layer);
}

void SessionStrokeHost::setTexturePaint(const std::string& map,
                                        std::shared_ptr<TexturePaint> paint) {
    if (paint)
        texturePaintByMap[map] = std::move(paint);
    else
        texturePaintByMap.erase(map);
}

bool SessionStrokeHost::undo() { return replay(undoList, redoList, false); }

bool SessionStrokeHost::redo() { return replay(redoList, undoList, true); }

void SessionStrokeHost::apply(const StrokeEdit& edit, bool forward) {
    // Covers every section with a session setter; the shot layer has none and is handled below.
    applyStrokeEdit(edit, session, forward);
    const StrokeSectionEdit& shot = edit.section(StrokeSection::shotLayer);
    // Backward needs a captured before text, the same condition applyStrokeEdit uses, so an edit
    // without one leaves the name as it is.
    if (shot.changed && (forward || shot.hasBefore))
        shotLayerName = forward ? shot.after : shot.before;
}

// `from` and `to` must be different lists, because `edit` refers into `from` and appending to that
// same vector could move its elements.
bool SessionStrokeHost::replay(std::vector<StrokeEdit>& from, std::vector<StrokeEdit>& to,
                               bool forward) {
    if (from.empty())
        return false;
    StrokeEdit& edit = from.back();
    // Texels first: applyEdit checks the whole edit before it writes, and the section setters
    // do not throw on texts the session held, so a refused edit changes nothing.
    if (!edit.texturePaint.tiles.empty()) {
        // With no paint registered under the map's name, the texels are skipped and the sections
        // are still replayed.
        const auto found = texturePaintByMap.find(edit.textureMap);
        if (found != texturePaintByMap.end() && found->second)
            found->second->applyEdit(edit.texturePaint, forward);
    }
    apply(edit, forward);
    // The move leaves an emptied element at the end of `from`, which pop_back then removes. Both
    // come last, so an exception from the steps above keeps the edit on its list.
    to.push_back(std::move(edit));
    from.pop_back();
    return true;
}

} // namespace velloran
