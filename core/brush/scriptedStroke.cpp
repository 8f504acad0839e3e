/*
 * Runs a stroke given as world points by choosing one target: a sculpt node's edits, a scalp map,
 * flow, parts or guides. The helpers collect their changes in a shared StrokeEdit, which reaches
 * the host in a single commit at the end. Groom sections are checked for a refusal before their
 * text is parsed, and flow and part data pass through a ScalpLink on the way in and out. Work
 * happens on copies or parsed data, except for texture painting, which changes texels in place and
 * has to undo them on failure.
 */
#include "brush/scriptedStroke.h"

#include "brush/BrushTool.h"
#include "brush/MapStampPlan.h"
#include "brush/ScalpLink.h"
#include "brush/StrokeEdit.h"
#include "brush/StrokeHost.h"
#include "brush/brushStrokes.h"
#include "brush/creationStrokes.h"
#include "brush/dabWeightKernels.h"
#include "brush/freezeMask.h"
#include "brush/mapStamps.h"
#include "brush/recordSculptEdits.h"
#include "brush/scalpMapValues.h"
#include "brush/strokeCommitRefusal.h"
#include "fields/ScalpMaps.h"
#include "guides/FlowSet.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"
#include "guides/PartSet.h"
#include "guides/applySculptEdits.h"
#include "guides/sculptGuideHierarchy.h"
#include "images/TexturePaint.h"
#include "images/vertexMapBrushes.h"
#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace velloran {

