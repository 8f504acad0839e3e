/*
 * Writes frames of strands, with optional guides, as curves objects that carry groom parameters.
 * The first frame decides through makeGroomObject which objects and parameters exist, and
 * writeGroomSample then fills them in each frame from a CurveArrays view of the strands. Writing
 * is either ungrouped, with one strands object and perhaps one for guides, or grouped, with such a
 * pair per group found again by its id. State keeps the objects and the frame count, and close
 * gives it up.
 */
#include "exchange/AlembicGroomCurvesWriter.h"

#include "exchange/CurveArrays.h"
#include "exchange/alembic/ArchiveWriter.h"
#include "exchange/alembic/CurvesWriter.h"
#include "exchange/alembic/TimeSampling.h"
#include "exchange/alembic/XformWriter.h"
#include "exchange/alembicObjectName.h"
#include "exchange/detail/alembicWriting.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace velloran {

// Held by AlembicGroomCurvesWriter::State, so they share its linkage rather than being
// file-local.
namespace detail {

// One curves object, its parameter handles and the buffers used to build their values. Each object
// has its own buffers, so strands and guides do not overwrite each other's.
struct GroomCurvesObject {
    abc::CurvesWriter curves;
    // Those from versionMajor to width are added to every object. The rest depend on the first
    // frame's data and stay invalid if it had none, which writeGroomSample tests with valid().
    abc::GeomParamWriter versionMajor, versionMinor, groupName, groupId, groomId, idLow, idHigh,
        width, guide, rootUv, color, roughness, clumpId, iridescence, ao;
    bool isGuides = false;
    // Reused from frame to frame.
    std::vector<int32_t> ints;
    // Holds first the low and then the high 32 bits of the strand ids.
    std::vector<uint32_t> halves;
    std::vector<float> floats;
    std::vector<float> widths;
    std::vector<abc::V2f> uvs;
    std::vector<Vec3f> colors;
};

// The objects of one group. id links them to the groups of later frames; name is the first frame's
// and is the one written from then on.
struct GroomGroupObjects {
    int32_t id = 0;
    std::string name;
    GroomCurvesObject strands;
    std::optional<GroomCurvesObject> guides;
};

} // namespace detail

