/*
 * Turns each frame of strands into curves through one of two writers, chosen once in the
 * constructor by the engine option. In either layout the barbs are thinned, shafts are stripped if
 * the options ask for it, and the strands are split if a channel is named. The groom layout splits
 * before it strips, because a group's shafts may first be copied out as its guides. Summaries are
 * taken after the first successful write and the frame count rises last, so a frame the writer
 * refuses changes neither.
 */
#include "exchange/AlembicGroomWriter.h"

#include "exchange/AlembicCurvesWriter.h"
#include "exchange/AlembicGroomCurvesWriter.h"
#include "exchange/StrandGroup.h"
#include "exchange/featherLayerNames.h"
#include "strands/FeatherBarbs.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace velloran {

namespace {

bool validPointCount(uint64_t points) { return points == 0 || (points >= 2 && points <= 4096); }

// The resampling target of a group, 0 when it keeps its points.
uint64_t targetPoints(const AlembicGroomOptions& options, bool barbs) {
    // The barb count wins only in a group with barbs and only when set: with 16 points per strand
    // and 8 barb points, a group with barbs gives 8 and one without gives 16; with 0 barb points
    // both give 16.
    const uint64_t target =
        barbs && options.barbPoints != 0 ? options.barbPoints : options.pointsPerStrand;
    return target >= 2 ? target : 0;
}

AlembicObjectSummary summaryOf(const AlembicGroomOptions& options, const StrandGroup& group,
                               std::string objectPath) {
    AlembicObjectSummary summary;
    summary.objectPath = std::move(objectPath);
    summary.groupName = group.name;
    summary.groupId = group.id;
    summary.barbs = group.hasBarbs;
    summary.strandCount = group.strands.strandCount();
    summary.pointsPerStrand = targetPoints(options, group.hasBarbs);
    if (summary.pointsPerStrand != 0) {
        summary.minPoints = summary.maxPoints = summary.pointsPerStrand;
    } else if (summary.strandCount > 0) {
        // Starts at the largest value so that the first strand replaces it: strands of 5, 9 and 7
        // points give 5 and 9. An empty group does not get here and keeps 0 for both bounds.
        summary.minPoints = UINT64_MAX;
        for (uint64_t s = 0; s < summary.strandCount; ++s) {
            const uint64_t points = group.strands.strandPointCount(s);
            summary.minPoints = std::min(summary.minPoints, points);
            summary.maxPoints = std::max(summary.maxPoints, points);
        }
    }
    return summary;
}

} // namespace

std::string AlembicGroomOptions::check() const {
    // Written as a negated range so that NaN, which fails these comparisons, is refused too; the
    // two checks below do the same.
    if (!(barbDensity > 0.0f && barbDensity <= 1.0f))
        return "the barb density must be above 0 and at most 1";
    if (!(barbWidthScale > 0.0f))
        return "the barb width scale must be positive";
    if (!(scale > 0.0f))
        return "the scale must be positive";
    if (!validPointCount(pointsPerStrand))
        return "points per strand must be 0 or 2 to 4096";
    if (!validPointCount(barbPoints))
        return "barb points must be 0 or 2 to 4096";
    return {};
}

bool AlembicGroomOptions::stripsShafts(const StrandSet& strands) const {
    return shaftsChosen ? !keepShafts : anyFeatherLayerPoints(strands.feathers);
}

struct AlembicGroomWriter::State {
    AlembicGroomOptions options;
    std::string name;
    // The constructor sets exactly one of the two writers; writeFrame and close tell the layout by
    // which one is there.
    std::unique_ptr<AlembicGroomCurvesWriter> groomWriter;
    std::unique_ptr<AlembicCurvesWriter> curvesWriter;
    std::vector<AlembicObjectSummary> objects;
    uint64_t frameCount = 0;

    void recordSummaries(const std::vector<StrandGroup>& groups,
                         const std::vector<std::string>& paths) {
        if (frameCount != 0)
            return;
        // Path i belongs to group i. The groom layout passes no paths, so its summaries get an
        // empty one.
        for (std::size_t i = 0; i < groups.size(); ++i)
            objects.push_back(summaryOf(options, groups[i], i < paths.size() ? paths[i] : ""));
    }

    void writePlainFrame(const StrandSet& strands, const ScalpMesh* scalp);
    void writeGroomFrame(const StrandSet& strands, const StrandSet* guides, const ScalpMesh* scalp);
};