namespace {

// Covers both a null pointer and a mesh without triangles, so code after this call may dereference
// the scalp and look up closest points on it.
void requireScalp(const std::shared_ptr<const ScalpMesh>& scalp) {
    if (!scalp || scalp->triangles().empty())
        throw std::runtime_error("the groom has no scalp mesh");
}

// Asks for the refusal while the edit is still whole and moves it into the host afterwards. The
// caller must not use the edit again once this returns.
void commitChecked(StrokeHost& host, StrokeEdit&& edit) {
    if (const std::string refusal = strokeCommitRefusal(host, edit); !refusal.empty())
        throw std::runtime_error(refusal);
    host.commit(std::move(edit));
}

// A radius of zero or below becomes 1e-6, so the stamps and weights are given a positive one.
float scriptedRadius(const BrushParams& brush) { return std::max(brush.worldRadius, 1e-6f); }

// Smooth and paint are the two brush modes that work on maps; with paintKind "guides", or in
// another mode, the stroke goes on to the parts, flow and guides.
bool paintsMap(const BrushToolSettings& settings) {
    return settings.tool == BrushToolKind::brush &&
           (settings.brush.mode == BrushMode::smooth || settings.brush.mode == BrushMode::paint) &&
           settings.paintKind != "guides";
}

// The infinite search distance means a stroke point far off the surface still finds its nearest
// place on the scalp.
SurfacePoint closestOnScalp(const ScalpMesh& scalp, const Vec3f& point) {
    return scalp.closestPoint(point, std::numeric_limits<float>::infinity());
}

// Rebuilds the sculpted guides from the fed guides and the stored edits, strokes that temporary
// hierarchy, then turns the difference back into edits. The hierarchy itself is dropped at the
// end; what gets stored is the set of keys.
uint64_t sculptStroke(StrokeHost& host, BrushToolSettings& settings, const std::string& node,
                      const std::shared_ptr<const ScalpMesh>& scalp,
                      const std::vector<Vec3f>& points, StrokeEdit& edit) {
    if (const std::string refusal = sculptRefusal(settings); !refusal.empty())
        throw std::invalid_argument(refusal);
    requireScalp(scalp);
    const SculptTarget target = host.sculptTarget(node);
    SculptEdits recorded;
    recorded.guides = target.edits;
    const float strength = static_cast<float>(target.strength);
    // Kept until after the stroke because recordSculptEdits compares against it as the starting
    // shape. It must come from the same edits, strength and scalp as the later recording, or
    // untouched guides would count as moved.
    const std::shared_ptr<const GuideSet> shaped =
        target.guides ? applySculptEdits(target.guides, recorded, strength, target.scalp.get())
                      : nullptr;
    // A target without guides gets an empty hierarchy. Recording is then skipped, the edits stay
    // equal to the target's, and the function returns without a commit.
    const std::shared_ptr<GuideHierarchy> guides =
        shaped ? sculptGuideHierarchy(*shaped, node, scalp.get())
               : std::make_shared<GuideHierarchy>();
    settings.brush.level = 0;
    settings.brush.group.clear();
    settings.setSelection(*guides, {},
                          settings.selectedOnly ? host.selectedGuides() : std::vector<uint64_t>(),
                          settings.selectedOnly ? host.softSelectRadius() : 0.0f);
    strokeGuides(*guides, *scalp, settings.brush, points);
    if (target.guides)
        recordSculptEdits(recorded, *target.guides, *guides, strength, target.scalp.get(),
                          shaped.get());
    // A stroke that reached nothing leaves the edits equal, so no commit is made for it.
    if (recorded.guides == target.edits)
        return 0;
    // Has to come before the parse below: the section is rewritten as a whole, and the new text
    // must not be built on one that could not be read.
    if (const std::string refusal = strokeCommitRefusal(host, StrokeSection::sculptData);
        !refusal.empty())
        throw std::runtime_error(refusal);
    // The section holds the edits of several nodes, so it is read in full and one entry is
    // replaced; the other nodes' edits are written back with it.
    SculptData all = SculptEdits::fromJson(host.sectionText(StrokeSection::sculptData));
    // A node whose last edit was brushed away loses its entry instead of keeping an empty one.
    if (recorded.guides.empty())
        all.erase(node);
    else
        all[node] = recorded;
    edit.setAfter(StrokeSection::sculptData, SculptEdits::toJson(all));
    commitChecked(host, std::move(edit));
    return 0;
}

// Paints into a vertex map or a texture and returns what stampStroke counted. Vertex values are
// edited in a local copy and written back as a section, while texels change inside the host's
// TexturePaint.
uint64_t paintStroke(StrokeHost& host, const BrushToolSettings& settings,
                     const std::shared_ptr<const ScalpMesh>& scalp,
                     const std::vector<Vec3f>& points, StrokeEdit& edit) {
    requireScalp(scalp);
    const float radius = scriptedRadius(settings.brush);
    const std::string& name = settings.brush.attribute;
    if (name.empty())
        throw std::invalid_argument("-attribute names the map to paint");
    const ScalpMaps& maps = host.scalpMaps();
    // An existing map decides the channel count, so a 4-channel map stays one; a new name starts
    // with 1 channel.
    const int32_t channels = scalpMapChannels(maps, name);
    const MapStampPlan stamp = strokeStampPlan(settings, settings.brush, channels, false,
                                               std::abs(settings.brush.strength));
    MapPaintTarget target;
    target.channels = channels;
    uint64_t count = 0;
    if (settings.paintKind == "vertices") {
        // The surface being painted may differ from the stroke's scalp, and the values must match
        // its own vertex count. Without a usable one the stroke's scalp takes its place.
        std::shared_ptr<const ScalpMesh> surface = host.paintScalp();
        if (!surface || surface->triangles().empty())
            surface = scalp;
        std::vector<float> values =
            scalpMapValues(maps, name, channels, surface->points().size(), nullptr);
        // Neighbours are built for smoothing alone; painting gets an empty table and saves the
        // pass over the mesh.
        const VertexNeighbors topology = settings.brush.mode == BrushMode::smooth
                                             ? vertexNeighbors(*surface)
                                             : VertexNeighbors();
        // The target points at these locals, so both have to outlive stampStroke, and values may
        // be moved out only after it has returned.
        target.values = &values;
        target.topology = &topology;
        count = static_cast<uint64_t>(stampStroke(target, *surface, stamp, points, radius));
        edit.setAfter(StrokeSection::scalpMaps,
                      writeScalpMaps(withVertexMap(maps, name, std::move(values), channels)));
        commitChecked(host, std::move(edit));
        return count;
    }
    const std::shared_ptr<TexturePaint> paint =
        host.texturePaint(name, channels, settings.textureSize);
    if (!paint)
        throw std::runtime_error("the groom has no texture map named " + name);
    // When a recording is already open, this stroke joins it: it neither starts, takes nor reverts
    // the recording, and edit.texturePaint stays unset. That is left to whoever opened it.
    const bool opened = !paint->recording();
    if (opened)
        paint->beginEdit();
    target.texture = paint.get();
    try {
        count = static_cast<uint64_t>(stampStroke(target, *scalp, stamp, points, radius));
    } catch (...) {
        // The texels change in place: a stroke that fails must not keep them.
        if (opened)
            paint->applyEdit(paint->takeEdit(), false);
        // The error still reaches the caller once the texels are back, so the commit below is
        // skipped.
        throw;
    }
    if (opened)
        edit.texturePaint = paint->takeEdit();
    edit.textureMap = name;
    host.commit(std::move(edit));
    return count;
}

// Moves the stroke points onto the scalp, then either combs the flow along them or adds sinks
// there, depending on flowSink. The sign of the strength gives the direction, so a negative one
// reverses the stroke.
void flowStroke(StrokeHost& host, const BrushToolSettings& settings,
                const std::shared_ptr<const ScalpMesh>& scalp, const std::vector<Vec3f>& points,
                StrokeEdit& edit) {
    requireScalp(scalp);
    std::vector<Vec3f> centres;
    centres.reserve(points.size());
    for (const Vec3f& point : points)
        centres.push_back(closestOnScalp(*scalp, point).position);
    const float radius = scriptedRadius(settings.brush);
    const bool reverse = settings.brush.strength < 0.0f;
    if (const std::string refusal = strokeCommitRefusal(host, StrokeSection::flowData);
        !refusal.empty())
        throw std::runtime_error(refusal);
    const ScalpLink link = makeScalpLink(host, scalp);
    // Stored flow belongs to the base scalp and the stroke runs on the current one, so the data is
    // converted here and converted back before it is written. Leaving out either half would store
    // positions of the wrong scalp.
    FlowSet flow = link.flowToStroke(readFlowSet(host.sectionText(StrokeSection::flowData)));
    if (settings.flowSink.empty())
        applyFlowStroke(flow, *scalp, settings, centres, worldDabWeight(centres, radius),
                        0.5f * radius, reverse);
    else
        addFlowSinks(flow, *scalp, settings, centres, radius, reverse);
    edit.setAfter(StrokeSection::flowData, writeFlowSet(link.flowToBase(flow)));
    commitChecked(host, std::move(edit));
}

// Shared by the part tool and the brush's pass over parts. The refusal test stands before the read
// so that a section which could not be read is not replaced.
PartSet readStrokeParts(const StrokeHost& host, const ScalpLink& link) {
    if (const std::string refusal = strokeCommitRefusal(host, StrokeSection::partData);
        !refusal.empty())
        throw std::runtime_error(refusal);
    return link.partsToStroke(readPartSet(host.sectionText(StrokeSection::partData)));
}

// Adds the drawn line in the stroke scalp's terms and stores the whole part set converted back to
// the base.
void partStroke(StrokeHost& host, const BrushToolSettings& settings,
                const std::shared_ptr<const ScalpMesh>& scalp, const std::vector<Vec3f>& points,
                StrokeEdit& edit) {
    requireScalp(scalp);
    const ScalpLink link = makeScalpLink(host, scalp);
    PartSet parts = readStrokeParts(host, link);
    addPartStroke(parts, *scalp, settings, points);
    edit.setAfter(StrokeSection::partData, writePartSet(link.partsToBase(parts)));
    commitChecked(host, std::move(edit));
}

// The brush's pass over part lines and flow arrows; false when it touches no guides either.
bool partsFlowStroke(StrokeHost& host, const BrushToolSettings& settings,
                     const std::shared_ptr<const ScalpMesh>& scalp,
                     const std::vector<Vec3f>& points, StrokeEdit& edit) {
    // Parts and flow add their sections to the same edit, and a section where the stroke changed
    // nothing is left out of it.
    if (settings.targetParts) {
        requireScalp(scalp);
        const ScalpLink link = makeScalpLink(host, scalp);
        PartSet parts = readStrokeParts(host, link);
        if (strokeParts(parts, *scalp, settings.brush, points) != 0)
            edit.setAfter(StrokeSection::partData, writePartSet(link.partsToBase(parts)));
    }
    if (settings.targetFlow) {
        requireScalp(scalp);
        if (const std::string refusal = strokeCommitRefusal(host, StrokeSection::flowData);
            !refusal.empty())
            throw std::runtime_error(refusal);
        const ScalpLink link = makeScalpLink(host, scalp);
        FlowSet flow = link.flowToStroke(readFlowSet(host.sectionText(StrokeSection::flowData)));
        if (strokeFlow(flow, *scalp, settings.brush, points) != 0)
            edit.setAfter(StrokeSection::flowData, writeFlowSet(link.flowToBase(flow)));
    }
    // True sends the caller on to guideStroke with this same edit, so parts, flow and guides land
    // in one commit.
    return settings.targetGuides;
}

// Strokes the host's editable guides and puts the whole hierarchy into the edit without
// committing; scriptedStroke does that, so changes from partsFlowStroke go along.
void guideStroke(StrokeHost& host, BrushToolSettings& settings,
                 const std::shared_ptr<const ScalpMesh>& scalp, const std::vector<Vec3f>& points,
                 StrokeEdit& edit) {
    const std::shared_ptr<GuideHierarchy> guides = host.editableGuides();
    settings.setSelection(*guides, host.hiddenGroups(),
                          settings.selectedOnly ? host.selectedGuides() : std::vector<uint64_t>(),
                          settings.selectedOnly ? host.softSelectRadius() : 0.0f);
    requireScalp(scalp);
    // The ids present before the stroke are the means to tell new guides from old ones below, so
    // they must be collected before place or draw adds any.
    std::set<uint64_t> before;
    for (const HierarchyGuide& guide : guides->guides)
        before.insert(guide.id);
    const BrushToolKind tool = settings.tool;
    if (tool == BrushToolKind::place)
        for (const Vec3f& point : points)
            placeGuidesAt(*guides, *scalp, settings, closestOnScalp(*scalp, point), false);
    else if (tool == BrushToolKind::draw)
        drawGuideStroke(*guides, *scalp, settings, points);
    else
        strokeGuides(*guides, *scalp, settings.brush, points);
    // Only place and draw count as creating guides here; for other tools the solo setting has no
    // effect.
    if ((tool == BrushToolKind::place || tool == BrushToolKind::draw) &&
        settings.newGuides.soloNewGuides) {
        std::vector<uint64_t> added;
        for (const HierarchyGuide& guide : guides->guides)
            if (!before.count(guide.id))
                added.push_back(guide.id);
        // Skipped when nothing was added, for instance when no stroke point gave a guide, so the
        // freeze values stay as they were.
        if (!added.empty())
            soloGuides(*guides, added,
                       settings.brush.freezeAttribute.empty() ? "freeze"
                                                              : settings.brush.freezeAttribute);
    }
    edit.setAfter(StrokeSection::guideData, writeGuideHierarchy(*guides));
}

} // namespace

