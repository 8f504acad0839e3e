/*
 * Turns each frame of strands into one sample for a set of archive objects that the first frame
 * creates. writeStrands and writeStrandGroups choose those objects, set the transforms to identity
 * and pass each object's strands to writeCurvesSample, which scales, resamples and repairs a copy
 * when the options ask for it. State carries the objects, the frame count and the scratch buffers
 * between calls, and a writer that has written a frame one way refuses the other. Data missing
 * from a later frame is filled in, so that the samples stay in step with the frames. close gives
 * up State, after which writing throws.
 */
#include "exchange/AlembicCurvesWriter.h"

#include "exchange/CurveArrays.h"
#include "exchange/alembic/ArchiveWriter.h"
#include "exchange/alembic/CurvesWriter.h"
#include "exchange/alembic/MeshWriter.h"
#include "exchange/alembic/TimeSampling.h"
#include "exchange/alembic/VisibilityWriter.h"
#include "exchange/alembic/XformWriter.h"
#include "exchange/alembicObjectName.h"
#include "exchange/detail/alembicWriting.h"
#include "mesh/ScaleMesh.h"
#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"
#include "strands/resampleStrandSet.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <optional>
#include <set>

namespace velloran {

// Held by AlembicCurvesWriter::State, so they share its linkage rather than being file-local.
namespace detail {

// One curves object with the parameter handles added to it in the first frame. Later frames go
// through these handles, so what the first frame did not add is not written afterwards.
struct CurvesObjectState {
    std::string groupName;
    // Copied from the group in the first frame; the value in later frames' groups is not read.
    // Below 2 the writer's option applies.
    uint64_t pointsPerStrand = 0;
    abc::XformWriter groupXform; // only with two or more groups
    abc::CurvesWriter curves;
    abc::GeomParamWriter strandId;
    abc::GeomParamWriter color;
    // Keyed by channel name. Each entry gets a sample in every frame, zeros if the channel is
    // gone, and a name in this map is not added to pointParams as well.
    std::map<std::string, abc::GeomParamWriter> strandParams;
    std::map<std::string, abc::GeomParamWriter> pointParams;
    bool hasColors = false;
    bool hasUVs = false;
};

// The scale mesh and its parameters. color has one value per vertex; rootColor, id, uv and variant
// have one per triangle, spread from the scale that owns the triangle.
struct ScalesObjectState {
    abc::XformWriter xform;
    abc::MeshWriter mesh;
    abc::GeomParamWriter color;
    abc::GeomParamWriter rootColor;
    abc::GeomParamWriter id;
    abc::GeomParamWriter uv;
    abc::GeomParamWriter variant;
};

} // namespace detail

namespace {

// The scale mesh's per-vertex lists and indices agree with its vertices.
bool scaleMeshConsistent(const ScaleMesh& scales) {
    // writeScalesSample looks up uvs and normals by vertex index without checking, and reads
    // indices three at a time. Lists of another length, or 7 indices, would make it read past the
    // end or drop a corner.
    const std::size_t vertices = scales.positions.size();
    if (scales.normals.size() != vertices || scales.uvs.size() != vertices ||
        scales.colors.size() != vertices || scales.indices.size() % 3 != 0)
        return false;
    // A mesh with no vertices and no indices passes, as all_of over an empty range is true. A
    // scale record's triangle range is not looked at here; writeScalesSample cuts it to the mesh.
    return std::all_of(scales.indices.begin(), scales.indices.end(),
                       [vertices](uint32_t index) { return index < vertices; });
}

} // namespace

// Everything an open writer owns. AlembicCurvesWriter holds it by pointer, and a null pointer is
// what marks the writer as closed.
struct AlembicCurvesWriter::State {
    State(abc::ArchiveWriter archiveWriter, abc::XformWriter topXform, std::string objectName)
        : archive(std::move(archiveWriter)), top(std::move(topXform)), name(std::move(objectName)) {
    }

    abc::ArchiveWriter archive;
    abc::XformWriter top;
    std::string name;
    // In creation order. writeStrands uses the front element alone; writeStrandGroups has one per
    // group of the first frame.
    std::vector<detail::CurvesObjectState> curvesObjects;
    std::optional<detail::ScalesObjectState> scalesObject;
    // Stays invalid unless the first frame asks for hidden strands, and valid() is what later
    // frames test.
    abc::VisibilityWriter visibility;
    bool writtenInGroups = false;
    uint32_t timeSamplingIndex = 0;
    // Counts completed frames. Zero means the objects and parameters may still be created.
    uint64_t frameCount = 0;
    AlembicCurvesOptions options;
    // Reused from frame to frame.
    std::vector<abc::V2f> uvs;
    std::vector<Vec3f> colors;
    std::vector<float> widths;
    std::vector<float> values;

