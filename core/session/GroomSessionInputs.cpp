/*
 * Turns the groom's scalp, guides, history, parts, flow and correctives into the inputs a graph
 * evaluation reads. refreshInputs makes two meshes: groomScalpMesh_, joined and with vertex maps,
 * and graphScalp_, the same mesh or its subdivision. The other steps carry guides, history, parts
 * and flow onto graphScalp_ and build the active hierarchy there, and setGraphInputs hands the
 * results over. Nearly every step keeps its last result beside a key or source pointer and
 * rebuilds when that changes. The steps depend on each other's members, so prepareInputs fixes
 * their order.
 */
#include "session/GroomSession.h"

#include "fields/scalpWithVertexMaps.h"
#include "graph/GraphInputs.h"
#include "graph/graphTimeQueries.h"
#include "guides/FlowField.h"
#include "guides/GuideHierarchy.h"
#include "guides/PartLines.h"
#include "mesh/ScalpMesh.h"
#include "mesh/SubdivisionPlan.h"
#include "mesh/scalpPieces.h"
#include "mesh/subdivideScalp.h"
#include "session/publishGroomInputs.h"
#include "strands/ScalpHistory.h"
#include "strands/addressKey.h"
#include "strands/hash.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace velloran {

namespace {

constexpr const char* kTopologyWarning =
    "the scalp's vertex order or triangles differ from the groom's: strands are rooted again by "
    "position";

// The scalp at its rest pose: itself without rest points.
std::shared_ptr<const ScalpMesh> restPoseOf(const std::shared_ptr<const ScalpMesh>& scalp) {
    // With no rest points, or no scalp, the same pointer comes back and no mesh is built.
    if (!scalp || scalp->restPoints().empty())
        return scalp;
    return std::make_shared<const ScalpMesh>(scalp->withPoints(scalp->restPoints()));
}

// A frame count of a history that fits none of the scalps becomes an empty frame.
std::shared_ptr<const ScalpHistory> historyWithFrames(const ScalpHistory& history,
                                                      std::vector<std::vector<Vec3f>> frames) {
    // The times are passed on unchanged, so callers keep one entry per source frame, even if it is
    // empty.
    return makeScalpHistory(history.step, std::move(frames), history.times);
}

// Starts from 0, so an empty map or negative levels give 0, which means no subdivision.
int highestLevel(const std::map<std::string, int>& levels) {
    int level = 0;
    for (const auto& [name, pieceLevel] : levels)
        level = std::max(level, pieceLevel);
    return level;
}

// Tells whether a layer's weight can change with time. Keys weighing 0.5 and 0.5 give false, 0 and
// 1 give true; without keys, the layer counts as changing unless it holds on both sides.
bool layerAnimates(const CorrectiveLayer& layer) {
    if (layer.weightCurve.empty())
        return !layer.holdBefore || !layer.holdAfter;
    return std::any_of(layer.weightCurve.begin(), layer.weightCurve.end(),
                       [&](const CorrectiveWeightKey& key) {
                           return key.weight != layer.weightCurve.front().weight;
                       });
}

} // namespace

// The order matters: refreshInputs sets the meshes that guides, history and parts are carried to,
// sessionTime_ must be set before the correctives are blended, and carryToScalp sets partsInUse_
// and flowInUse_, which prepareFollow dereferences.
void GroomSession::prepareInputs(double time, std::vector<std::string>& warnings,
                                 std::vector<SessionMessage>& messages) {
    refreshInputs(warnings);
    refreshGuidesAndHistory();
    currentHierarchy();
    sessionTime_ = time;
    updateActiveHierarchy();
    carryToScalp();
    prepareFollow(messages);
}