// The order of the tests sets the priority: an active sculpt node takes the stroke whatever the
// tool, then map painting, then the tool itself. Those paths return by themselves, and what
// remains falls through to the guides.
uint64_t scriptedStroke(StrokeHost& host, BrushToolSettings settings,
                        const std::vector<Vec3f>& points) {
    const std::shared_ptr<const ScalpMesh> scalp = host.scalp();
    StrokeEdit edit;
    edit.label = settings.toolName();
    if (const std::string node = host.sculptNode(); !node.empty())
        return sculptStroke(host, settings, node, scalp, points, edit);
    if (paintsMap(settings))
        return paintStroke(host, settings, scalp, points, edit);
    switch (settings.tool) {
    case BrushToolKind::flow:
        flowStroke(host, settings, scalp, points, edit);
        return 0;
    case BrushToolKind::part:
        partStroke(host, settings, scalp, points, edit);
        return 0;
    case BrushToolKind::brush:
        // With guides not targeted, the stroke ends here and commits whatever parts and flow have
        // put into the edit.
        if (!partsFlowStroke(host, settings, scalp, points, edit)) {
            commitChecked(host, std::move(edit));
            return 0;
        }
        break;
    default:
        break;
    }
    guideStroke(host, settings, scalp, points, edit);
    commitChecked(host, std::move(edit));
    return 0;
}

} // namespace velloran
