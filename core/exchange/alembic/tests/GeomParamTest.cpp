/*
 * Writes geometry parameters on a curves object and checks that type, scope, constancy and values
 * survive the round trip. A list of ParamCase entries drives both directions: writeParams() stores
 * the values that valuesOf() generates, and expectParamsReadBack() generates them again as the
 * expectation. Both must therefore be given the same list and number of frames. One test crosses
 * types with scopes, one uses the groom layout, and one checks that reading as another type
 * throws.
 */
#include "OgawaBytes.h"

#include "exchange/alembic/AlembicError.h"
#include "exchange/alembic/Archive.h"
#include "exchange/alembic/ArchiveWriter.h"
#include "exchange/alembic/CurvesReader.h"
#include "exchange/alembic/CurvesWriter.h"
#include "exchange/alembic/GeomParam.h"

#include <gtest/gtest.h>

#include <variant>

namespace velloran::abc {
namespace {

using ogawatest::scratchPath;

using Values = std::variant<std::vector<uint64_t>, std::vector<int32_t>, std::vector<uint32_t>,
                            std::vector<float>, std::vector<V2f>, std::vector<Vec3f>,
                            std::vector<std::string>>;

// Deterministic values of the type: `count` of them, shifted by `frame`.
Values valuesOf(ParamType type, std::size_t count, int frame) {
    // The return type of the lambda passed in decides the element type of the vector, and with it
    // which alternative of Values is filled.
    const auto make = [&](auto value) {
        std::vector<decltype(value(std::size_t{}))> v;
        for (std::size_t i = 0; i < count; ++i)
            v.push_back(value(i));
        return Values(v);
    };
    const float shift = static_cast<float>(frame);
    switch (type) {
    case ParamType::UInt64:
        // The top bit is set and the low digits differ, so a detour through a signed or
        // floating-point type would change the values.
        return make(
            [&](std::size_t i) { return uint64_t{0xfedcba9876543210ull} + i + uint64_t(frame); });
    case ParamType::Int32:
        // Negative apart from the very first value: i = 2 in frame 1 gives -3.
        return make([&](std::size_t i) { return -int32_t(i) - frame; });
    case ParamType::UInt32:
        // Above the int32_t maximum of 2147483647, yet far enough below the uint32_t limit that
        // adding i and frame doesn't wrap.
        return make([&](std::size_t i) { return uint32_t(4000000000u) + uint32_t(i + frame); });
    case ParamType::Float:
        // Multiples of one half are exact in float, so exact comparison after reading is sound.
        return make([&](std::size_t i) { return 0.5f * float(i) + shift; });
    case ParamType::V2f:
        return make([&](std::size_t i) { return V2f{float(i), shift}; });
    case ParamType::V3f:
    case ParamType::N3f:
    case ParamType::C3f:
        // Three parameter types share Vec3f, so the values can't tell them apart; the check with
        // GeomParam::matches does.
        return make([&](std::size_t i) { return Vec3f{float(i), shift, -1.0f}; });
    case ParamType::String:
        break;
    }
    // Strings are made outside the switch so that each path returns a value. Frames 1 and 2 give
    // the same strings, "name 0'" and so on; differing from frame 0 is enough to make the
    // parameter animated.
    return make([&](std::size_t i) { return "name " + std::to_string(i) + (frame ? "'" : ""); });
}

struct ParamCase {
    std::string name;
    ParamType type;
    GeometryScope scope;
    std::size_t count;
    // When false, writing and checking both use the values of frame 0 for each frame.
    bool animated;
};

// Serves twice: to generate the cases, and to check that a header matches its own type and none of
// the others. A type left out here is tested in neither way.
constexpr ParamType allTypes[] = {ParamType::UInt64, ParamType::Int32, ParamType::UInt32,
                                  ParamType::Float,  ParamType::V2f,   ParamType::V3f,
                                  ParamType::N3f,    ParamType::C3f,   ParamType::String};

// Nine types times five scopes give 45 cases. Case 7 is Int32 with varying scope, 3 + 7 % 4 = 6
// values and no animation. Since the number of scopes is odd, animation alternates from type to
// type within each scope.
std::vector<ParamCase> typeByScopeCases() {
    std::vector<ParamCase> cases;
    const GeometryScope scopes[] = {GeometryScope::Constant, GeometryScope::Uniform,
                                    GeometryScope::Varying, GeometryScope::Vertex,
                                    GeometryScope::FaceVarying};
    int n = 0;
    for (const ParamType type : allTypes)
        for (const GeometryScope scope : scopes) {
            const std::size_t count = scope == GeometryScope::Constant ? 1 : 3 + std::size_t(n % 4);
            cases.push_back({"p" + std::to_string(n), type, scope, count, n % 2 == 0});
            ++n;
        }
    return cases;
}

// The parameters of the groom layout, as an engine's groom importer reads them.
std::vector<ParamCase> groomLayoutCases() {
    using P = ParamType;
    using S = GeometryScope;
    return {{"groom_version_major", P::Int32, S::Constant, 1, false},
            {"groom_version_minor", P::Int32, S::Constant, 1, false},
            {"groom_group_name", P::String, S::Constant, 1, false},
            {"groom_group_id", P::Int32, S::Uniform, 3, false},
            {"groom_id", P::Int32, S::Uniform, 3, false},
            {"velloran_strand_id_low", P::UInt32, S::Uniform, 3, false},
            {"velloran_strand_id_high", P::UInt32, S::Uniform, 3, false},
            {"groom_width", P::Float, S::Vertex, 12, true},
            {"groom_guide", P::Int32, S::Constant, 1, false},
            {"groom_root_uv", P::V2f, S::Uniform, 3, false},
            {"groom_color", P::V3f, S::Vertex, 12, true},
            {"groom_roughness", P::Float, S::Uniform, 3, true},
            {"groom_clump_id", P::Int32, S::Uniform, 3, false},
            {"groom_iridescence", P::Float, S::Vertex, 12, true},
            {"groom_ao", P::Float, S::Vertex, 12, true}};
}

// Adds all parameters first and then writes frame by frame. The curves object gets no sample of
// its own, so the parameters' sample counts come from their own set() calls.
void writeParams(const std::string& path, const std::vector<ParamCase>& cases, int frames) {
    ArchiveWriter writer(path);
    const uint32_t ts = writer.addTimeSampling(TimeSampling::uniform(1.0 / 30.0, 0.0));
    CurvesWriter curves = writer.top().addCurves("strands", ts);
    // Runs parallel to cases: params[k] belongs to cases[k].
    std::vector<GeomParamWriter> params;
    for (const ParamCase& c : cases)
        params.push_back(curves.addParam(c.name, c.type, c.scope));
    // Parameters that aren't animated are set on each frame too, which is why the reader expects
    // as many samples as frames for all of them.
    for (int f = 0; f < frames; ++f)
        for (std::size_t k = 0; k < cases.size(); ++k)
            std::visit([&](const auto& v) { params[k].set(v); },
                       valuesOf(cases[k].type, cases[k].count, cases[k].animated ? f : 0));
    writer.close();
}

void expectParamsReadBack(const std::string& path, const std::vector<ParamCase>& cases,
                          int frames) {
    const Archive archive(path);
    const CurvesReader curves(archive.top().child(0));
    const CompoundProperty params = curves.arbGeomParams();
    ASSERT_TRUE(params.valid());
    // ASSERT, because the loop below indexes the properties by k. A failed ASSERT leaves this
    // helper and not the calling test.
    ASSERT_EQ(params.propertyCount(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const ParamCase& c = cases[k];
        SCOPED_TRACE(c.name);
        // Properties must come back in the order in which they were added.
        EXPECT_EQ(params.propertyHeader(k).name, c.name);
        for (const ParamType other : allTypes)
            EXPECT_EQ(GeomParam::matches(params.propertyHeader(k), other), other == c.type)
                << "matching type " << static_cast<int>(other);
        const GeomParam param(params, c.name);
        ASSERT_TRUE(param.valid());
        EXPECT_FALSE(param.isIndexed());
        EXPECT_EQ(param.scope(), c.scope);
        EXPECT_EQ(param.sampleCount(), std::size_t(frames));
        // A single frame counts as constant even for an animated parameter, as there is nothing to
        // compare it with.
        EXPECT_EQ(param.isConstant(), !c.animated || frames == 1);
        EXPECT_EQ(param.values().header().metadata.get("isGeomParam"), "true");
        for (int f = 0; f < frames; ++f) {
            const SampleSelector at = SampleSelector::atTime(f / 30.0);
            // The alternative held by the expected values selects T, so each parameter is read as
            // the C++ type it was written from.
            std::visit(
                [&](const auto& expected) {
                    using T = typename std::decay_t<decltype(expected)>::value_type;
                    EXPECT_EQ(param.readExpanded<T>(at), expected) << "frame " << f;
                    // The parameter was stored without indices, so readIndexed() must supply them
                    // as 0, 1, 2 and so on, one per value.
                    const IndexedSample<T> indexed = param.readIndexed<T>(at);
                    EXPECT_EQ(indexed.values, expected);
                    ASSERT_EQ(indexed.indices.size(), expected.size());
                    for (std::size_t i = 0; i < expected.size(); ++i)
                        EXPECT_EQ(indexed.indices[i], i);
                },
                valuesOf(c.type, c.count, c.animated ? f : 0));
        }
    }
}

TEST(GeomParamTest, EveryTypeAndScopeReadsBackOverOneAndThreeFrames) {
    const std::vector<ParamCase> cases = typeByScopeCases();
    // One frame covers the case where everything is constant; three frames separate animated
    // parameters from the rest.
    for (const int frames : {1, 3}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        const std::string path = scratchPath(std::to_string(frames) + ".abc");
        writeParams(path, cases, frames);
        expectParamsReadBack(path, cases, frames);
    }
}

TEST(GeomParamTest, GroomLayoutParametersReadBack) {
    const std::string path = scratchPath("groom.abc");
    writeParams(path, groomLayoutCases(), 2);
    expectParamsReadBack(path, groomLayoutCases(), 2);
}

TEST(GeomParamTest, ReadingAsAnotherTypeFails) {
    const std::string path = scratchPath("out.abc");
    writeParams(path,
                {{"strandId", ParamType::UInt64, GeometryScope::Uniform, 3, false},
                 {"uv", ParamType::V2f, GeometryScope::Uniform, 3, false}},
                1);
    const Archive archive(path);
    const CompoundProperty params = CurvesReader(archive.top().child(0)).arbGeomParams();
    const SampleSelector first = SampleSelector::atIndex(0);
    // A 64-bit parameter must not be narrowed silently to 32 bits.
    EXPECT_THROW(GeomParam(params, "strandId").readExpanded<uint32_t>(first), AlembicError);
    EXPECT_THROW(GeomParam(params, "strandId").readExpanded<float>(first), AlembicError);
    EXPECT_THROW(GeomParam(params, "uv").readExpanded<float>(first), AlembicError);
    // Three UVs are six floats, which would also fill two Vec3f, so a check of the data size alone
    // would let this through.
    EXPECT_THROW(GeomParam(params, "uv").readExpanded<Vec3f>(first), AlembicError);
    // Looking up an absent name doesn't throw. It gives an invalid parameter, and using that
    // throws.
    EXPECT_FALSE(GeomParam(params, "missing").valid());
    EXPECT_THROW(GeomParam(params, "missing").scope(), AlembicError);
}

} // namespace
} // namespace velloran::abc
