/*
 * Chooses on the first frame which instance and scale prims the layer gets, then fills their
 * spools frame by frame. addInstanceSpools stores the choices and prototype names in
 * UsdWriterState, and writeInstanceSamples branches on that stored state, not on what the current
 * frame holds. The sample calls name no spool, so they must come in the same order and number as
 * the addSpool calls. A chosen prim with nothing to show in a frame therefore still writes its
 * samples, as empty lists.
 */
#include "exchange/detail/usdInstanceSamples.h"

#include "exchange/detail/UsdFrameSamples.h"
#include "exchange/detail/UsdWriterState.h"
#include "exchange/orientationFromAxes.h"
#include "exchange/usdNumberText.h"
#include "mesh/ScaleMesh.h"
#include "mesh/placeInstances.h"
#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"

#include <algorithm>

namespace velloran::detail {
namespace {

// Whether prototype index still names what the first frame stored there.
bool samePrototype(const std::vector<std::string>& stored, const InstanceSet& set, uint64_t index) {
    // Both sizes are checked because a later set may hold fewer or more prototypes than the first.
    // With stored names {a, b} and a set holding {a, c}, index 0 passes and index 1 fails.
    return index < stored.size() && index < set.prototypes.size() &&
           set.prototypes[index] == stored[index];
}

// Writes the separators itself, unlike the callbacks given to writeArraySample, which append the
// bare value.
template <class Values, class Append>
void appendValueList(std::string& text, const Values& values, const Append& append) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += ", ";
        append(text, values[i]);
    }
}

// Writes five lists in the order of addPointInstancerSpools. All are built from kept and
// transforms, which have equal length, so entry i of every list describes the same instance. A
// frame without an instance set leaves both empty and writes five empty lists.
void writePlacementSamples(UsdFrameSamples& samples, const UsdWriterState& state,
                           const StrandSet& strands) {
    std::vector<InstancePlacement> kept;
    if (strands.instances) {
        const InstanceSet& set = *strands.instances;
        kept = placeInstances(set, strands, nullptr);
        // A negative prototype is rejected before the cast to unsigned, which would turn -1 into
        // 2^64 - 1. The filter runs before any list is written, so all five drop the same
        // instances.
        std::erase_if(kept, [&](const InstancePlacement& placement) {
            return placement.inScaleMesh || placement.prototype < 0 ||
                   !samePrototype(state.instancePrototypes, set,
                                  static_cast<uint64_t>(placement.prototype));
        });
    }
    // One call splits the axes into an orientation and a scale; keeping the pairs lets the third
    // and fourth lists read the same result.
    std::vector<OrientationScale> transforms;
    transforms.reserve(kept.size());
    for (const InstancePlacement& placement : kept)
        transforms.push_back(
            orientationFromAxes(placement.xAxis, placement.yAxis, placement.zAxis));

    samples.writeListSample([&](std::string& text) {
        appendValueList(text, kept, [](std::string& out, const InstancePlacement& placement) {
            appendInt64(out, placement.prototype);
        });
    });
    samples.writeListSample([&](std::string& text) {
        appendValueList(text, kept, [](std::string& out, const InstancePlacement& placement) {
            appendFloat3(out, placement.position);
        });
    });
    samples.writeListSample([&](std::string& text) {
        appendValueList(text, transforms, [](std::string& out, const OrientationScale& transform) {
            appendQuat(out, transform.orientation);
        });
    });
    samples.writeListSample([&](std::string& text) {
        appendValueList(text, transforms, [](std::string& out, const OrientationScale& transform) {
            appendFloat3(out, transform.scale);
        });
    });
    samples.writeListSample([&](std::string& text) {
        appendValueList(text, kept, [](std::string& out, const InstancePlacement& placement) {
            appendInt64(out, static_cast<int64_t>(placement.seed));
        });
    });
}

// The owning scale of every triangle: the last scale whose range holds it, else scale 0.
std::vector<uint32_t> triangleScales(const ScaleMesh& mesh) {
    const std::size_t triangles = mesh.indices.size() / 3;
    std::vector<uint32_t> owners(triangles, 0);
    for (std::size_t i = 0; i < mesh.scales.size(); ++i) {
        const ScaleRecord& scale = mesh.scales[i];
        // Clamping both ends keeps the fill inside owners: with 10 triangles, a scale at
        // firstTriangle 8 with triangleCount 5 fills 8 and 9, and one starting at 12 fills
        // nothing.
        const std::size_t first = std::min<std::size_t>(scale.firstTriangle, triangles);
        const std::size_t end = std::min<std::size_t>(first + scale.triangleCount, triangles);
        std::fill(owners.begin() + first, owners.begin() + end, static_cast<uint32_t>(i));
    }
    return owners;
}

// Returns a reference into values or to fallback itself, so a temporary fallback is good only
// within the calling expression. The owner lambda below passes a named record instead, because its
// result outlives the call.
template <class Value>
const Value& entryOr(const std::vector<Value>& values, std::size_t i, const Value& fallback) {
    return i < values.size() ? values[i] : fallback;
}

