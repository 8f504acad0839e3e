/*
 * Supplies what a host gets when it implements only the pure virtual operations: a neutral answer
 * where a stroke can carry on without the feature, and an exception where the caller names a node
 * or map this default cannot provide. Some defaults forward to another virtual operation, so
 * overriding that one changes both answers.
 */
#include "brush/StrokeHost.h"

#include "guides/GuideHierarchy.h"
#include "guides/SculptEdits.h"

#include <stdexcept>

namespace velloran {

StrokeHost::~StrokeHost() = default;

// Goes through the virtual canStroke, so a host that overrides only that one also decides whether
// strokes begin.
bool StrokeHost::beginStroke() { return canStroke(); }

bool StrokeHost::canStroke() { return true; }

std::shared_ptr<const ScalpMesh> StrokeHost::paintScalp() const { return scalp(); }

std::shared_ptr<GuideHierarchy> StrokeHost::editableGuides() const {
    // Holding the shared pointer keeps the source hierarchy alive until the copy is done.
    const std::shared_ptr<const GuideHierarchy> current = guides();
    return current ? std::make_shared<GuideHierarchy>(*current)
                   : std::make_shared<GuideHierarchy>();
}

// A constant stamp compares equal every time, so a host whose content changes has to override
// this.
uint64_t StrokeHost::revision() const { return 0; }

std::shared_ptr<const GuideHierarchy> StrokeHost::shotGuides() const { return sculptedGuides(); }

std::string StrokeHost::sectionError(StrokeSection) const { return {}; }

std::string StrokeHost::sculptNode() const { return {}; }

SculptTarget StrokeHost::sculptTarget(const std::string& node) {
    throw std::runtime_error("this host cannot sculpt node " + node);
}

void StrokeHost::setSculptEdits(const std::string&, std::shared_ptr<const SculptEdits>,
                                std::shared_ptr<const GuideHierarchy>) {}

std::vector<uint64_t> StrokeHost::selectedGuides() const { return {}; }

float StrokeHost::softSelectRadius() const { return 0.0f; }

std::set<std::string> StrokeHost::hiddenGroups() const { return {}; }

int32_t StrokeHost::curveSegments() const { return 0; }

bool StrokeHost::shotMode() const { return false; }

double StrokeHost::shotTime() const { return 0.0; }

int32_t StrokeHost::shotFrame() const { return 0; }

bool StrokeHost::hasSlotWeights() const { return false; }

float StrokeHost::slotWeight(int32_t) const { return 1.0f; }

std::shared_ptr<TexturePaint> StrokeHost::texturePaint(const std::string& map, int32_t, int32_t) {
    throw std::runtime_error("this groom has no texture map named " + map);
}

void StrokeHost::endPaint() {}

std::string StrokeHost::previewChannels() const { return "rgb"; }

} // namespace velloran