namespace {

// Shared by all CurveArrays here, so the arrays that decide on the parameters and those that fill
// them are built alike.
constexpr int32_t curveArrayFlags = CurveArrays::visibleColorsFlag | CurveArrays::pointColorsFlag;

// A channel value rounded to the nearest int32; NaN, infinite and out-of-range values have no
// defined conversion and count as missing.
std::optional<int32_t> roundedInt32(float value) {
    if (!std::isfinite(value))
        return std::nullopt;
    // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. The range test needs double,
    // because INT32_MAX has no exact float; as a float it becomes 2147483648, and that value would
    // pass the test and overflow the cast.
    const double rounded = std::round(static_cast<double>(value));
    if (rounded < static_cast<double>(INT32_MIN) || rounded > static_cast<double>(INT32_MAX))
        return std::nullopt;
    return static_cast<int32_t>(rounded);
}

// Adds the parameters that arrays has data for. It runs once per object, so a channel that is
// absent now cannot be written later. arrays is not kept, which lets callers pass a temporary.
detail::GroomCurvesObject makeGroomObject(abc::XformWriter& top, const std::string& name,
                                          uint32_t sampling, const CurveArrays& arrays,
                                          bool isGuides, bool withAO) {
    using abc::GeometryScope;
    using abc::ParamType;
    detail::GroomCurvesObject o;
    o.isGuides = isGuides;
    o.curves = top.addCurves(name, sampling);
    abc::CurvesWriter& c = o.curves;
    o.versionMajor = c.addParam("groom_version_major", ParamType::Int32, GeometryScope::Constant);
    o.versionMinor = c.addParam("groom_version_minor", ParamType::Int32, GeometryScope::Constant);
    o.groupName = c.addParam("groom_group_name", ParamType::String, GeometryScope::Constant);
    o.groupId = c.addParam("groom_group_id", ParamType::Int32, GeometryScope::Uniform);
    o.groomId = c.addParam("groom_id", ParamType::Int32, GeometryScope::Uniform);
    // The 64-bit strand id is split over two 32-bit parameters. groom_id does not carry it; that
    // is a running number.
    o.idLow = c.addParam("velloran_strand_id_low", ParamType::UInt32, GeometryScope::Uniform);
    o.idHigh = c.addParam("velloran_strand_id_high", ParamType::UInt32, GeometryScope::Uniform);
    o.width = c.addParam("groom_width", ParamType::Float, GeometryScope::Vertex);
    if (isGuides)
        o.guide = c.addParam("groom_guide", ParamType::Int32, GeometryScope::Constant);
    if (arrays.hasRootUVs())
        o.rootUv = c.addParam("groom_root_uv", ParamType::V2f, GeometryScope::Uniform);
    // Either kind of colour is enough, as writeGroomSample spreads strand colours over the points
    // when point colours do not fit.
    if (arrays.hasColors() || !arrays.pointColors.empty())
        o.color = c.addParam("groom_color", ParamType::V3f, GeometryScope::Vertex);
    if (arrays.strandChannel("roughness") != nullptr)
        o.roughness = c.addParam("groom_roughness", ParamType::Float, GeometryScope::Uniform);
    if (arrays.strandChannel("clumpId") != nullptr)
        o.clumpId = c.addParam("groom_clump_id", ParamType::Int32, GeometryScope::Uniform);
    // groom_ao repeats the iridescence values, so it exists only beside groom_iridescence. Guides
    // get neither.
    if (!isGuides && arrays.pointChannel("iridescence") != nullptr) {
        o.iridescence = c.addParam("groom_iridescence", ParamType::Float, GeometryScope::Vertex);
        if (withAO)
            o.ao = c.addParam("groom_ao", ParamType::Float, GeometryScope::Vertex);
    }
    return o;
}

// A channel's values clamped to [0, 1]; zeros when the channel is missing.
std::span<const float> clampedUnit(const std::vector<float>* channel, uint64_t count,
                                   std::vector<float>& out) {
    // The result is a view of out, valid until out is next changed. The channel may not be longer
    // than count, as its values are written over the zeros in place. 1.7 becomes 1 and -0.2
    // becomes 0.
    out.assign(count, 0.0f);
    if (channel != nullptr)
        std::transform(channel->begin(), channel->end(), out.begin(),
                       [](float v) { return std::clamp(v, 0.0f, 1.0f); });
    return out;
}

// Sets one sample for the curves and one for each parameter the object has. A negative groupId
// means that the ids come from the strands' groupId channel, if there is one; idBase is the
// groom_id of the first curve.
void writeGroomSample(detail::GroomCurvesObject& o, const CurveArrays& arrays,
                      const std::string& groupName, int32_t groupId, int32_t idBase) {
    const StrandSet& strands = *arrays.strands;
    const uint64_t count = arrays.pointCounts.size();
    const uint64_t points = strands.pointCount();
    const std::vector<uint64_t>& ids = strands.ids.get();

    // The span may point into o.widths and is used twice, for the curves and for groom_width, so
    // that buffer must stay as it is until both are set.
    const std::span<const float> widths = detail::perPointWidths(strands, o.widths);
    abc::CurvesSample sample;
    sample.positions = strands.points.get();
    sample.vertexCounts = arrays.pointCounts;
    sample.widths = widths;
    o.curves.set(sample);

    const int32_t one = 1;
    const int32_t minor = 5;
    o.versionMajor.set(std::span<const int32_t>(&one, 1));
    o.versionMinor.set(std::span<const int32_t>(&minor, 1));
    o.groupName.set(std::span<const std::string>(&groupName, 1));

    // Covers the cases without a lookup: a group id above 0 goes to each curve, and otherwise the
    // curves start at 0.
    o.ints.assign(count, groupId > 0 ? groupId : 0);
    const std::vector<float>* groupChannel = arrays.strandChannel("groupId");
    if (groupId < 0 && groupChannel != nullptr)
        for (uint64_t i = 0; i < count; ++i) {
            const std::optional<int32_t> id = roundedInt32((*groupChannel)[i]);
            // Ids start at 1 and 0 stands for no group. A channel value of 2.6 gives 3, while 0.4,
            // -4 and NaN all give 0.
            o.ints[i] = id && *id >= 1 ? *id : 0;
        }
    o.groupId.set(std::span<const int32_t>(o.ints));
    // Reuses ints, which is possible because the group ids have already been set. With idBase 100,
    // curves 0 and 1 get 100 and 101.
    for (uint64_t i = 0; i < count; ++i)
        o.ints[i] = idBase + static_cast<int32_t>(i);
    o.groomId.set(std::span<const int32_t>(o.ints));
    o.halves.resize(count);
    // The cast keeps the low 32 bits and the shift below fetches the others. An id of
    // 0x0000000500000007 gives 7 here and 5 in idHigh; a reader joins them as high * 2^32 + low.
    for (uint64_t i = 0; i < count; ++i)
        o.halves[i] = static_cast<uint32_t>(ids[i]);
    o.idLow.set(std::span<const uint32_t>(o.halves));
    for (uint64_t i = 0; i < count; ++i)
        o.halves[i] = static_cast<uint32_t>(ids[i] >> 32);
    o.idHigh.set(std::span<const uint32_t>(o.halves));
    o.width.set(widths);
    if (o.guide.valid())
        o.guide.set(std::span<const int32_t>(&one, 1));

    if (o.rootUv.valid()) {
        // Curves without a root UV keep V2f{}, so the parameter has one value per curve even when
        // rootUvs is short or empty in this frame.
        o.uvs.assign(count, abc::V2f{});
        for (uint64_t i = 0; i < std::min<uint64_t>(count, arrays.rootUvs.size()); ++i)
            o.uvs[i] = {arrays.rootUvs[i][0], arrays.rootUvs[i][1]};
        o.rootUv.set(std::span<const abc::V2f>(o.uvs));
    }
    if (o.color.valid()) {
        // Point colours are used when there is exactly one per point. Otherwise each strand's
        // colour is repeated over its points, and strands without one get Vec3f{}.
        if (arrays.pointColors.size() == points) {
            o.color.set(std::span<const Vec3f>(arrays.pointColors));
        } else {
            // Every point is filled below, so the scratch of the last frame is not cleared.
            o.colors.resize(points);
            const std::vector<uint64_t>& offsets = strands.offsets.get();
            // Strand i covers the points from offsets[i] up to offsets[i + 1]: with offsets 0, 2,
            // 6, strand 1 colours points 2 to 5.
            for (uint64_t i = 0; i < count; ++i)
                std::fill(o.colors.begin() + static_cast<std::ptrdiff_t>(offsets[i]),
                          o.colors.begin() + static_cast<std::ptrdiff_t>(offsets[i + 1]),
                          i < arrays.strandColors.size() ? arrays.strandColors[i] : Vec3f{});
            o.color.set(std::span<const Vec3f>(o.colors));
        }
    }
    if (o.roughness.valid())
        o.roughness.set(clampedUnit(arrays.strandChannel("roughness"), count, o.floats));
    if (o.clumpId.valid()) {
        const std::vector<float>* clumps = arrays.strandChannel("clumpId");
        // Here -1 marks a curve without a clump, since 0 is a possible clump id. 3.4 gives 3, and
        // NaN or an out-of-range value gives -1.
        o.ints.assign(count, -1);
        if (clumps != nullptr)
            for (uint64_t i = 0; i < count; ++i)
                o.ints[i] = roundedInt32((*clumps)[i]).value_or(-1);
        o.clumpId.set(std::span<const int32_t>(o.ints));
    }
    if (o.iridescence.valid()) {
        // floats held the roughness until now and may be overwritten because that has been set.
        // The clamped values are computed once and serve both parameters.
        const std::span<const float> values =
            clampedUnit(arrays.pointChannel("iridescence"), points, o.floats);
        o.iridescence.set(values);
        if (o.ao.valid())
            o.ao.set(values);
    }
}

// Decides whether a guides object is created, so null guides and an empty set count the same.
bool holdsStrands(const StrandSet* strands) {
    return strands != nullptr && strands->strandCount() > 0;
}

} // namespace