void GroomSession::refreshInputs(std::vector<std::string>& warnings) {
    if (!scalpMapsError_.empty())
        warnings.push_back(scalpMapsError_);

    // A groom topology of 0 skips the check. While the difference lasts, the warning is added on
    // every call.
    if (groom_.scalp && groom_.topology != 0) {
        const uint64_t key =
            hashCombine(groom_.scalp->topologyHash(), uint64_t{groom_.scalp->points().size()});
        if (key != topologyCheckKey_) {
            topologyCheckKey_ = key;
            topologyDiffers_ = groom_.scalp->topologyHash() != groom_.topology;
        }
        if (topologyDiffers_)
            warnings.push_back(kTopologyWarning);
    }

    const std::shared_ptr<const ScalpMesh> joined = joinedScalp();
    std::shared_ptr<const ScalpMesh> pieces;
    const int level = subdivisionLevel(joined, pieces);
    const bool paintedOn = paintedValues_ != nullptr;
    // Zero when the pieces need no mesh of their own, so the key then depends on the joined scalp,
    // maps and paint alone.
    const uint64_t piecesKey = pieces && pieces != joined ? pieces->topologyHash() : 0;
    const uint64_t key =
        hashCombine(hashCombine(hashCombine(joined ? joined->contentKey() : 0, scalpMapsHash_),
                                paintedOn ? paintRevision_ : 0),
                    piecesKey);
    // A new paint revision counts only while painted values are present; without them 0 stands in
    // its place.
    if (key != groomScalpKey_ || !groomScalpMesh_) {
        const uint64_t mapsKey =
            hashCombine(hashCombine(scalpMapsHash_, paintedOn ? paintRevision_ : 0), piecesKey);
        // Only the points moved: the maps already applied stay.
        if (joined && groomScalpMesh_ && groomScalpSource_ &&
            groomScalpMesh_ != groomScalpSource_ && mapsKey == groomScalpMapsKey_ &&
            joined->sameTopology(*groomScalpSource_)) {
            // Taken only when the kept mesh is not its own source, the maps, paint and pieces are
            // unchanged and the topology matches. The mapped mesh then gets the new points, and
            // mapWarnings_ stays valid because no map is applied again.
            groomScalpMesh_ =
                std::make_shared<const ScalpMesh>(groomScalpMesh_->withPoints(joined->points()));
        } else {
            mapWarnings_.clear();
            groomScalpMesh_ =
                pieces ? scalpWithVertexMaps(pieces, scalpMaps_, paintedMapName_,
                                             paintedValues_.get(), &mapWarnings_, paintedChannels_)
                       : nullptr;
        }
        groomScalpKey_ = key;
        groomScalpMapsKey_ = mapsKey;
        groomScalpSource_ = joined;
    }
    // Added even when the mesh was reused, so a caller sees the warnings of the last map
    // application every time.
    warnings.insert(warnings.end(), mapWarnings_.begin(), mapWarnings_.end());

    if (level > 0 && groomScalpMesh_) {
        if (groomScalpMesh_ != graphScalpSource_ || !graphScalp_ ||
            graphScalp_->refinedLevel() != level) {
            // subdivideScalp receives the last refined mesh together with the mesh it was made
            // from. graphScalpSource_ must therefore still hold the old source during the call and
            // is replaced only after it.
            const auto previous = graphScalp_ != groomScalpMesh_ ? graphScalp_ : nullptr;
            graphScalp_ = subdivideScalp(groomScalpMesh_, level, graphScalpSource_, previous);
            graphScalpSource_ = groomScalpMesh_;
        }
    } else {
        // At level 0 both members share one mesh. carryToScalp compares the two pointers to tell
        // whether anything has to be remapped.
        graphScalp_ = groomScalpMesh_;
        graphScalpSource_ = nullptr;
    }
}