// Writes twelve samples in the order of the "scales" spools. Attributes declared with vertex
// interpolation get one value per point and those with uniform interpolation one per triangle, so
// a change to either the length here or the declaration needs the other changed too.
void writeScaleMeshSamples(UsdFrameSamples& samples, const ScaleMesh& mesh) {
    const std::vector<Vec3f>& points = mesh.positions;
    const std::vector<uint32_t>& indices = mesh.indices;
    const std::vector<uint32_t> owners = triangleScales(mesh);
    const std::vector<ScaleRecord>& scales = mesh.scales;
    // A triangle's owner exists whenever there are triangles; a mesh breaking that reads zeros.
    const ScaleRecord none;
    const auto owner = [&](std::size_t triangle) -> const ScaleRecord& {
        return entryOr(scales, owners[triangle], none);
    };

    // Every face is a triangle, so a mesh with 6 indices writes two counts of 3.
    samples.writeArraySample(owners.size(), [](std::string& text, std::size_t) { text += '3'; });
    samples.writeArraySample(indices.size(), [&indices](std::string& text, std::size_t i) {
        appendUnsigned(text, indices[i]);
    });
    samples.writeArraySample(points.size(), [&points](std::string& text, std::size_t i) {
        appendFloat3(text, points[i]);
    });
    // The box starts from the first point rather than from zero, which would pull the origin into
    // it. Points (1, 2, 3) and (4, 0, 5) give (1, 0, 3) and (4, 2, 5); a mesh without points gives
    // an empty list.
    samples.writeListSample([&points](std::string& text) {
        if (points.empty())
            return;
        Vec3f low = points.front();
        Vec3f high = points.front();
        for (const Vec3f& point : points) {
            low = {std::min(low.x, point.x), std::min(low.y, point.y), std::min(low.z, point.z)};
            high = {std::max(high.x, point.x), std::max(high.y, point.y),
                    std::max(high.z, point.z)};
        }
        appendFloat3(text, low);
        text += ", ";
        appendFloat3(text, high);
    });
    // Sized by the points, not by the normals: a shorter list is filled up with zero vectors so
    // that each point keeps a value. UVs and colours below follow the same rule.
    samples.writeArraySample(points.size(), [&mesh](std::string& text, std::size_t i) {
        appendFloat3(text, entryOr(mesh.normals, i, Vec3f{}));
    });
    samples.writeArraySample(points.size(), [&mesh](std::string& text, std::size_t i) {
        appendFloat2(text, entryOr(mesh.uvs, i, std::array<float, 2>{}));
    });
    // Two spools take the same colours, so the loop must run exactly twice or each later sample
    // lands in the wrong spool.
    for (int copy = 0; copy < 2; ++copy) // displayColor, then scaleColor
        samples.writeArraySample(points.size(), [&mesh](std::string& text, std::size_t i) {
            appendFloat3(text, entryOr(mesh.colors, i, Vec3f{}));
        });
    // From here on the values are per triangle: a scale owning triangles 4 and 5 has its value
    // written at both places.
    samples.writeArraySample(owners.size(), [&owner](std::string& text, std::size_t i) {
        appendFloat3(text, owner(i).rootColor);
    });
    samples.writeArraySample(owners.size(), [&owner](std::string& text, std::size_t i) {
        appendFloat(text, owner(i).random);
    });
    samples.writeArraySample(owners.size(), [&owner](std::string& text, std::size_t i) {
        appendFloat2(text, owner(i).rootUV);
    });
    samples.writeArraySample(owners.size(), [&owner](std::string& text, std::size_t i) {
        appendInt(text, owner(i).variant);
    });
}

// Writes nine samples: the five of addPointInstancerSpools, then root colour, random value, root
// UV and variant. The kept list points into mesh.scales, so the mesh must not change while this
// runs. Without an instance set there are no names to compare, and all nine samples are empty.
void writeScaleInstanceSamples(UsdFrameSamples& samples, const UsdWriterState& state,
                               const StrandSet& strands, const ScaleMesh& mesh) {
    std::vector<const ScaleRecord*> kept;
    if (strands.instances)
        for (const ScaleRecord& scale : mesh.scales)
            if (samePrototype(state.scalePrototypes, *strands.instances, scale.prototype))
                kept.push_back(&scale);
    std::vector<OrientationScale> transforms;
    transforms.reserve(kept.size());
    for (const ScaleRecord* scale : kept)
        transforms.push_back(orientationFromAxes(scale->axisX, scale->axisY, scale->axisZ));

    const std::size_t count = kept.size();
    samples.writeArraySample(count, [&kept](std::string& text, std::size_t i) {
        appendInt64(text, kept[i]->prototype);
    });
    samples.writeArraySample(
        count, [&kept](std::string& text, std::size_t i) { appendFloat3(text, kept[i]->origin); });
    samples.writeArraySample(count, [&transforms](std::string& text, std::size_t i) {
        appendQuat(text, transforms[i].orientation);
    });
    samples.writeArraySample(count, [&transforms](std::string& text, std::size_t i) {
        appendFloat3(text, transforms[i].scale);
    });
    samples.writeArraySample(count, [&kept](std::string& text, std::size_t i) {
        appendInt64(text, static_cast<int64_t>(kept[i]->seed));
    });
    samples.writeArraySample(count, [&kept](std::string& text, std::size_t i) {
        appendFloat3(text, kept[i]->rootColor);
    });
    samples.writeArraySample(
        count, [&kept](std::string& text, std::size_t i) { appendFloat(text, kept[i]->random); });
    samples.writeArraySample(
        count, [&kept](std::string& text, std::size_t i) { appendFloat2(text, kept[i]->rootUV); });
    samples.writeArraySample(
        count, [&kept](std::string& text, std::size_t i) { appendInt(text, kept[i]->variant); });
}

