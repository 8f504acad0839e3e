#pragma once

#include "brush/StrokeHost.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class GroomSession;

// A stroke host over a GroomSession with its own undo and redo lists. The embedding
// application fills the selection, hidden groups, curve segments and slot weights; the session
// must outlive the host.
class SessionStrokeHost : public StrokeHost {
public:
    explicit SessionStrokeHost(GroomSession& session);
    SessionStrokeHost(const SessionStrokeHost&) = delete;
    SessionStrokeHost& operator=(const SessionStrokeHost&) = delete;

    std::shared_ptr<const ScalpMesh> scalp() const override;
    std::shared_ptr<const ScalpMesh> paintScalp() const override;
    std::shared_ptr<const GuideHierarchy> guides() const override;
    // The shot layer's guides when the session shapes any, else the active hierarchy.
    std::shared_ptr<const GuideHierarchy> sculptedGuides() const override;
    uint64_t revision() const override;
    std::shared_ptr<const GuideHierarchy> shotGuides() const override;
    // The stored text; guide data and scalp maps written from their objects when the stored
    // text is stale; the shot layer's name.
    std::string sectionText(StrokeSection section) const override;
    // The session's read error of the section.
    std::string sectionError(StrokeSection section) const override;
    std::string sculptNode() const override;
    SculptTarget sculptTarget(const std::string& node) override;
    void setSculptEdits(const std::string& node, std::shared_ptr<const SculptEdits> edits,
                        std::shared_ptr<const GuideHierarchy> guides) override;
    const ScalpMaps& scalpMaps() const override;
    std::vector<uint64_t> selectedGuides() const override;
    float softSelectRadius() const override;
    std::set<std::string> hiddenGroups() const override;
    int32_t curveSegments() const override;
    bool shotMode() const override;
    double shotTime() const override;
    int32_t shotFrame() const override;
    bool hasSlotWeights() const override;
    float slotWeight(int32_t slot) const override;
    // The paint set for the map; throws std::runtime_error "no paint for texture map <map>
    // (SessionStrokeHost::setTexturePaint)" when none is.
    std::shared_ptr<TexturePaint> texturePaint(const std::string& map, int32_t channels,
                                               int32_t size) override;
    void setPreviewGuides(std::shared_ptr<const GuideHierarchy> guides, bool shot) override;
    void setPreviewPartsFlow(std::shared_ptr<const PartSet> parts,
                             std::shared_ptr<const FlowSet> flow) override;
    void setPreviewMap(const std::string& map, std::shared_ptr<const std::vector<float>> values,
                       int32_t channels) override;
    void setPreviewTexture(const std::string& map,
                           std::shared_ptr<const TexturePreview> preview) override;
    bool setStrokeActive(bool active) override;
    // Captures the changed sections' current texts, applies the edit, keeps it for undo and
    // clears redo. The texels of a paint stroke are already in its paint.
    void commit(StrokeEdit&& edit) override;
    void report(const std::string& message) override;

    void setShot(bool on, double time, int32_t frame, std::string&& layer);
    // A null paint removes the map's entry.
    void setTexturePaint(const std::string& map, std::shared_ptr<TexturePaint> paint);
    // Restore the texels first, then the sections; false for an empty list. A texel edit its
    // paint refuses (TexturePaint::applyEdit's std::invalid_argument) passes through with
    // nothing changed and the edit left on its list.
    bool undo();
    bool redo();

    GroomSession& session;
    std::vector<uint64_t> selectedIds;
    float softRadius = 0.0f;
    std::set<std::string> hiddenGroupNames;
    int32_t segmentCount = 0;
    bool shotOn = false;
    double shotAt = 0.0;
    int32_t shotFrameNumber = 0;
    std::string shotLayerName;
    std::map<int32_t, float> slotWeightByIndex;
    std::map<std::string, std::shared_ptr<TexturePaint>> texturePaintByMap;
    std::vector<StrokeEdit> undoList; // oldest first
    std::vector<StrokeEdit> redoList; // most recently undone last
    std::vector<std::string> messages;

private:
    void apply(const StrokeEdit& edit, bool forward);
    // Moves the last edit of `from` to `to`, texels first; false when `from` is empty.
    bool replay(std::vector<StrokeEdit>& from, std::vector<StrokeEdit>& to, bool forward);
};

} // namespace velloran