// Tries the cheapest way first: the same mesh addresses return the kept join, the same topology
// gets new points, and anything else is joined from scratch. With no named scalps it returns
// groom_.scalp itself, which joinedHistory uses to recognise that nothing was joined.
std::shared_ptr<const ScalpMesh> GroomSession::joinedScalp() {
    if (groom_.scalps.empty() || !groom_.scalp) {
        joinedScalpValue_ = nullptr;
        joinedScalpBase_ = nullptr;
        joinedScalpList_.clear();
        return groom_.scalp;
    }
    // Entries are compared position by position, so the same scalps in another order do not match.
    const auto sameEntries = [&](auto sameMesh) {
        if (joinedScalpList_.size() != groom_.scalps.size())
            return false;
        for (std::size_t i = 0; i < groom_.scalps.size(); ++i)
            if (joinedScalpList_[i].name != groom_.scalps[i].name ||
                !sameMesh(*joinedScalpList_[i].mesh, *groom_.scalps[i].mesh))
                return false;
        return true;
    };
    if (joinedScalpValue_ && joinedScalpBase_ == groom_.scalp &&
        sameEntries([](const ScalpMesh& a, const ScalpMesh& b) { return &a == &b; }))
        return joinedScalpValue_;

    bool moved = false;
    if (joinedScalpValue_ && joinedScalpBase_ && joinedScalpBase_->sameTopology(*groom_.scalp) &&
        sameEntries([](const ScalpMesh& a, const ScalpMesh& b) { return a.sameTopology(b); })) {
        // The same meshes in new poses: only the points are joined again.
        std::vector<Vec3f> points = groom_.scalp->points();
        // Points are appended in list order behind those of the main scalp, and entries without a
        // piece in the kept join are skipped.
        for (const NamedScalp& entry : groom_.scalps)
            if (joinedScalpValue_->piece(entry.name))
                points.insert(points.end(), entry.mesh->points().begin(),
                              entry.mesh->points().end());
        // Guards the point order by count: 100 main points with pieces of 20 and 30 must meet a
        // join of 150. On any other total, moved stays false and the scalps are joined anew.
        if (points.size() == joinedScalpValue_->points().size()) {
            joinedScalpValue_ =
                std::make_shared<const ScalpMesh>(joinedScalpValue_->withPoints(std::move(points)));
            moved = true;
        }
    }
    if (!moved) {
        ExtraScalps extras;
        for (const NamedScalp& entry : groom_.scalps)
            extras.emplace_back(entry.name, entry.mesh);
        joinedScalpValue_ = joinScalps(groom_.scalp, extras);
    }
    joinedScalpBase_ = groom_.scalp;
    joinedScalpList_ = groom_.scalps;
    return joinedScalpValue_;
}

// Gives a level for the main scalp and one for each extra piece, taken from the Scalp nodes of the
// document. The highest request wins: nodes asking 1 and 3 for the main scalp give 3. A piece that
// no node asks for takes the main level.
std::map<std::string, int> GroomSession::subdivisionLevels() const {
    const int base = groom_.scalp ? groom_.scalp->subdivisionLevels() : 0;
    struct PieceLevel {
        int own = 0;
        // -1 means that no node has asked, which keeps it apart from a request for level 0.
        int asked = -1;
    };
    std::map<std::string, PieceLevel> pieces;
    for (const NamedScalp& entry : groom_.scalps)
        if (entry.mesh && isExtraScalpName(entry.name))
            pieces.try_emplace(entry.name, PieceLevel{entry.mesh->subdivisionLevels(), -1});

    int main = -1;
    if (document_)
        for (const auto& [id, node] : document_->graph.nodes) {
            if (node.op->typeName() != "Scalp")
                continue;
            const ParamSet& params = node.op->params();
            const std::string subdivision = params.getString("subdivision", "");
            const auto piece = pieces.find(params.getString("input", ""));
            // A node whose input matches no extra piece counts towards the main scalp.
            if (piece == pieces.end())
                main = std::max(main, parseSubdivisionLevel(subdivision, base));
            else
                piece->second.asked = std::max(
                    piece->second.asked, parseSubdivisionLevel(subdivision, piece->second.own));
        }
    // Reached when no node set a level for the main scalp, so the mesh's own levels decide through
    // matchRender.
    if (main < 0)
        main = parseSubdivisionLevel("matchRender", base);

    std::map<std::string, int> levels{{"scalp", main}};
    for (const auto& [name, piece] : pieces)
        levels[name] = piece.asked >= 0 ? piece.asked : main;
    return levels;
}

