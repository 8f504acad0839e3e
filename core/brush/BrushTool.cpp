/*
 * Turns pointer input into groom edits. A press starts a stroke at once or, with the modifier
 * held, waits until a move makes it a smoothing stroke or a release makes it a click. beginStroke
 * picks one of four targets: a painted map, a sculpt node, a corrective or the base groom. The
 * dabs then work on private copies shown as previews, and endStroke commits the result to the
 * matching target. Cancelling drops the copies and clears the previews. The members describe one
 * stroke at a time, so the calls must come in the order press, move, release.
 */
#include "brush/BrushTool.h"

#include "brush/ScalpVisibility.h"
#include "brush/StrokeEdit.h"
#include "brush/StrokeHost.h"
#include "brush/ToolView.h"
#include "brush/brushSymmetry.h"
#include "brush/freezeMask.h"
#include "brush/mirroredGuides.h"
#include "brush/pickGuidePoint.h"
#include "brush/smoothingModifier.h"
#include "guides/FlowSet.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"
#include "guides/PartSet.h"
#include "guides/applySculptEdits.h"
#include "guides/sculptGuideHierarchy.h"
#include "images/TexturePaint.h"
#include "mesh/ScalpMesh.h"
#include "session/TexturePreview.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace velloran {

namespace {

const char* const sculptRefusalText =
    "Velloran sculpt: only shaping brushes (comb, smooth, lift, length, twist, curl, straighten, "
    "attract, cut, direction, noise) shape a Sculpt node's guides (pick no Sculpt node to place, "
    "draw, erase, paint or part)";

const char* const shotRefusalText =
    "Velloran corrective: only shaping brushes record into a corrective (pick the Base groom in "
    "Sculpt > Correctives to place, draw, erase, paint or part)";

// The constructor installs this as the clock. It is monotonic, so changes to the wall clock cannot
// make time run backwards within a stroke.
int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool hasTriangles(const std::shared_ptr<const ScalpMesh>& scalp) {
    return scalp && !scalp->triangles().empty();
}

// Clicks and picks use a radius a hand can hit, whatever the brush size.
float pickRadius(const BrushToolSettings& settings) {
    // A radius of 3 picks with 8, and one of 200 picks with 60.
    return std::clamp(settings.radius, 8.0f, 60.0f);
}

std::string maskName(const BrushParams& brush) {
    return brush.freezeAttribute.empty() ? "freeze" : brush.freezeAttribute;
}

// True when guides made by this stroke are to be soloed at its end; beginStroke and endGuideStroke
// both ask, the first to note the old ids and the second to find the new ones.
bool isPlacing(const BrushToolSettings& settings) {
    return (settings.tool == BrushToolKind::place || settings.tool == BrushToolKind::draw) &&
           settings.newGuides.soloNewGuides;
}

} // namespace

// An empty result means the stroke may go ahead. Smooth is listed below but still refused when it
// works on a map, as a Sculpt node takes edits to guides. Shape, paint, erase and slide fall to
// the default and are refused, as is every tool other than the brush.
std::string sculptRefusal(const BrushToolSettings& settings) {
    if (settings.tool == BrushToolKind::brush) {
        const bool paintsMap =
            (settings.brush.mode == BrushMode::smooth || settings.brush.mode == BrushMode::paint) &&
            settings.paintKind != "guides";
        switch (settings.brush.mode) {
        case BrushMode::comb:
        case BrushMode::smooth:
        case BrushMode::lift:
        case BrushMode::length:
        case BrushMode::twist:
        case BrushMode::curl:
        case BrushMode::straighten:
        case BrushMode::attract:
        case BrushMode::cut:
        case BrushMode::direction:
        case BrushMode::noise:
            if (!paintsMap)
                return {};
            break;
        default:
            break;
        }
    }
    return sculptRefusalText;
}

BrushTool::BrushTool() : clock(steadyNanoseconds) { target.strength = 1.0; }

// No host is at hand here, so a stroke still open is dropped from this object alone and no preview
// is cleared.
BrushTool::~BrushTool() {
    if (active || painting)
        cancel(nullptr);
}