// What an open writer owns; a null state_ means closed. strandsObject and guidesObject belong to
// writeGroom and groups to writeGroomGroups, and which of them is filled tells the two ways of
// writing apart.
struct AlembicGroomCurvesWriter::State {
    State(abc::ArchiveWriter archiveWriter, abc::XformWriter topXform)
        : archive(std::move(archiveWriter)), top(std::move(topXform)) {}

    abc::ArchiveWriter archive;
    abc::XformWriter top;
    std::optional<detail::GroomCurvesObject> strandsObject;
    std::optional<detail::GroomCurvesObject> guidesObject;
    std::vector<detail::GroomGroupObjects> groups;
    uint32_t timeSamplingIndex = 0;
    // Written as the group name by writeGroom; grouped objects use their own group's name.
    std::string groupName;
    uint64_t frameCount = 0;
    bool iridescenceAsAO = false;
};

AlembicGroomCurvesWriter::AlembicGroomCurvesWriter(const std::string& path, const std::string& name,
                                                   const std::string& groupName, double startTime,
                                                   double frameDuration)
    : uncaughtAtConstruction_(std::uncaught_exceptions()) {
    try {
        // Built before the archive, so that a refused frame duration fails before a file is begun.
        const abc::TimeSampling sampling = abc::TimeSampling::uniform(frameDuration, startTime);
        abc::ArchiveWriter archive(path);
        const uint32_t index = archive.addTimeSampling(sampling);
        abc::XformWriter top = archive.top().addXform(name, index);
        state_ = std::make_unique<State>(std::move(archive), std::move(top));
        state_->timeSamplingIndex = index;
        state_->groupName = groupName;
    } catch (const std::exception& failure) {
        throw detail::alembicPathError("cannot create", path, failure);
    }
}

