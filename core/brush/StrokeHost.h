#pragma once

#include "brush/StrokeEdit.h"
#include "fields/ScalpMaps.h"
#include "session/SculptTarget.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace velloran {

struct FlowSet;
class GuideHierarchy;
struct PartSet;
class ScalpMesh;
class TexturePaint;
class SculptEdits;
struct TexturePreview;

// Everything a brush stroke reads from and hands back to the open groom. The brush engine sees
// only this interface; the operations with a body are the defaults a host may keep.
class StrokeHost {
public:
    virtual ~StrokeHost();

    // Whether a stroke (or a pick) may start now.
    virtual bool beginStroke();
    virtual bool canStroke();
    // The surface a stroke works on (may be a subdivided display surface), and the one maps
    // and part lines live on.
    virtual std::shared_ptr<const ScalpMesh> scalp() const = 0;
    virtual std::shared_ptr<const ScalpMesh> paintScalp() const;
    virtual std::shared_ptr<const GuideHierarchy> guides() const = 0;
    // A new copy of guides(), or a new empty hierarchy; the caller owns it.
    virtual std::shared_ptr<GuideHierarchy> editableGuides() const;
    virtual std::shared_ptr<const GuideHierarchy> sculptedGuides() const = 0;
    // A stamp of the content the hover cache compares for equality.
    virtual uint64_t revision() const;
    virtual std::shared_ptr<const GuideHierarchy> shotGuides() const;
    // The current text of a section: what an edit would replace.
    virtual std::string sectionText(StrokeSection section) const = 0;
    // Why the section's stored text could not be read ("" when it could): a stroke must not
    // replace what the groom could not show.
    virtual std::string sectionError(StrokeSection section) const;
    // The Sculpt node strokes record into; "" for the base groom.
    virtual std::string sculptNode() const;
    // Throws std::runtime_error "this host cannot sculpt node <node>".
    virtual SculptTarget sculptTarget(const std::string& node);
    virtual void setSculptEdits(const std::string& node, std::shared_ptr<const SculptEdits> edits,
                                std::shared_ptr<const GuideHierarchy> guides);
    virtual const ScalpMaps& scalpMaps() const = 0;
    virtual std::vector<uint64_t> selectedGuides() const;
    virtual float softSelectRadius() const;
    // Groups the brushes leave alone.
    virtual std::set<std::string> hiddenGroups() const;
    virtual int32_t curveSegments() const;
    virtual bool shotMode() const;
    virtual double shotTime() const;
    virtual int32_t shotFrame() const;
    virtual bool hasSlotWeights() const;
    virtual float slotWeight(int32_t slot) const;
    // Throws std::runtime_error "this groom has no texture map named <map>".
    virtual std::shared_ptr<TexturePaint> texturePaint(const std::string& map, int32_t channels,
                                                       int32_t size);
    virtual void endPaint();
    // "r", "g", "b", "a", anything else all channels.
    virtual std::string previewChannels() const;
    // Live previews; nulls and empty names clear them.
    virtual void setPreviewGuides(std::shared_ptr<const GuideHierarchy> guides, bool shot) = 0;
    virtual void setPreviewPartsFlow(std::shared_ptr<const PartSet> parts,
                                     std::shared_ptr<const FlowSet> flow) = 0;
    virtual void setPreviewMap(const std::string& map,
                               std::shared_ptr<const std::vector<float>> values,
                               int32_t channels) = 0;
    virtual void setPreviewTexture(const std::string& map,
                                   std::shared_ptr<const TexturePreview> preview) = 0;
    // Ending tells whether the groom changed underneath while the stroke was live.
    virtual bool setStrokeActive(bool active) = 0;
    virtual void commit(StrokeEdit&& edit) = 0;
    virtual void report(const std::string& message) = 0;
};

} // namespace velloran