// Looks at the mode and kind but not at the tool, so callers test for the brush tool first.
bool BrushTool::paintsMap() const {
    return (settings.brush.mode == BrushMode::smooth || settings.brush.mode == BrushMode::paint) &&
           settings.paintKind != "guides";
}

bool BrushTool::strokeChanged() const { return changed || painted || partsChanged || flowChanged; }

bool BrushTool::press(StrokeHost& host, const ToolView& view, float x, float y, float p,
                      int32_t flags) {
    pressure = p;
    invert = (flags & strokeInvertFlag) != 0;
    // Without the modifier the stroke begins now and the result tells whether it did. With it, the
    // position is stored and nothing is edited yet; the result is then simply the invert flag.
    if (!(flags & strokeModifierFlag))
        return beginStroke(host, view, x, y);
    pressX = x;
    pressY = y;
    pendingPress = true;
    return invert;
}

void BrushTool::move(StrokeHost& host, const ToolView& view, float x, float y, float p) {
    pressure = p;
    if (pendingPress) {
        // A held press becomes a stroke beyond 4 units: a move of (3, 3) is 4.24 and starts it,
        // (3, 2) is 3.6 and waits. With other tools the press stays pending until release.
        if (std::hypot(x - pressX, y - pressY) > 4.0f && settings.tool == BrushToolKind::brush) {
            // Must be saved before the smoothing modifier changes the brush, or there would be no
            // mode to go back to.
            savedMode = settings.brush.mode;
            pendingPress = false;
            modifierActive = true;
            applySmoothingModifier(settings.brush);
            // Starts at the point of the press, so the distance already covered is not lost; the
            // code below then continues to the present position. After a refusal the mode is put
            // back and the press is no longer pending, so later moves do not try again.
            if (!beginStroke(host, view, pressX, pressY)) {
                restoreBrushMode(settings.brush, savedMode);
                modifierActive = false;
            }
        }
        if (pendingPress)
            return;
    }
    if (active)
        continueStroke(host, view, x, y, p);
}

StrokeRelease BrushTool::release(StrokeHost& host, const ToolView& view) {
    if (pendingPress) {
        pendingPress = false;
        // The click's own result is ignored: the caller learns that it was a click even if nothing
        // changed.
        if (settings.tool == BrushToolKind::brush && !paintsMap())
            click(host, view, pressX, pressY);
        return StrokeRelease::click;
    }
    const bool wasActive = active;
    if (active)
        endStroke(host, view);
    // Restored after endStroke, so the stroke is committed under the settings it ran with.
    if (modifierActive) {
        modifierActive = false;
        restoreBrushMode(settings.brush, savedMode);
    }
    return wasActive ? StrokeRelease::stroke : StrokeRelease::none;
}

// Clicking a guide solos it with its mirrored partners through the freeze mask; clicking beside
// the guides removes that mask. Returns true only if an edit was handed to the host and committed.
// With a Sculpt node picked it does nothing.
bool BrushTool::click(StrokeHost& host, const ToolView& view, float x, float y) {
    if (!host.sculptNode().empty() || !host.beginStroke())
        return false;
    const std::shared_ptr<const GuideHierarchy> sculpted = host.sculptedGuides();
    const std::shared_ptr<const GuideHierarchy> guides = host.guides();
    const std::shared_ptr<const ScalpMesh> scalp = host.scalp();
    Vec3f origin, direction;
    if (!sculpted || !guides || !view.ray(x, y, &origin, &direction))
        return false;
    const std::string mask = maskName(settings.brush);
    // The pick uses the sculpted guides, which are what the user sees, while the edit goes into a
    // copy of the base guides.
    GuideHierarchy copy = *guides;
    GuidePick pick;
    bool edited = false;
    if (pickGuidePoint(*sculpted, view, x, y, pickRadius(settings), origin, direction, nullptr,
                       &pick)) {
        // A guide found in the sculpted set can be absent from the base, and then there is nothing
        // to mark.
        if (!copy.guide(pick.guide->id))
            return false;
        const std::string before = writeGuideHierarchy(copy);
        const std::vector<uint64_t> ids =
            mirroredGuides(*sculpted, {pick.guide->id}, brushSymmetry(settings.brush, scalp.get()));
        soloGuides(copy, ids, mask);
        // Comparing the written text shows whether soloing changed anything, so a second click on
        // a guide already soloed adds no edit. The brush still takes over the guide's level and
        // group below.
        edited = writeGuideHierarchy(copy) != before;
        settings.brush.level = sculpted->groupLevel(pick.guide->group);
        const GuideGroup* group = sculpted->group(pick.guide->group);
        settings.brush.group = group ? group->name : std::string();
    } else {
        edited = dropGuideAttribute(copy, mask);
    }
    if (!edited)
        return false;
    StrokeEdit edit;
    edit.label = "solo";
    edit.setAfter(StrokeSection::guideData, writeGuideHierarchy(copy));
    return commitEdit(host, std::move(edit));
}