AlembicGroomCurvesWriter::~AlembicGroomCurvesWriter() {
    // A frame failing mid-export must not replace a good file with the partial one.
    if (std::uncaught_exceptions() > uncaughtAtConstruction_)
        return;
    // Errors from close stop here, because an exception leaving a destructor would end the
    // program. Call close directly to learn of them.
    try {
        close();
    } catch (const std::exception&) {
    }
}

// Has to be called before the first frame: the flag is read when the strands objects are created,
// and later changes have no effect on the file. On a closed writer it does nothing.
void AlembicGroomCurvesWriter::setIridescenceAsAO(bool enabled) {
    if (state_)
        state_->iridescenceAsAO = enabled;
}

void AlembicGroomCurvesWriter::writeGroom(const StrandSet& strands, const StrandSet* guides,
                                          const ScalpMesh* scalp) {
    if (!state_)
        throw AlembicError("writer is closed");
    State& s = *state_;
    // After a completed frame, a missing strandsObject means that the frame was written by
    // writeGroomGroups.
    if (s.frameCount > 0 && !s.strandsObject)
        throw AlembicError("the groom was written in groups");
    try {
        const CurveArrays arrays(strands, scalp, curveArrayFlags);
        // Stands in for null guides. It is declared before guideArrays because CurveArrays keeps a
        // pointer to its strands, which must live as long as it does.
        const StrandSet noGuides;
        const CurveArrays guideArrays(guides != nullptr ? *guides : noGuides, nullptr,
                                      curveArrayFlags);
        if (s.frameCount == 0) {
            s.strandsObject = makeGroomObject(s.top, "strands", s.timeSamplingIndex, arrays, false,
                                              s.iridescenceAsAO);
            // Without guides in the first frame there is no guides object, and guides passed later
            // are ignored.
            if (holdsStrands(guides))
                s.guidesObject =
                    makeGroomObject(s.top, "guides", s.timeSamplingIndex, guideArrays, true, false);
        }
        s.top.setIdentity();
        // The -1 makes each curve take its group from the groupId channel. Strands and guides are
        // separate objects and both number their curves from 0.
        writeGroomSample(*s.strandsObject, arrays, s.groupName, -1, 0);
        // When a later frame has no guides, guideArrays is empty and an empty sample is written,
        // which keeps the guides in step with the frames.
        if (s.guidesObject)
            writeGroomSample(*s.guidesObject, guideArrays, s.groupName, -1, 0);
    } catch (const std::exception& failure) {
        throw AlembicError(std::string("cannot write frame: ") + failure.what());
    }
    ++s.frameCount;
}

