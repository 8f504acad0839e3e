/*
 * Builds the object, property and sample structures of a schema inside a WriterState, and checks
 * and measures the data that goes into them. Objects come first: addSchemaObject puts the schema
 * compound in as the first property, and schemaCompound later finds it by that position. Optional
 * properties and parameters are then added to that compound on first use, with padding where a
 * property starts late. The count checks report through WriterState, while boundsOf works on the
 * points alone and in parallel.
 */
#include "exchange/alembic/detail/schemaWriting.h"

#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstring>
#include <vector>

namespace velloran::abc::detail {

MetaData geomParamMetadata(Pod pod, uint8_t extent, std::string_view interpretation,
                           GeometryScope scope) {
    MetaData metadata;
    metadata.set("arrayExtent", "1");
    metadata.set("geoScope", geometryScopeText(scope));
    metadata.set("interpretation", interpretation);
    metadata.set("isGeomParam", "true");
    metadata.set("podExtent", std::to_string(extent));
    metadata.set("podName", podName(pod));
    return metadata;
}

PropertyHeader propertyHeader(std::string_view name, PropertyKind kind, Pod pod, uint8_t extent,
                              MetaData metadata, uint32_t timeSamplingIndex) {
    PropertyHeader header;
    header.name = name;
    header.kind = kind;
    header.pod = pod;
    header.extent = extent;
    header.metadata = std::move(metadata);
    header.timeSamplingIndex = timeSamplingIndex;
    return header;
}

// The NUL after each string keeps empty ones apart: {"a", ""} becomes three bytes, 'a', NUL, NUL.
// An empty span gives an empty string.
std::string joinStrings(std::span<const std::string> values) {
    std::string joined;
    for (const std::string& value : values) {
        joined += value;
        joined.push_back('\0');
    }
    return joined;
}

WriterObject& addSchemaObject(WriterState& state, WriterObject& parent, const std::string& name,
                              const SchemaNames& names, uint32_t timeSamplingIndex) {
    WriterObject& object = state.addObject(parent, name, objectMetadata(names), timeSamplingIndex);
    PropertyHeader compound;
    compound.name = names.compound;
    compound.metadata = schemaMetadata(names);
    // This has to be the object's first property, because schemaCompound takes the front child
    // without looking at its name.
    state.addProperty(object.properties, std::move(compound));
    return object;
}

WriterObject& addGeomObject(WriterState& state, WriterObject& parent, const std::string& name,
                            const SchemaNames& names, uint32_t timeSamplingIndex) {
    WriterObject& object = addSchemaObject(state, parent, name, names, timeSamplingIndex);
    WriterProperty& schema = schemaCompound(object);
    MetaData box;
    box.set("interpretation", "box");
    MetaData points;
    points.set("geoScope", "vtx");
    points.set("interpretation", "point");
    // Both properties take the object's time sampling, so bounds and positions are stored against
    // the same times.
    state.addProperty(schema, propertyHeader(".selfBnds", PropertyKind::Scalar, Pod::Float64, 6,
                                             std::move(box), timeSamplingIndex));
    state.addProperty(schema, propertyHeader("P", PropertyKind::Array, Pod::Float32, 3,
                                             std::move(points), timeSamplingIndex));
    return object;
}

WriterProperty& schemaCompound(const WriterObject& object) {
    // Needs an object made by addSchemaObject; on one without properties front() would be
    // undefined.
    return *object.properties.children.front();
}

WriterProperty& ensureProperty(WriterState& state, WriterProperty& compound,
                               const PropertyHeader& header, std::size_t sampleCount) {
    // An existing property is returned as it is, without comparing its type or metadata with the
    // header.
    if (WriterProperty* existing = compound.child(header.name))
        return *existing;
    WriterProperty& property = state.addProperty(compound, header);
    // Padding keeps sample indexes in step with the frames. A property first given at frame 2 gets
    // two empty samples, so its values land at index 2.
    state.padSamples(property, sampleCount);
    return property;
}

WriterProperty& addGeomParam(WriterState& state, WriterObject& object, const std::string& name,
                             ParamType type, GeometryScope scope) {
    // Checked before anything is created, so a refused parameter does not leave an empty
    // ".arbGeomParams" behind.
    if (scope == GeometryScope::Unknown)
        state.fail("parameter '" + name + "' has no scope");
    WriterProperty& schema = schemaCompound(object);
    WriterProperty* params = schema.child(".arbGeomParams");
    if (params == nullptr) {
        PropertyHeader compound;
        compound.name = ".arbGeomParams";
        params = &state.addProperty(schema, std::move(compound));
    }
    const ParamTypeInfo info = paramTypeInfo(type);
    return state.addProperty(
        *params,
        propertyHeader(name, PropertyKind::Array, info.pod, info.extent,
                       geomParamMetadata(info.pod, info.extent, info.interpretation, scope),
                       object.timeSamplingIndex));
}

Box3d boundsOf(std::span<const Vec3f> points) {
    // Fixed blocks, reduced in order; min and max give the same box however they are split.
    constexpr std::size_t blockSize = 1 << 16;
    // Rounds up, so 65537 points make two blocks and no points make none.
    const std::size_t blocks = (points.size() + blockSize - 1) / blockSize;
    // Each block writes only its own slot, so the parallel loop needs no lock.
    std::vector<std::array<float, 6>> partial(blocks);
    parallelFor(0, blocks, [&](std::size_t b) {
        const std::size_t begin = b * blockSize;
        const std::size_t end = std::min(points.size(), begin + blockSize);
        // Four points (twelve floats) lane by lane, so that the compiler vectorises the loop.
        float lo[12];
        float hi[12];
        // The starting limits are inverted, so a lane that receives no point cannot shrink or
        // widen the result.
        std::fill(lo, lo + 12, FLT_MAX);
        std::fill(hi, hi + 12, -FLT_MAX);
        std::size_t i = begin;
        for (; i + 4 <= end; i += 4) {
            float v[12];
            // Copies four points as twelve packed floats, which holds only while Vec3f is exactly
            // 12 bytes; valueTraits.h asserts that.
            std::memcpy(v, &points[i], sizeof v);
            for (int j = 0; j < 12; ++j) {
                // A comparison with NaN is false, so a NaN coordinate leaves the limit as it was.
                lo[j] = v[j] < lo[j] ? v[j] : lo[j];
                hi[j] = v[j] > hi[j] ? v[j] : hi[j];
            }
        }
        // The one to three points left over go into the first three lanes, which already hold x, y
        // and z.
        for (; i < end; ++i) {
            const float v[3] = {points[i].x, points[i].y, points[i].z};
            for (int j = 0; j < 3; ++j) {
                lo[j] = v[j] < lo[j] ? v[j] : lo[j];
                hi[j] = v[j] > hi[j] ? v[j] : hi[j];
            }
        }
        std::array<float, 6> box{FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (int j = 0; j < 12; ++j) {
            // Lanes 0, 3, 6 and 9 hold x, so j % 3 folds the four points' lanes into one axis
            // each.
            box[j % 3] = std::min(box[j % 3], lo[j]);
            box[3 + j % 3] = std::max(box[3 + j % 3], hi[j]);
        }
        partial[b] = box;
    });
    // With no blocks this default box is returned untouched.
    Box3d box;
    for (const auto& p : partial)
        for (int k = 0; k < 3; ++k) {
            box.min[k] = std::min(box.min[k], static_cast<double>(p[k]));
            box.max[k] = std::max(box.max[k], static_cast<double>(p[k + 3]));
        }
    return box;
}

void addBoundsSample(WriterState& state, WriterProperty& selfBounds, const Box3d& box) {
    const double values[6] = {box.min[0], box.min[1], box.min[2],
                              box.max[0], box.max[1], box.max[2]};
    state.addSample(selfBounds, sampleBytes(std::span<const double>(values)));
}

void checkCount(const WriterState& state, const WriterObject& object, std::size_t count,
                std::size_t expected, std::string_view what, std::string_view of) {
    if (count != expected)
        state.fail("'" + object.fullName + "' has " + std::to_string(count) + " " +
                   std::string(what) + " for " + std::to_string(expected) + " " + std::string(of));
}

void checkCounts(const WriterState& state, const WriterObject& object,
                 std::span<const int32_t> counts, std::size_t total, std::string_view what,
                 std::string_view of) {
    // A 64-bit sum keeps large int32 counts from overflowing before the comparison.
    uint64_t sum = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        // Tested before the cast, where a negative would wrap: {2, -1, 3} would add up to 4 and
        // pass for a total of 4.
        if (counts[i] < 0)
            state.fail("'" + object.fullName + "' has the negative count " +
                       std::to_string(counts[i]) + " among its " + std::string(what));
        sum += static_cast<uint64_t>(counts[i]);
    }
    // An empty list of counts passes only when the total is 0.
    if (sum != total)
        state.fail("'" + object.fullName + "' has " + std::string(what) + " adding up to " +
                   std::to_string(sum) + " for " + std::to_string(total) + " " + std::string(of));
}

} // namespace velloran::abc::detail