// Sets the brush to the level and group of the guide under the pointer without editing the groom.
// Returns that level, or -2 if the host allows no stroke or nothing is hit.
int32_t BrushTool::pick(StrokeHost& host, const ToolView& view, float x, float y) {
    if (!host.canStroke())
        return -2;
    const std::shared_ptr<const GuideHierarchy> guides = host.sculptedGuides();
    Vec3f origin, direction;
    if (!guides || !view.ray(x, y, &origin, &direction))
        return -2;
    GuidePick picked;
    if (!pickGuidePoint(*guides, view, x, y, pickRadius(settings), origin, direction, nullptr,
                        &picked))
        return -2;
    settings.brush.level = guides->groupLevel(picked.guide->group);
    const GuideGroup* group = guides->group(picked.guide->group);
    settings.brush.group = group ? group->name : std::string();
    return settings.brush.level;
}

// Returns false, with no stroke active, when the host, the scalp, the sculpt target or the tool
// rules it out. The checks come before the guides are copied, so a refused stroke costs little.
bool BrushTool::beginStroke(StrokeHost& host, const ToolView& view, float x, float y) {
    if (!host.beginStroke())
        return false;
    strokeScalp = host.scalp();
    if (!hasTriangles(strokeScalp)) {
        host.report("Velloran brush: the groom has no scalp mesh");
        return false;
    }
    scalpLink = makeScalpLink(host, strokeScalp);
    refreshVisibility(strokeScalp, view);
    dabCache.reset();
    shot = host.shotMode();
    sculpting = false;

    const std::string node = host.sculptNode();
    if (!node.empty()) {
        if (const std::string refusal = sculptRefusal(settings); !refusal.empty()) {
            host.report(refusal);
            return false;
        }
        try {
            target = host.sculptTarget(node);
            // The sign is ignored, so -0.5 is accepted. The throw lands in the handler just below,
            // which gives this case the same report and clean-up as a target that could not be
            // read.
            if (std::abs(target.strength) < 0.001)
                throw std::invalid_argument("its strength is 0: raise it to sculpt");
        } catch (const std::exception& error) {
            resetTarget();
            host.report("Velloran sculpt: " + node + ": " + error.what());
            return false;
        }
        // The recording begins with the edits the node already holds, so the stroke adds to them.
        // A Sculpt node takes precedence over shot mode, which is switched off here.
        recordedEdits.guides = target.edits;
        shot = false;
        sculpting = true;
    }
    if (shot &&
        !(settings.tool == BrushToolKind::brush && settings.brush.mode != BrushMode::erase &&
          settings.brush.mode != BrushMode::paint)) {
        host.report(shotRefusalText);
        return false;
    }

    if (settings.tool == BrushToolKind::brush && paintsMap()) {
        painting = true;
        editedGuides = nullptr;
        previewParts = nullptr;
        previewFlow = nullptr;
        partsChanged = flowChanged = partsFlowTouched = false;
        // A map stroke has no guides to preview, so the guide, part and flow copies are cleared
        // first. If painting cannot begin, the flag is taken back so that no later call treats
        // this as a paint stroke.
        if (!beginPaint(host)) {
            painting = false;
            return false;
        }
        active = true;
        changed = anchored = false;
        host.setStrokeActive(true);
        strokeAt(host, view, x, y, true);
        return true;
    }

    painting = false;
    if (sculpting) {
        // Rebuilds the guides as the node shows them now, with its edits applied at its strength.
        // That state is kept in sculptStart, and the stroke works on a hierarchy made from it, or
        // on an empty one if there is no result.
        SculptEdits edits;
        edits.guides = target.edits;
        sculptStart = applySculptEdits(target.guides, edits, static_cast<float>(target.strength),
                                       target.scalp.get());
        editedGuides = sculptStart ? sculptGuideHierarchy(*sculptStart, node, strokeScalp.get())
                                   : std::make_shared<GuideHierarchy>();
    } else {
        // A corrective starts from the sculpted guides and a base stroke from the unsculpted ones.
        // The hierarchy is copied because the dabs change it in place and the host's own must stay
        // as it is.
        const std::shared_ptr<const GuideHierarchy> source =
            shot ? host.sculptedGuides() : host.guides();
        editedGuides =
            source ? std::make_shared<GuideHierarchy>(*source) : std::make_shared<GuideHierarchy>();
    }
    // Hidden groups are not passed on while sculpting. Without selectedOnly the list is empty and
    // the soft radius 0.
    settings.setSelection(*editedGuides, sculpting ? std::set<std::string>() : host.hiddenGroups(),
                          settings.selectedOnly ? host.selectedGuides() : std::vector<uint64_t>(),
                          settings.selectedOnly ? host.softSelectRadius() : 0.0f);
    previewParts = nullptr;
    previewFlow = nullptr;
    partsChanged = flowChanged = partsFlowTouched = false;
    if (!shot && !sculpting)
        loadPartsFlow(host);

    // Noted before the first dab, while every guide is still an old one. If ids 1 and 2 are here
    // and the stroke ends with 1, 2 and 7, then 7 is new.
    existingIds.clear();
    if (isPlacing(settings))
        for (const HierarchyGuide& guide : editedGuides->guides)
            existingIds.insert(guide.id);
    active = true;
    changed = anchored = false;
    if (sculpting)
        host.setStrokeActive(true);
    // The first dab comes before the previews are published, so they already show it.
    strokeAt(host, view, x, y, true);
    host.setPreviewPartsFlow(previewParts, previewFlow);
    publishPreview(host);
    return true;
}