    // Adds the object and its strandId parameter together. The returned reference points into
    // curvesObjects, so the next call may invalidate it; callers finish with it before adding
    // another.
    detail::CurvesObjectState& addCurvesObject(abc::ObjectWriter parent,
                                               const std::string& objectName) {
        detail::CurvesObjectState object;
        object.curves = parent.addCurves(objectName, timeSamplingIndex);
        object.strandId =
            object.curves.addParam("strandId", abc::ParamType::UInt64, abc::GeometryScope::Uniform);
        return curvesObjects.emplace_back(std::move(object));
    }

    void writeCurvesSample(detail::CurvesObjectState& object, const StrandSet& strands,
                           const ScalpMesh* scalp, bool first);
    void writeScalesSample(const ScaleMesh& scales);
};

// Writes one frame of one object: prepare the strands, add parameters if this is the first frame,
// then set the curves sample and a sample for each parameter. Errors leave with the "cannot write
// frame" prefix already on them.
void AlembicCurvesWriter::State::writeCurvesSample(detail::CurvesObjectState& object,
                                                   const StrandSet& strands, const ScalpMesh* scalp,
                                                   bool first) {
    try {
        // The object's own count wins from 2 up. With a group value of 0 and an option of 8, n is
        // 8; with a group value of 4, n is 4. If both are 0, n is 0 and the points keep their
        // number.
        const uint64_t n =
            object.pointsPerStrand >= 2 ? object.pointsPerStrand : options.pointsPerStrand;
        // The caller's strands are written as they are unless they must change.
        std::optional<StrandSet> changed;
        // A scale of 1 with n at 0 skips the copy, so the usual export reads the caller's arrays
        // directly.
        if (!(options.scale == 1.0f) || n >= 2)
            changed = resampleStrandSet(strands, options.scale, n);
        // Comes after the scaling, so the value passed has to be in scaled units too: a scale of
        // 100 gives 0.1. The caller's set is const, hence the copy if none was made above.
        if (options.fillRootWidths) {
            if (!changed)
                changed = strands;
            changed->repairRootWidths(options.scale * 0.001f);
        }
        // From here on everything reads work, not strands, since resampling may change the point
        // count. changed must outlive arrays and sample, which refer to its data.
        const StrandSet& work = changed ? *changed : strands;
        const CurveArrays arrays(work, scalp, CurveArrays::visibleColorsFlag);
        const uint64_t count = arrays.pointCounts.size();
        const uint64_t points = work.pointCount();

        // The one place where parameters are added. Whether the object has UVs or colours is
        // settled here and kept for the rest of the file, even if a later frame differs.
        if (first) {
            object.hasUVs = arrays.hasRootUVs();
            object.hasColors = arrays.hasColors();
            if (object.hasColors)
                object.color =
                    object.curves.addParam("Cd", abc::ParamType::C3f, abc::GeometryScope::Uniform);
            // strandId and Cd already name parameters of this object, so a float channel with
            // either name is left out.
            for (const std::string& channel : arrays.strandChannelNames)
                if (channel != "strandId" && channel != "Cd")
                    object.strandParams.emplace(
                        channel, object.curves.addParam(channel, abc::ParamType::Float,
                                                        abc::GeometryScope::Uniform));
            // A point channel that shares its name with a per-curve channel is skipped too,
            // because both would need the same parameter name on one object.
            if (options.pointChannels)
                for (const std::string& channel : work.pointChannelNames())
                    if (channel != "strandId" && channel != "Cd" &&
                        !object.strandParams.contains(channel))
                        object.pointParams.emplace(
                            channel, object.curves.addParam(channel, abc::ParamType::Float,
                                                            abc::GeometryScope::Vertex));
        }

        // The sample holds views of work, arrays and the scratch vectors, so none of these may be
        // changed until set has returned.
        abc::CurvesSample sample;
        sample.positions = work.points.get();
        sample.vertexCounts = arrays.pointCounts;
        sample.widths = detail::perPointWidths(work, widths);
        if (object.hasUVs) {
            const std::vector<std::array<float, 2>>& roots = arrays.rootUvs;
            // Both branches start from V2f{} for each value, so strands beyond the end of roots
            // keep that and the number of UVs still matches the scope.
            if (options.uvsPerPoint) {
                uvs.assign(points, abc::V2f{});
                const std::vector<uint64_t>& offsets = work.offsets.get();
                // Strand i owns the points from offsets[i] up to, but not including, offsets[i +
                // 1]. With offsets 0, 3, 5 the root UV of strand 1 goes to points 3 and 4.
                for (uint64_t i = 0; i < std::min<uint64_t>(count, roots.size()); ++i)
                    std::fill(uvs.begin() + static_cast<std::ptrdiff_t>(offsets[i]),
                              uvs.begin() + static_cast<std::ptrdiff_t>(offsets[i + 1]),
                              abc::V2f{roots[i][0], roots[i][1]});
                sample.uvScope = abc::GeometryScope::Vertex;
            } else {
                uvs.assign(count, abc::V2f{});
                for (uint64_t i = 0; i < std::min<uint64_t>(count, roots.size()); ++i)
                    uvs[i] = {roots[i][0], roots[i][1]};
                sample.uvScope = abc::GeometryScope::Uniform;
            }
            sample.uvs = std::span<const abc::V2f>(uvs);
        }
        object.curves.set(sample);

        // Taken from work like the positions, so that ids and curves come from the same set.
        object.strandId.set(std::span<const uint64_t>(work.ids.get()));
        // hasColors comes from the first frame, so a later frame may have fewer strand colours
        // than curves, or none; paddedValues gets the curve count to fill up to.
        if (object.hasColors)
            object.color.set(detail::paddedValues(arrays.strandColors, count, colors));
        // Runs over the parameters, not over this frame's channels. A channel that first appears
        // in a later frame is therefore ignored, and one that vanishes is written as zeros, one
        // per curve.
        for (auto& [channel, param] : object.strandParams) {
            const std::vector<float>* valuesOf = arrays.strandChannel(channel);
            if (valuesOf != nullptr) {
                param.set(std::span<const float>(*valuesOf));
            } else {
                values.assign(count, 0.0f);
                param.set(std::span<const float>(values));
            }
        }
        for (auto& [channel, param] : object.pointParams) {
            const std::vector<float>* valuesOf = work.pointChannel(channel);
            // A channel whose length differs from the point count cannot be matched to points, so
            // it is treated like a missing one and written as zeros.
            if (valuesOf != nullptr && valuesOf->size() == points) {
                param.set(std::span<const float>(*valuesOf));
            } else {
                values.assign(points, 0.0f);
                param.set(std::span<const float>(values));
            }
        }
    } catch (const std::exception& failure) {
        throw AlembicError(std::string("cannot write frame: ") + failure.what());
    }
}

// Expects scalesObject to be set and the mesh to have passed scaleMeshConsistent. An empty mesh
// gives a sample with no faces.
void AlembicCurvesWriter::State::writeScalesSample(const ScaleMesh& scales) {
    try {
        detail::ScalesObjectState& object = *scalesObject;
        object.xform.setIdentity();
        const std::size_t triangles = scales.indices.size() / 3;
        std::vector<int32_t> indices(triangles * 3);
        std::vector<abc::V2f> cornerUvs(triangles * 3);
        std::vector<Vec3f> cornerNormals(triangles * 3);
        for (std::size_t t = 0; t < triangles; ++t) {
            const uint32_t* corner = scales.indices.data() + 3 * t;
            // Swaps the second and third corner, which reverses the winding: triangle 4, 5, 6 is
            // stored as 4, 6, 5. UVs and normals below are looked up through stored, so each stays
            // with its own vertex; using corner there would mix them up.
            const uint32_t stored[3] = {corner[0], corner[2], corner[1]};
            for (std::size_t k = 0; k < 3; ++k) {
                indices[3 * t + k] = static_cast<int32_t>(stored[k]);
                cornerUvs[3 * t + k] = {scales.uvs[stored[k]][0], scales.uvs[stored[k]][1]};
                cornerNormals[3 * t + k] = scales.normals[stored[k]];
            }
        }
        const std::vector<int32_t> counts(triangles, 3);
        std::vector<Vec3f> rootColors(triangles);
        std::vector<float> ids(triangles, 0.0f);
        std::vector<abc::V2f> scaleUvs(triangles);
        std::vector<int32_t> variants(triangles, 0);
        // Spreads each scale's values over its triangles. Triangles that no record covers keep the
        // initial values, such as id 0 and variant 0; where records overlap, the later one wins.
        for (const ScaleRecord& scale : scales.scales) {
            // Both ends are cut to the mesh. With 10 triangles, a scale starting at 8 with a count
            // of 5 fills 8 and 9, and one starting at 12 fills nothing. The sum is formed in
            // size_t so that it cannot wrap in a narrower type.
            const std::size_t begin = std::min<std::size_t>(scale.firstTriangle, triangles);
            const std::size_t end = std::min<std::size_t>(
                static_cast<std::size_t>(scale.firstTriangle) + scale.triangleCount, triangles);
            for (std::size_t t = begin; t < end; ++t) {
                rootColors[t] = scale.rootColor;
                ids[t] = scale.random;
                scaleUvs[t] = {scale.rootUV[0], scale.rootUV[1]};
                variants[t] = scale.variant;
            }
        }
        abc::MeshSample sample;
        sample.positions = scales.positions;
        sample.faceIndices = std::span<const int32_t>(indices);
        sample.faceCounts = std::span<const int32_t>(counts);
        sample.uvs = std::span<const abc::V2f>(cornerUvs);
        sample.normals = std::span<const Vec3f>(cornerNormals);
        object.mesh.set(sample);
        object.color.set(std::span<const Vec3f>(scales.colors));
        object.rootColor.set(std::span<const Vec3f>(rootColors));
        object.id.set(std::span<const float>(ids));
        object.uv.set(std::span<const abc::V2f>(scaleUvs));
        object.variant.set(std::span<const int32_t>(variants));
    } catch (const std::exception& failure) {
        throw AlembicError(std::string("cannot write the scales: ") + failure.what());
    }
}

AlembicCurvesWriter::AlembicCurvesWriter(const std::string& path, const std::string& name,
                                         double startTime, double frameDuration,
                                         AlembicCurvesOptions options)
    : uncaughtAtConstruction_(std::uncaught_exceptions()) {
    // Written as a negated comparison so that NaN is refused as well; infinity passes the first
    // test and needs the second.
    if (!(options.scale > 0.0f) || !std::isfinite(options.scale))
        throw AlembicError("the scale must be positive");
    if (options.pointsPerStrand == 1)
        throw AlembicError("strands need at least 2 points");
    try {
        // The sampling first: a refused duration leaves no temporary file behind.
        const abc::TimeSampling sampling = abc::TimeSampling::uniform(frameDuration, startTime);
        abc::ArchiveWriter archive(path);
        const uint32_t index = archive.addTimeSampling(sampling);
        abc::XformWriter top = archive.top().addXform(name, index);
        state_ = std::make_unique<State>(std::move(archive), std::move(top), name);
        state_->timeSamplingIndex = index;
        state_->options = options;
    } catch (const std::exception& failure) {
        throw detail::alembicPathError("cannot create", path, failure);
    }
}

AlembicCurvesWriter::~AlembicCurvesWriter() {
    // A frame failing mid-export must not replace a good file with the partial one; the
    // archive's own destructor then drops the temporary.
    if (std::uncaught_exceptions() > uncaughtAtConstruction_)
        return;
    // An exception leaving a destructor would end the program. A caller who needs to know whether
    // the file was completed has to call close first.
    try {
        close();
    } catch (const std::exception&) {
    }
}

void AlembicCurvesWriter::writeStrands(const StrandSet& strands, const ScalpMesh* scalp,
                                       const ScaleMesh* scales) {
    if (!state_)
        throw AlembicError("writer is closed");
    State& s = *state_;
    if (s.writtenInGroups)
        throw AlembicError("the strands were written in groups");
    // Checked before any object or sample of this frame is written, so a refused mesh does not
    // leave the frame half done.
    if (scales != nullptr && !scaleMeshConsistent(*scales))
        throw AlembicError(
            "cannot write the scales: the scale mesh's lists do not match its vertices");
    const bool first = s.frameCount == 0;
    try {
        if (s.curvesObjects.empty())
            s.addCurvesObject(s.top, s.name + "Shape");
        s.top.setIdentity();
        // Decided by the first frame alone. Once the property exists, 0 is written in each later
        // frame, whatever that frame's instances say.
        if (first && strands.instances && strands.instances->hideStrands)
            s.visibility = s.curvesObjects.front().curves.addVisibility();
        if (s.visibility.valid())
            s.visibility.set(0);
        // Scales that first turn up in a later frame are not written, because the mesh object is
        // created here or not at all.
        if (first && scales != nullptr && !scales->scales.empty()) {
            detail::ScalesObjectState object;
            object.xform = s.top.addXform("scales", s.timeSamplingIndex);
            object.mesh = object.xform.addMesh("scalesShape", s.timeSamplingIndex);
            object.color =
                object.mesh.addParam("scaleColor", abc::ParamType::C3f, abc::GeometryScope::Vertex);
            object.rootColor = object.mesh.addParam("scaleRootColor", abc::ParamType::C3f,
                                                    abc::GeometryScope::Uniform);
            object.id =
                object.mesh.addParam("scaleId", abc::ParamType::Float, abc::GeometryScope::Uniform);
            object.uv =
                object.mesh.addParam("scaleUV", abc::ParamType::V2f, abc::GeometryScope::Uniform);
            object.variant = object.mesh.addParam("scaleVariant", abc::ParamType::Int32,
                                                  abc::GeometryScope::Uniform);
            s.scalesObject = std::move(object);
        }
    } catch (const std::exception& failure) {
        throw AlembicError(std::string("cannot write frame: ") + failure.what());
    }
    // Stands outside the try block because writeCurvesSample adds the "cannot write frame" prefix
    // itself; inside, the message would carry it twice.
    s.writeCurvesSample(s.curvesObjects.front(), strands, scalp, first);
    // A frame without scales still sets an empty mesh, since skipping it would move the scales of
    // later frames to earlier times.
    if (s.scalesObject)
        s.writeScalesSample(scales != nullptr ? *scales : ScaleMesh{});
    ++s.frameCount;
}

void AlembicCurvesWriter::writeStrandGroups(const std::vector<CurvesGroup>& groups,
                                            const ScalpMesh* scalp) {
    if (!state_)
        throw AlembicError("writer is closed");
    State& s = *state_;
    if (s.frameCount > 0 && !s.writtenInGroups)
        throw AlembicError("the strands were written without groups");
    const bool first = s.frameCount == 0;
    // Names must be unique because later frames find their object by name alone.
    if (first)
        for (std::size_t g = 0; g < groups.size(); ++g)
            for (std::size_t other = 0; other < groups.size(); ++other)
                if (other != g && groups[other].name == groups[g].name)
                    throw AlembicError("two groups named '" + groups[g].name + "'");
    try {
        if (first) {
            s.writtenInGroups = true;
            std::set<std::string> taken;
            for (const CurvesGroup& group : groups) {
                detail::CurvesObjectState* object = nullptr;
                // A single group gets the same layout as writeStrands, with no transform of its
                // own, so its name does not appear in the object path.
                if (groups.size() == 1) {
                    object = &s.addCurvesObject(s.top, s.name + "Shape");
                } else {
                    const std::string base = alembicObjectName(group.name);
                    std::string candidate = base;
                    // Different group names can give the same object name. The first keeps it and
                    // the next ones try "_2", "_3" and so on until one is free: base "hair" gives
                    // "hair", then "hair_2".
                    for (int k = 2; taken.contains(candidate); ++k)
                        candidate = base + "_" + std::to_string(k);
                    taken.insert(candidate);
                    abc::XformWriter xform = s.top.addXform(candidate, s.timeSamplingIndex);
                    object = &s.addCurvesObject(xform, candidate + "Shape");
                    object->groupXform = xform;
                }
                object->groupName = group.name;
                object->pointsPerStrand = group.pointsPerStrand;
            }
        }
        s.top.setIdentity();
        // groupXform is invalid in the single-group layout, where there is nothing to set.
        for (detail::CurvesObjectState& object : s.curvesObjects)
            if (object.groupXform.valid())
                object.groupXform.setIdentity();
    } catch (const std::exception& failure) {
        throw AlembicError(std::string("cannot write frame: ") + failure.what());
    }
    const StrandSet empty;
    // Walks the objects, not the groups passed in. An object whose group is missing or has null
    // strands gets an empty sample, and a group unknown to the first frame is ignored.
    for (detail::CurvesObjectState& object : s.curvesObjects) {
        const StrandSet* strands = &empty;
        for (const CurvesGroup& group : groups)
            if (group.name == object.groupName && group.strands != nullptr)
                strands = group.strands;
        s.writeCurvesSample(object, *strands, scalp, first);
    }
    ++s.frameCount;
}

std::vector<std::string> AlembicCurvesWriter::objectPaths() const {
    std::vector<std::string> paths;
    if (!state_)
        return paths;
    for (const detail::CurvesObjectState& object : state_->curvesObjects)
        paths.push_back(object.curves.fullName());
    return paths;
}

void AlembicCurvesWriter::close() {
    if (!state_)
        return;
    // Taking the state out first is what leaves the writer closed even if the archive's close
    // throws. The local then destroys the state on the way out.
    const std::unique_ptr<State> state = std::move(state_);
    state->archive.close();
}

} // namespace velloran