int GroomSession::maxSubdivisionLevel() const { return highestLevel(subdivisionLevels()); }

// Returns the one level the whole mesh is refined to, and hands back through pieces the mesh to
// refine. With the main scalp at 1 and a piece at 3 the level is 3, and withPieceSubdivision
// receives the separate levels. A null scalp gives 0 and null pieces.
int GroomSession::subdivisionLevel(const std::shared_ptr<const ScalpMesh>& scalp,
                                   std::shared_ptr<const ScalpMesh>& pieces) const {
    pieces = scalp;
    if (!scalp)
        return 0;
    if (scalp->pieces().empty())
        return maxSubdivisionLevel();
    const std::map<std::string, int> levels = subdivisionLevels();
    const int level = highestLevel(levels);
    pieces = withPieceSubdivision(scalp, levels, level);
    return level;
}

std::shared_ptr<const ScalpMesh>
GroomSession::subdividedScalp(std::shared_ptr<const ScalpMesh> scalp) const {
    std::shared_ptr<const ScalpMesh> pieces;
    const int level = subdivisionLevel(scalp, pieces);
    return level > 0 && pieces ? subdivideScalp(pieces, level) : pieces;
}

// Relies on refreshInputs having set graphScalp_ and groomScalpMesh_. On a subdivided scalp the
// guides are copied before being attached, so the groom's own set keeps its roots; otherwise they
// are passed on as they are.
void GroomSession::refreshGuidesAndHistory() {
    const bool subdivided = graphScalp_ && graphScalp_->refinedLevel() > 0;
    if (subdivided && groom_.guides) {
        if (groom_.guides != carriedGuidesSource_ ||
            graphScalp_->surfaceKey() != carriedGuidesKey_) {
            auto carried = std::make_shared<GuideSet>(*groom_.guides);
            carried->attachToScalp(*graphScalp_);
            carriedGuides_ = std::move(carried);
            carriedGuidesSource_ = groom_.guides;
            carriedGuidesKey_ = graphScalp_->surfaceKey();
        }
    } else {
        carriedGuides_ = groom_.guides;
        // Forgetting the source makes the guides attach again once the scalp is subdivided.
        carriedGuidesSource_ = nullptr;
        carriedGuidesKey_ = 0;
    }

    const std::shared_ptr<const ScalpHistory> history = joinedHistory();
    if (!subdivided || !history || !groomScalpMesh_) {
        carriedHistory_ = history;
        return;
    }
    if (history == carriedHistorySource_ && groomScalpMesh_ == carriedHistoryScalp_)
        return;
    const auto plan = SubdivisionPlan::of(*groomScalpMesh_, graphScalp_->refinedLevel());
    std::vector<std::vector<Vec3f>> frames;
    frames.reserve(history->frames.size());
    // Frames hold points of the unrefined mesh, so only those with its point count can be refined.
    // For a cage of 100 points, a frame of 100 is refined and one of 90 becomes empty, keeping its
    // place.
    for (const std::vector<Vec3f>& frame : history->frames)
        frames.push_back(frame.size() == plan->cagePointCount ? plan->refinePoints(frame)
                                                              : std::vector<Vec3f>{});
    carriedHistory_ = historyWithFrames(*history, std::move(frames));
    carriedHistorySource_ = history;
    carriedHistoryScalp_ = groomScalpMesh_;
}