void AlembicGroomCurvesWriter::writeGroomGroups(const std::vector<GroomGroup>& groups,
                                                const ScalpMesh* scalp) {
    if (!state_)
        throw AlembicError("writer is closed");
    State& s = *state_;
    if (s.frameCount > 0 && s.groups.empty() && s.strandsObject)
        throw AlembicError("the groom was written without groups");
    // Later frames look a group up by id, so two with the same id could not be told apart. Equal
    // names are allowed and are dealt with below.
    if (s.frameCount == 0)
        for (std::size_t g = 0; g < groups.size(); ++g)
            for (std::size_t earlier = 0; earlier < g; ++earlier)
                if (groups[earlier].id == groups[g].id)
                    throw AlembicError("two groups with the id " + std::to_string(groups[g].id));
    try {
        const StrandSet empty;
        // The strands and guides of each group object this frame, in creation order.
        std::vector<const StrandSet*> strandsOf;
        // Both lists run parallel to s.groups. Their pointers lead to the caller's sets or to
        // empty, and are used during this call only.
        std::vector<const StrandSet*> guidesOf;
        if (s.frameCount == 0) {
            // A lone group gets the plain names "strands" and "guides", the same as writeGroom
            // uses.
            const bool single = groups.size() == 1;
            std::vector<std::string> objectNames;
            for (const GroomGroup& group : groups) {
                std::string n = alembicObjectName(group.name);
                // Names that turn out equal are told apart by the group id: two groups named "fur"
                // with ids 1 and 4 become "strands_fur" and "strands_fur_4".
                if (std::find(objectNames.begin(), objectNames.end(), n) != objectNames.end())
                    n += "_" + std::to_string(group.id);
                objectNames.push_back(n);
                const StrandSet& strands = group.strands != nullptr ? *group.strands : empty;
                detail::GroomGroupObjects objects{group.id, group.name, {}, std::nullopt};
                // The temporary CurveArrays serves just to choose the parameters; the loop further
                // down builds another to write the values.
                objects.strands = makeGroomObject(
                    s.top, single ? "strands" : "strands_" + n, s.timeSamplingIndex,
                    CurveArrays(strands, scalp, curveArrayFlags), false, s.iridescenceAsAO);
                if (holdsStrands(group.guides))
                    objects.guides = makeGroomObject(
                        s.top, single ? "guides" : "guides_" + n, s.timeSamplingIndex,
                        CurveArrays(*group.guides, nullptr, curveArrayFlags), true, false);
                s.groups.push_back(std::move(objects));
                strandsOf.push_back(&strands);
                guidesOf.push_back(group.guides);
            }
        } else {
            // Follows the order of the first frame, whatever order the groups now come in. A group
            // that is missing writes no curves this frame, and one with a new id is ignored.
            for (const detail::GroomGroupObjects& objects : s.groups) {
                const auto match =
                    std::find_if(groups.begin(), groups.end(),
                                 [&](const GroomGroup& g) { return g.id == objects.id; });
                strandsOf.push_back(
                    match != groups.end() && match->strands != nullptr ? match->strands : &empty);
                guidesOf.push_back(match != groups.end() ? match->guides : nullptr);
            }
        }
        s.top.setIdentity();
        // groom_id runs on across the groups, separately for strands and guides. With 100 strands
        // in the first group and 40 in the second, the second starts at 100 and a third would
        // start at 140.
        int32_t strandBase = 0;
        int32_t guideBase = 0;
        for (std::size_t g = 0; g < s.groups.size(); ++g) {
            detail::GroomGroupObjects& objects = s.groups[g];
            const CurveArrays arrays(*strandsOf[g], scalp, curveArrayFlags);
            writeGroomSample(objects.strands, arrays, objects.name, objects.id, strandBase);
            // Advances by the curves written in this frame, so a group's first groom_id can change
            // from frame to frame. The ids in idLow and idHigh do not depend on this count.
            strandBase += static_cast<int32_t>(arrays.pointCounts.size());
            // Guides are written for the groups that had some in the first frame; null guides in a
            // later frame become an empty sample and leave guideBase where it was.
            if (objects.guides) {
                const CurveArrays guideArrays(guidesOf[g] != nullptr ? *guidesOf[g] : empty,
                                              nullptr, curveArrayFlags);
                writeGroomSample(*objects.guides, guideArrays, objects.name, objects.id, guideBase);
                guideBase += static_cast<int32_t>(guideArrays.pointCounts.size());
            }
        }
    } catch (const std::exception& failure) {
        throw AlembicError(std::string("cannot write frame: ") + failure.what());
    }
    ++s.frameCount;
}

void AlembicGroomCurvesWriter::close() {
    if (!state_)
        return;
    // Moving the state out before closing means that a throwing close still leaves the writer
    // closed, and the destructor's own call then returns at once.
    const std::unique_ptr<State> state = std::move(state_);
    state->archive.close();
}

} // namespace velloran