void AlembicGroomWriter::State::writePlainFrame(const StrandSet& strands, const ScalpMesh* scalp) {
    StrandSet s = applyBarbDensity(strands, options.barbDensity, options.barbWidthScale);
    if (options.stripsShafts(strands))
        s = stripFeatherShafts(s);
    std::vector<StrandGroup> groups;
    if (!options.groupChannel.empty()) {
        groups = splitStrandGroups(strandGroupsByChannel(s, options.groupChannel, name,
                                                         featherLayerNames(strands.feathers)),
                                   options.maxGroupStrands);
        std::vector<CurvesGroup> curvesGroups;
        curvesGroups.reserve(groups.size());
        // Only pointers to the strands are stored, so groups must keep its elements in place until
        // writeStrandGroups returns.
        for (const StrandGroup& group : groups)
            curvesGroups.push_back(
                {group.name, &group.strands, group.hasBarbs ? options.barbPoints : 0});
        curvesWriter->writeStrandGroups(curvesGroups, scalp);
    } else {
        curvesWriter->writeStrands(s, scalp, nullptr);
        // Asked before s is moved away: the braces below are evaluated left to right, so a call
        // placed after the move would see a moved-from set.
        const bool barbs = hasFeathers(s);
        groups.push_back(StrandGroup{0, name, std::move(s), barbs});
    }
    recordSummaries(groups, curvesWriter->objectPaths());
}

void AlembicGroomWriter::State::writeGroomFrame(const StrandSet& strands, const StrandSet* guides,
                                                const ScalpMesh* scalp) {
    if (guides != nullptr && guides->strandCount() == 0)
        guides = nullptr;
    StrandSet s = applyBarbDensity(strands, options.barbDensity, options.barbWidthScale);
    const bool strip = options.stripsShafts(strands);
    std::vector<StrandGroup> groups;
    if (!options.groupChannel.empty()) {
        groups = strandGroupsByChannel(s, options.groupChannel, name,
                                       featherLayerNames(strands.feathers));
        // Shafts taken as guides live here, so the groom groups may point at them.
        std::vector<std::optional<StrandSet>> shaftGuides(groups.size());
        // These entries point into groups and shaftGuides. Both have their final size before the
        // loop, so no element moves before writeGroomGroups has read them.
        std::vector<GroomGroup> groomGroups;
        groomGroups.reserve(groups.size());
        bool guidesGiven = false;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            StrandGroup& group = groups[g];
            const StrandSet* groupGuides = nullptr;
            // The caller's guides go to the first group without barbs and to no other. For groups
            // hair, feathers, hair the first gets them, the second its own shafts if featherGuides
            // is set, the third none; if all groups have barbs they go nowhere.
            if (!group.hasBarbs) {
                if (!guidesGiven)
                    groupGuides = guides;
                guidesGiven = true;
            } else if (options.featherGuides) {
                // Must come before the stripping below, which takes the shafts out of the group. A
                // group without shafts keeps a null guide pointer.
                StrandSet shafts = onlyShafts(group.strands);
                if (shafts.strandCount() > 0) {
                    shaftGuides[g] = std::move(shafts);
                    groupGuides = &*shaftGuides[g];
                }
            }
            if (strip)
                group.strands = stripFeatherShafts(group.strands);
            groomGroups.push_back({group.id, group.name, &group.strands, groupGuides});
        }
        groomWriter->writeGroomGroups(groomGroups, scalp);
    } else {
        if (strip)
            s = stripFeatherShafts(s);
        groomWriter->writeGroom(s, guides, scalp);
        const bool barbs = hasFeathers(s);
        groups.push_back(StrandGroup{0, name, std::move(s), barbs});
    }
    recordSummaries(groups, {});
}

AlembicGroomWriter::AlembicGroomWriter(const std::string& path, const std::string& name,
                                       double startTime, double frameDuration,
                                       AlembicGroomOptions options) {
    const std::string problem = options.check();
    if (!problem.empty())
        throw std::invalid_argument(problem);
    auto state = std::make_unique<State>();
    state->options = std::move(options);
    state->name = name;
    if (state->options.engine == 0) {
        state->groomWriter =
            std::make_unique<AlembicGroomCurvesWriter>(path, name, name, startTime, frameDuration);
        // Has to precede the first frame, since it acts only on strands objects created after it.
        state->groomWriter->setIridescenceAsAO(state->options.iridescenceAsAO);
    } else {
        AlembicCurvesOptions curves;
        curves.scale = state->options.scale;
        curves.pointsPerStrand = state->options.pointsPerStrand;
        curves.uvsPerPoint = true;
        curves.fillRootWidths = true;
        state->curvesWriter =
            std::make_unique<AlembicCurvesWriter>(path, name, startTime, frameDuration, curves);
    }
    state_ = std::move(state);
}

// Defaulted here and not in the header, where State is incomplete and unique_ptr could not delete
// it.
AlembicGroomWriter::~AlembicGroomWriter() = default;

void AlembicGroomWriter::writeFrame(const StrandSet& strands, const StrandSet* guides,
                                    const ScalpMesh* scalp) {
    State& s = *state_;
    if (s.groomWriter)
        s.writeGroomFrame(strands, guides, scalp);
    else
        s.writePlainFrame(strands, scalp);
    ++s.frameCount;
}

void AlembicGroomWriter::close() {
    if (state_->groomWriter)
        state_->groomWriter->close();
    if (state_->curvesWriter)
        state_->curvesWriter->close();
}

// Empty until the first frame has been written, unchanged after that; the reference lives as long
// as the writer.
const std::vector<AlembicObjectSummary>& AlembicGroomWriter::objects() const {
    return state_->objects;
}

} // namespace velloran