// Makes the history fit the joined scalp. With 100 main points and 150 joined, a frame of 150 is
// kept, a frame of 100 gets the last 50 joined points appended, and one of 120 becomes empty.
std::shared_ptr<const ScalpHistory> GroomSession::joinedHistory() {
    const std::shared_ptr<const ScalpHistory>& history = groom_.scalpHistory;
    const std::shared_ptr<const ScalpMesh> joined = joinedScalp();
    if (!history || !joined || joined == groom_.scalp)
        return history;
    // The joined mesh is part of the test because its current points fill the frames: a moved
    // named scalp needs new ones.
    if (history == joinedHistorySource_ && joined == joinedHistoryScalp_)
        return joinedHistoryValue_;
    const std::size_t joinedCount = joined->points().size();
    const std::size_t ownCount = groom_.scalp->points().size();
    // Empty frames count as fitting, so a history made of full and empty frames is shared without
    // a copy.
    const bool fits = std::all_of(history->frames.begin(), history->frames.end(),
                                  [&](auto& f) { return f.empty() || f.size() == joinedCount; });
    if (fits) {
        joinedHistoryValue_ = history;
    } else {
        // The named scalps do not move with the history: their current points fill the frames.
        const std::vector<Vec3f> extra(
            joined->points().begin() + static_cast<std::ptrdiff_t>(std::min(ownCount, joinedCount)),
            joined->points().end());
        std::vector<std::vector<Vec3f>> frames;
        frames.reserve(history->frames.size());
        for (const std::vector<Vec3f>& frame : history->frames) {
            if (frame.size() == joinedCount) {
                frames.push_back(frame);
            } else if (frame.size() == ownCount) {
                std::vector<Vec3f> points = frame;
                points.insert(points.end(), extra.begin(), extra.end());
                frames.push_back(std::move(points));
            } else {
                frames.emplace_back();
            }
        }
        joinedHistoryValue_ = historyWithFrames(*history, std::move(frames));
    }
    joinedHistorySource_ = history;
    joinedHistoryScalp_ = joined;
    return joinedHistoryValue_;
}

// The warnings can be dropped here, as refreshInputs reports them again on its next call.
std::shared_ptr<const ScalpMesh> GroomSession::scalp() {
    std::vector<std::string> ignored;
    refreshInputs(ignored);
    return graphScalp_;
}

std::shared_ptr<const ScalpMesh> GroomSession::groomScalp() {
    std::vector<std::string> ignored;
    refreshInputs(ignored);
    return groomScalpMesh_;
}

// Fits the scaled hierarchy to the current scalp, before edits, cache guides and correctives. At
// level 0 the joined scalp is enough; above that the inputs are refreshed first, so that
// graphScalp_ is up to date. The result is kept until the hierarchy revision or the scalp's
// surface key changes.
std::shared_ptr<const GuideHierarchy> GroomSession::currentHierarchy() {
    std::shared_ptr<const ScalpMesh> scalp = joinedScalp();
    if (scalp && maxSubdivisionLevel() > 0) {
        std::vector<std::string> ignored;
        refreshInputs(ignored);
        scalp = graphScalp_;
    }
    const uint64_t scalpKey = scalp ? scalp->surfaceKey() : 0;
    if (currentHierarchyValid_ && currentHierarchyRevision_ == hierarchyRevision_ &&
        currentHierarchyScalpKey_ == scalpKey)
        return currentHierarchyValue_;
    // Marked valid before the null return, so a missing hierarchy is remembered as well.
    currentHierarchyValid_ = true;
    currentHierarchyRevision_ = hierarchyRevision_;
    currentHierarchyScalpKey_ = scalpKey;
    currentHierarchyValue_ = nullptr;
    if (!scaledHierarchy_)
        return nullptr;

    std::shared_ptr<const GuideHierarchy> source = scaledHierarchy_;
    // Guides drawn on another topology are first fitted to the rest pose, so the current pose
    // moves them as it moves the scalp.
    if (scalp && !scalp->restPoints().empty() && source->scalpTopology != 0 &&
        source->scalpTopology != scalp->topologyHash()) {
        // Built from the rest content and the topology rather than from the surface key, so the
        // fit to rest is kept apart from the fit to the current pose.
        const uint64_t key = hashCombine(scalp->restContentKey(), scalp->topologyHash());
        if (restedHierarchySource_ != source || restedHierarchyKey_ != key || !restedHierarchy_) {
            auto rested = std::make_shared<GuideHierarchy>(*source);
            rested->refresh(restPoseOf(scalp).get());
            restedHierarchy_ = std::move(rested);
            restedHierarchySource_ = source;
            restedHierarchyKey_ = key;
        }
        source = restedHierarchy_;
    }
    // refresh changes the hierarchy it is called on, so it works on a copy and the scaled or
    // rested source stays reusable.
    auto refreshed = std::make_shared<GuideHierarchy>(*source);
    refreshed->refresh(scalp.get());
    currentHierarchyValue_ = std::move(refreshed);
    return currentHierarchyValue_;
}