// Used for both "instances" and "scaleInstances", so a change in order here must be repeated in
// writePlacementSamples and in the first five samples of writeScaleInstanceSamples.
void addPointInstancerSpools(UsdWriterState& state) {
    state.addSpool("int[] protoIndices", "");
    state.addSpool("point3f[] positions", "");
    state.addSpool("quath[] orientations", "");
    state.addSpool("float3[] scales", "");
    state.addSpool("int64[] ids", "");
}

} // namespace

// Lays out up to three ranges of spools one after another and records where each ends. If the
// strands took 5 spools and all three prims are chosen, "instances" ends at 10, "scales" at 22 and
// "scaleInstances" at 31. The end marks are set even for a prim that is left out, whose range is
// then empty.
void addInstanceSpools(UsdWriterState& state, const StrandSet& strands, const ScaleMesh* scales) {
    const InstanceSet* set = strands.instances.get();
    if (set) {
        const bool plainInstances =
            std::any_of(set->specs.begin(), set->specs.end(),
                        [](const InstanceSpec& spec) { return !spec.inScaleMesh(); });
        // Without names no instance could be kept: no prim rather than spools left unfilled.
        if (plainInstances && !set->prototypes.empty()) {
            // The stored names also act as the flag for this prim: writeInstanceSamples writes
            // placements only when the list is not empty.
            state.instancePrototypes = set->prototypes;
            addPointInstancerSpools(state);
        }
        state.strandsHidden = set->hideStrands;
    }
    state.instancerSpoolEnd = state.spools.size();

    // Without scales in the first frame both flags stay false, and scales that first appear in a
    // later frame are not written.
    if (set && scales && !scales->scales.empty()) {
        // Mode 0 selects the mesh, 1 the instances and 2 both; another value selects neither.
        const int32_t mode = state.options.scalesMode;
        state.writeScaleMesh = mode == 0 || mode == 2;
        state.writeScaleInstances = mode == 1 || mode == 2;
    }
    if (state.writeScaleMesh) {
        state.addSpool("int[] faceVertexCounts", "");
        state.addSpool("int[] faceVertexIndices", "");
        state.addSpool("point3f[] points", "");
        state.addSpool("float3[] extent", "");
        state.addSpool("normal3f[] normals", vertexInterpolation);
        state.addSpool("texCoord2f[] primvars:st", vertexInterpolation);
        state.addSpool("color3f[] primvars:displayColor", vertexInterpolation);
        state.addSpool("color3f[] primvars:scaleColor", vertexInterpolation);
        state.addSpool("color3f[] primvars:scaleRootColor", uniformInterpolation);
        state.addSpool("float[] primvars:scaleId", uniformInterpolation);
        state.addSpool("float2[] primvars:scaleUV", uniformInterpolation);
        state.addSpool("int[] primvars:scaleVariant", uniformInterpolation);
    }
    state.scaleMeshSpoolEnd = state.spools.size();

    if (state.writeScaleInstances) {
        // The set is not null here, because the flag is turned on above only when there is one.
        state.scalePrototypes = set->prototypes;
        addPointInstancerSpools(state);
        // The same four attributes are uniform on the mesh, where they hold one value per
        // triangle; here they hold one per kept instance.
        state.addSpool("color3f[] primvars:scaleRootColor", vertexInterpolation);
        state.addSpool("float[] primvars:scaleId", vertexInterpolation);
        state.addSpool("float2[] primvars:scaleUV", vertexInterpolation);
        state.addSpool("int[] primvars:scaleVariant", vertexInterpolation);
    }
}

void writeInstanceSamples(UsdFrameSamples& samples, const UsdWriterState& state,
                          const StrandSet& strands, const ScaleMesh* scales) {
    // Stands in when the frame brings no scale mesh, so the chosen scale spools still receive a
    // sample, with no values, and stay in step with the other spools.
    const ScaleMesh empty;
    const ScaleMesh& mesh = scales ? *scales : empty;
    if (!state.instancePrototypes.empty())
        writePlacementSamples(samples, state, strands);
    if (state.writeScaleMesh)
        writeScaleMeshSamples(samples, mesh);
    if (state.writeScaleInstances)
        writeScaleInstanceSamples(samples, state, strands, mesh);
}

} // namespace velloran::detail