// Loads parts and flow only where the stroke can change them. An erasing brush follows the erase
// switches and other modes the target switches; the part tool needs parts here only when inverted.
// If the flow cannot be read after the parts were, the error is reported and the parts stay
// loaded.
void BrushTool::loadPartsFlow(StrokeHost& host) {
    const bool brush = settings.tool == BrushToolKind::brush;
    const bool erase = settings.brush.mode == BrushMode::erase;
    const bool parts = (brush && (erase ? settings.eraseParts : settings.targetParts)) ||
                       (settings.tool == BrushToolKind::part && invert);
    const bool flow = brush && (erase ? settings.eraseFlow : settings.targetFlow);
    try {
        if (parts)
            previewParts = std::make_shared<PartSet>(
                scalpLink.partsToStroke(readPartSet(host.sectionText(StrokeSection::partData))));
        if (flow)
            previewFlow = std::make_shared<FlowSet>(
                scalpLink.flowToStroke(readFlowSet(host.sectionText(StrokeSection::flowData))));
    } catch (const std::exception& error) {
        host.report(std::string("Velloran brush: ") + error.what());
    }
    // An empty set becomes null, so later code has one test for nothing to edit.
    if (previewParts && previewParts->parts.empty())
        previewParts = nullptr;
    if (previewFlow && previewFlow->pins.empty() && previewFlow->sinks.empty())
        previewFlow = nullptr;
}