// Builds what the graph sees from the edited hierarchy or, without one, the current one: first the
// cache guides' curves, then the correctives. strokeHierarchyValue_ is the same without the
// correctives.
void GroomSession::updateActiveHierarchy() {
    const std::shared_ptr<const GuideHierarchy> base =
        editedHierarchy_ ? editedHierarchy_ : currentHierarchy();
    if (editedHierarchyFinal_) {
        // A final edit goes to the graph without cache guides or correctives. Clearing the valid
        // flag forces a rebuild once the edit is gone, even if the key then equals the old one.
        activeHierarchyValue_ = base;
        activeHierarchyValid_ = false;
        return;
    }
    const bool cacheGuidesApply = groom_.cacheGuides && base;
    const bool correctivesApply = base && !correctives_.empty();

    uint64_t key = hashCombine(addressKey(base.get()), currentHierarchyRevision_);
    key = hashCombine(key, graphScalp_ ? graphScalp_->surfaceKey() : 0);
    key = hashCombine(key, cacheGuidesApply ? cacheGuidesHash_ : 0);
    if (correctivesApply)
        key = withCorrectivesKey(key);
    // The key knows the base only by address, which says nothing of its content, so an edited
    // hierarchy is processed again on every call.
    if (!editedHierarchy_ && activeHierarchyValid_ && key == activeHierarchyKey_)
        return;
    activeHierarchyKey_ = key;
    activeHierarchyValid_ = true;
    strokeHierarchyValue_ = activeHierarchyValue_ = base;
    if (!cacheGuidesApply && !correctivesApply)
        return;

    auto copy = std::make_shared<GuideHierarchy>(*base);
    if (cacheGuidesApply) {
        copy->followScalp(*groom_.cacheGuides, graphScalp_.get());
        // Without correctives the copy is finished and can be shared. With them it is about to be
        // blended, so the stroke value is left null and strokeHierarchy makes its own copy when
        // asked.
        strokeHierarchyValue_ = correctivesApply ? nullptr : copy;
    }
    if (correctivesApply)
        blendCorrectives(*copy, graphScalp_.get());
    activeHierarchyValue_ = std::move(copy);
}

// Adds whatever blendCorrectives depends on: the revision, the slot weights and the time. Callers
// use it only when there are correctives, so that without them a new time alone rebuilds nothing.
uint64_t GroomSession::withCorrectivesKey(uint64_t key) const {
    key = hashCombine(hashCombine(key, correctivesRevision_), uint64_t{slotWeightsOn_});
    for (const auto& [slot, weight] : slotWeights_)
        key = hashCombine(hashCombine(key, static_cast<uint64_t>(slot)), weight);
    return hashCombine(key, sessionTime_);
}

void GroomSession::blendCorrectives(GuideHierarchy& hierarchy, const ScalpMesh* scalp) const {
    if (!slotWeightsOn_) {
        correctives_.blendAt(hierarchy, sessionTime_, scalp, nullptr);
        return;
    }
    // Weights go onto a copy, so the stored layers are not scaled again on each blend. A slot
    // without an entry gets 1: with only slot 2 set to 0.5, slot 3 keeps 1.
    Correctives weighted = correctives_;
    applySlotWeights(weighted.layers, [&](int32_t slot) {
        const auto found = slotWeights_.find(slot);
        return found == slotWeights_.end() ? 1.0f : found->second;
    });
    weighted.blendAt(hierarchy, sessionTime_, scalp, nullptr);
}