// Commits first what belongs to the tool, then clears the drawn path, then leaves by one of three
// ways: paint, sculpt or guides. The painting and sculpting flags chosen at the start decide
// which.
void BrushTool::endStroke(StrokeHost& host, const ToolView& view) {
    active = false;
    dabCache.reset();
    if (settings.tool == BrushToolKind::part && !invert)
        commitParts(host);
    else if (settings.tool == BrushToolKind::flow)
        commitFlow(host, view);
    else if (settings.tool == BrushToolKind::brush && painting)
        commitPaint(host);
    drawBase = nullptr;
    path.clear();
    if (painting) {
        painting = false;
        editedGuides = nullptr;
        host.setStrokeActive(false);
        return;
    }
    if (sculpting) {
        // Has to come before resetTarget, which forgets the node and its edits.
        commitSculpt(host);
        sculpting = false;
        editedGuides = nullptr;
        resetTarget();
        return;
    }
    endGuideStroke(host);
}

// Gathers changed guides, parts and flow of a base stroke into one edit, so they are committed
// together. A corrective's guides go through commitShot instead.
void BrushTool::endGuideStroke(StrokeHost& host) {
    const bool guidesChanged = changed && editedGuides && !shot;
    if (guidesChanged && isPlacing(settings)) {
        std::vector<uint64_t> added;
        for (const HierarchyGuide& guide : editedGuides->guides)
            if (!existingIds.count(guide.id))
                added.push_back(guide.id);
        if (!added.empty())
            soloGuides(*editedGuides, added, maskName(settings.brush));
    }
    existingIds.clear();
    if (changed && editedGuides && shot)
        commitShot(host);
    const bool partsDone = partsChanged && previewParts;
    const bool flowDone = flowChanged && previewFlow;
    std::optional<StrokeEdit> edit;
    if (guidesChanged || partsDone || flowDone) {
        // Written before the previews go, so a writer's failure leaves nothing half done.
        edit.emplace();
        edit->label = settings.toolName();
        try {
            if (guidesChanged)
                edit->setAfter(StrokeSection::guideData, writeGuideHierarchy(*editedGuides));
            if (partsDone)
                edit->setAfter(StrokeSection::partData,
                               writePartSet(scalpLink.partsToBase(*previewParts)));
            if (flowDone)
                edit->setAfter(StrokeSection::flowData,
                               writeFlowSet(scalpLink.flowToBase(*previewFlow)));
        } catch (const std::exception& error) {
            host.report(std::string("Velloran brush: ") + error.what());
            // Drops the whole edit: if the guides were written but the parts failed, neither is
            // committed.
            edit.reset();
        }
    }
    host.setPreviewPartsFlow(nullptr, nullptr);
    host.setPreviewGuides(nullptr, false);
    if (edit)
        commitEdit(host, std::move(*edit));
    editedGuides = nullptr;
    previewParts = nullptr;
    previewFlow = nullptr;
}

// Also valid with no stroke running. Everything that concerns the host is skipped when it is null,
// apart from discardPaint, which receives the pointer as it is.
void BrushTool::cancel(StrokeHost* host) {
    active = false;
    // Needs target.node, so it must run before resetTarget below.
    if (sculpting && host)
        host->setSculptEdits(target.node, nullptr, nullptr);
    sculpting = false;
    resetTarget();
    drawBase = nullptr;
    editedGuides = nullptr;
    previewParts = nullptr;
    previewFlow = nullptr;
    path.clear();
    discardPaint(host);
    painting = false;
    if (host) {
        host->setStrokeActive(false);
        host->setPreviewPartsFlow(nullptr, nullptr);
        host->setPreviewGuides(nullptr, false);
    }
}

void BrushTool::resetTarget() {
    target = SculptTarget();
    sculptStart = nullptr;
    // A fresh target gets full strength, as in the constructor.
    target.strength = 1.0;
}

// Passes the previous result back in and keeps what comes out. With front-facing off, no scalp or
// no viewpoint the result is null, meaning no visibility filter.
std::shared_ptr<const ScalpVisibility>
BrushTool::refreshVisibility(std::shared_ptr<const ScalpMesh> scalp, const ToolView& view) {
    Vec3f eye, direction;
    bool orthographic = false;
    if (settings.frontFacingOnly && scalp && view.viewpoint(&eye, &direction, &orthographic))
        visibility =
            velloran::refreshVisibility(visibility, std::move(scalp), eye, direction, orthographic);
    else
        visibility = nullptr;
    return visibility;
}

} // namespace velloran