// Brings the inputs up to date outside prepareInputs and blends at the session time set last. An
// edited hierarchy counts even when the guide text is blank.
std::shared_ptr<const GuideHierarchy> GroomSession::activeHierarchy() {
    if (!hierarchy_ && !editedHierarchy_)
        return nullptr;
    if (guideTextBlank() && !editedHierarchy_)
        return nullptr;
    std::vector<std::string> ignored;
    refreshInputs(ignored);
    updateActiveHierarchy();
    return activeHierarchyValue_;
}

// Supplies the value updateActiveHierarchy left null because correctives were to follow. It
// refreshes nothing itself: source, cache guides and scalp are used as the last update left them.
std::shared_ptr<const GuideHierarchy> GroomSession::strokeHierarchy() {
    if (!strokeHierarchyValue_ && groom_.cacheGuides) {
        const std::shared_ptr<const GuideHierarchy> source =
            editedHierarchy_ ? editedHierarchy_ : currentHierarchyValue_;
        if (source) {
            auto copy = std::make_shared<GuideHierarchy>(*source);
            copy->followScalp(*groom_.cacheGuides, graphScalp_.get());
            strokeHierarchyValue_ = std::move(copy);
        }
    }
    return strokeHierarchyValue_;
}

// Moves parts and flow from the groom's mesh to the refined one, then builds the lines and field
// the graph reads. partsInUse_ and flowInUse_ do not own what they point to: a member of the
// session or a running preview, which must outlive their use.
void GroomSession::carryToScalp() {
    std::shared_ptr<const SubdivisionPlan> plan;
    if (groomScalpMesh_ && graphScalp_ && groomScalpMesh_ != graphScalp_)
        plan = subdivisionPlanFor(*groomScalpMesh_, *graphScalp_);
    const uint64_t planKey =
        plan ? hashCombine(hashCombine(hashCombine(groomScalpMesh_->topologyHash(),
                                                   groomScalpMesh_->uvHash()),
                                       addressKey(plan.get())),
                           groomScalpMesh_->piecesHash())
             : 0;

    partsInUse_ = &parts_;
    // A preview is used as it is, without remapping, and takes precedence over the stored parts.
    if (previewParts_) {
        partsInUse_ = previewParts_.get();
    } else if (plan && !parts_.parts.empty()) {
        const uint64_t key = hashCombine(partSetHash(parts_), planKey);
        if (key != carriedPartsKey_) {
            carriedParts_ = remapPartSet(parts_, *plan);
            carriedPartsKey_ = key;
        }
        partsInUse_ = &carriedParts_;
    }

    flowInUse_ = &flow_;
    if (previewFlow_) {
        flowInUse_ = previewFlow_.get();
    } else if (plan && !flow_.empty()) {
        const uint64_t key =
            hashCombine(hashCombine(flowSetHash(flow_), planKey), groomScalpMesh_->restPoseKey());
        if (key != carriedFlowKey_) {
            // When rest points exist, both meshes are taken at rest, so the current deformation
            // does not enter the remapped flow. The plan translates each root location to the
            // refined mesh.
            const bool rest = !groomScalpMesh_->restPoints().empty();
            const auto from = rest ? restPoseOf(groomScalpMesh_) : groomScalpMesh_;
            const auto to = rest ? restPoseOf(graphScalp_) : graphScalp_;
            carriedFlow_ = remapFlowSet(flow_, *from, *to, [plan](const StrandRoot& location) {
                return plan->refinedLocation(location);
            });
            carriedFlowKey_ = key;
        }
        flowInUse_ = &carriedFlow_;
    }

    const uint64_t surface = graphScalp_ ? graphScalp_->surfaceKey() : 0;
    const bool wantLines = !partsInUse_->parts.empty() && graphScalp_;
    const uint64_t linesKey = hashCombine(partSetHash(*partsInUse_), surface);
    // The second test covers what the key cannot show: lines that are missing though wanted, or
    // still held though no longer wanted.
    if (linesKey != partLinesKey_ || (partLines_ != nullptr) != wantLines) {
        partLines_ =
            wantLines ? std::make_shared<const PartLines>(*partsInUse_, *graphScalp_) : nullptr;
        partLinesKey_ = linesKey;
    }
    const bool wantField = !flowInUse_->empty() && graphScalp_;
    const uint64_t fieldKey = hashCombine(flowSetHash(*flowInUse_), surface);
    if (fieldKey != flowFieldKey_ || (flowField_ != nullptr) != wantField) {
        flowField_ =
            wantField ? std::make_shared<const FlowField>(*flowInUse_, *graphScalp_) : nullptr;
        flowFieldKey_ = fieldKey;
    }
}

// True as soon as one source depends on time: the live graph, a scalp history or an enabled
// corrective layer with offsets.
bool GroomSession::readsTime() const {
    if (liveGraph_ && graphReadsTime(liveGraph_->graph, liveGraph_->output))
        return true;
    if (groom_.scalpHistory)
        return true;
    return std::any_of(correctives_.layers.begin(), correctives_.layers.end(),
                       [&](const CorrectiveLayer& layer) {
                           if (!layer.enabled || layer.offsets.empty())
                               return false;
                           // While slot weights are on, layers with a slot of 0 or more do not
                           // count; a layer with slot -1 is still judged by its own curve.
                           if (layer.slot >= 0 && slotWeightsOn_)
                               return false;
                           return layerAnimates(layer);
                       });
}

// Adds the shown simulation guides to the groom's inputs; setGroomGraphInputs alone leaves them
// out.
void GroomSession::setGraphInputs(GraphInputs& inputs) const {
    for (const auto& [name, record] : simulations_)
        if (record->shownGuides)
            inputs.set(simCacheKey(name), record->shownGuides, record->shownKey);
    setGroomGraphInputs(inputs);
}

void GroomSession::setGroomGraphInputs(GraphInputs& inputs) const {
    // The node being previewed is skipped here, so its stored edits do not compete with the
    // preview set below under the same key.
    for (const auto& [name, node] : sculptNodes_)
        if (!sculptPreviewEdits_ || name != sculptPreviewNode_)
            inputs.set(sculptKey(name), node.edits, node.hash);
    if (sculptPreviewEdits_)
        inputs.set(sculptKey(sculptPreviewNode_), sculptPreviewEdits_, sculptPreviewHash_);
    // The whole set switches together, the history below included: scalp, guides, hierarchy, lines
    // and field must lie on the same pose.
    if (following_)
        setGroomInputs(inputs, followRestScalp_, restGuides_, followHierarchy_, restPartLines_,
                       restFlowField_);
    else
        setGroomInputs(inputs, graphScalp_, carriedGuides_, activeHierarchyValue_, partLines_,
                       flowField_);
    setMeshInputs(inputs, groom_.colliders);
    setNamedInputs(inputs, scaledControls());
    setScalpMapInputs(inputs, groom_.maps);
    setScalpHistoryInput(inputs, following_ ? restScalpHistory_ : carriedHistory_);
}

// Nothing has to be invalidated here: the weights are part of withCorrectivesKey, so the next
// update sees the change. An empty map still switches slot weights on, with 1 for every slot.
void GroomSession::setSlotWeights(std::map<int, float> weights) {
    if (slotWeightsOn_ && weights == slotWeights_)
        return;
    slotWeightsOn_ = true;
    slotWeights_ = std::move(weights);
}

// Switches back to the layers as stored; the flag is in the corrective key too, so the next update
// blends again.
void GroomSession::clearSlotWeights() {
    slotWeightsOn_ = false;
    slotWeights_.clear();
}

} // namespace velloran
