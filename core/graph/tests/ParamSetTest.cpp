/*
 * Tests how a ParamSet answers reads and how it is hashed. A read tries the stored value first,
 * then the spec's default, then the caller's fallback, and skips a value of a kind the getter
 * doesn't accept; clamping differs from getter to getter. hash() covers the stored values alone,
 * while mapInputsHash() covers what map references pull in from outside, such as texture files and
 * scalp colour sets. The expected hashes are rebuilt here step by step, so a change of byte order
 * or folding order shows up as a failure.
 */
#include "graph/ParamSet.h"
#include "graph/EvalContext.h"
#include "graph/FieldValue.h"
#include "graph/GraphError.h"
#include "graph/GraphInputs.h"
#include "graph/PathResolver.h"
#include "graph/tests/mapFixtures.h"
#include "mesh/ScalpMesh.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <memory>

namespace velloran {
namespace {

// Builds a set that has defaults and limits but no stored values, so each test decides what is
// stored on top. Both maps are const once shared and can't be edited through the set.
ParamSet withSpecs(std::map<std::string, ParamValue> defaults,
                   std::map<std::string, ParamSet::Limits> limits) {
    ParamSet params;
    params.defaults =
        std::make_shared<const std::map<std::string, ParamValue>>(std::move(defaults));
    params.limits =
        std::make_shared<const std::map<std::string, ParamSet::Limits>>(std::move(limits));
    return params;
}

TEST(ParamSetAccessors, NumbersClampStoredValuesOnly) {
    struct Case {
        const char* what;
        std::optional<ParamValue> stored;
        std::optional<ParamValue> byDefault;
        double fallback;
        double expected;
    };
    // With limits 0 to 1, a stored 1.7 comes back as 1.0, but a default of 2.0 and a fallback of
    // -5.0 pass unchanged. An integer is accepted as a number; text is skipped in favour of the
    // default.
    const Case cases[] = {
        {"stored number above max", ParamValue(1.7), ParamValue(0.5), 0.0, 1.0},
        {"stored integer below min", ParamValue(-3LL), ParamValue(0.5), 0.0, 0.0},
        {"default not clamped", std::nullopt, ParamValue(2.0), 0.0, 2.0},
        {"default integer", std::nullopt, ParamValue(3LL), 0.0, 3.0},
        {"fallback not clamped", std::nullopt, std::nullopt, -5.0, -5.0},
        {"text falls back to default", ParamValue(std::string("x")), ParamValue(0.25), 0.0, 0.25},
    };
    for (const Case& c : cases) {
        std::map<std::string, ParamValue> defaults;
        if (c.byDefault)
            defaults.emplace("n", *c.byDefault);
        ParamSet params = withSpecs(defaults, {{"n", {0.0, 1.0}}});
        if (c.stored)
            params.set("n", *c.stored);
        EXPECT_EQ(params.getNumber("n", c.fallback), c.expected) << c.what;
    }
}

TEST(ParamSetAccessors, IntegersTakeIntegersOnlyAndClampEverySource) {
    struct Case {
        const char* what;
        std::optional<ParamValue> stored;
        long long fallback;
        long long expected;
    };
    // Limits of 0.5 to 9.5 leave the integers 1 to 9, so 0 becomes 1 and 12 becomes 9. Unlike
    // getNumber(), the fallback is clamped too: 40 gives 9. A stored 7.0 is passed over, not
    // rounded.
    const Case cases[] = {
        {"0 raised to ceil(min)", ParamValue(0LL), 0, 1},
        {"12 lowered to floor(max)", ParamValue(12LL), 0, 9},
        {"5 kept", ParamValue(5LL), 0, 5},
        {"fallback clamped", std::nullopt, 40, 9},
        {"a stored double is not seen", ParamValue(7.0), 3, 3},
    };
    for (const Case& c : cases) {
        ParamSet params = withSpecs({}, {{"k", {0.5, 9.5}}});
        if (c.stored)
            params.set("k", *c.stored);
        EXPECT_EQ(params.getInt("k", c.fallback), c.expected) << c.what;
    }
    ParamSet withDefault = withSpecs({{"k", ParamValue(4LL)}}, {});
    withDefault.set("k", 7.0);
    EXPECT_EQ(withDefault.getInt("k", 0), 4) << "default integer after an ignored double";
    // 1e300 doesn't fit in a long long, and converting it directly would be undefined behaviour,
    // so the bounds have to be cut to the integer range first.
    ParamSet huge = withSpecs({}, {{"k", {-1e300, 1e300}}});
    EXPECT_EQ(huge.getInt("k", 1), 1) << "limits beyond the integers saturate";
}

// Returns a copy because callers pass the temporary from getRamp(), and a reference into it would
// dangle.
std::vector<RampKey> keysOf(const Ramp& ramp) { return ramp.keys; }

TEST(ParamSetAccessors, RampsComeBackClampedAndSorted) {
    Ramp stored;
    stored.keys = {{0.8f, 0.2f}, {-0.5f, 1.4f}};
    stored.linear = true;
    Ramp fallback;
    fallback.keys = {{2.0f, -3.0f}};
    struct Case {
        const char* what;
        std::optional<ParamValue> value;
        std::vector<RampKey> expected;
        bool linear;
    };
    // A plain number becomes a ramp with one key at position 0, its value clamped to 0..1, so 1.7
    // gives 1 and -2 gives 0. In the stored ramp the key (-0.5, 1.4) is clamped to (0, 1) and
    // sorted ahead of (0.8, 0.2), and the linear flag survives. The fallback is returned
    // untouched, even with its key at (2, -3).
    const Case cases[] = {
        {"number", ParamValue(0.3), {{0.0f, 0.3f}}, false},
        {"number above 1", ParamValue(1.7), {{0.0f, 1.0f}}, false},
        {"integer", ParamValue(-2LL), {{0.0f, 0.0f}}, false},
        {"stored ramp", ParamValue(stored), {{0.0f, 1.0f}, {0.8f, 0.2f}}, true},
        {"fallback unchanged", std::nullopt, {{2.0f, -3.0f}}, false},
        {"text is no ramp", ParamValue(std::string("x")), {{2.0f, -3.0f}}, false},
    };
    for (const Case& c : cases) {
        ParamSet params;
        if (c.value)
            params.set("r", *c.value);
        const Ramp ramp = params.getRamp("r", fallback);
        EXPECT_EQ(keysOf(ramp), c.expected) << c.what;
        EXPECT_EQ(ramp.linear, c.linear) << c.what;
    }

    ParamSet bound;
    bound.set("r", stored);
    // A ramp bound with setRamp() takes precedence over the stored value of the same name.
    bound.setRamp("r", std::make_shared<const Ramp>(0.6f));
    EXPECT_EQ(keysOf(bound.getRamp("r", fallback)), (std::vector<RampKey>{{0.0f, 0.6f}}));

    // A default given as a number turns into a ramp in the same way as a stored one.
    ParamSet fromDefault = withSpecs({{"r", ParamValue(0.4)}}, {});
    EXPECT_EQ(keysOf(fromDefault.getRamp("r", fallback)), (std::vector<RampKey>{{0.0f, 0.4f}}));
}

TEST(ParamSetAccessors, TypedReadsNeverConvertAndEveryReadIsLogged) {
    ParamSet params = withSpecs({{"flag", ParamValue(true)},
                                 {"name", ParamValue(std::string("crown"))},
                                 {"dir", ParamValue(Vec3f{0, 1, 0})}},
                                {});
    // The stored kinds are wrong on purpose: the integer 1 is not taken for true, nor a number for
    // text or a vector, so the reads below return the defaults.
    params.set("flag", 1LL);
    params.set("name", 2.0);
    params.set("dir", 1.0);
    // Attached after the set() calls, so the log starts out empty.
    params.readLog = std::make_shared<ParamSet::ReadLog>();
    EXPECT_TRUE(params.getBool("flag", false));
    EXPECT_EQ(params.getString("name", "x"), "crown");
    EXPECT_EQ(params.getVec3("dir", {}), (Vec3f{0, 1, 0}));
    EXPECT_EQ(params.getString("missing", "x"), "x");
    EXPECT_FALSE(params.field("f"));
    // The log holds names that were asked for, not names that exist: "missing" and the field "f"
    // are in it although neither has a value.
    EXPECT_EQ(params.readLog->names,
              (std::set<std::string>{"dir", "f", "flag", "missing", "name"}));

    try {
        // Unlike the typed getters, value() takes no fallback and throws when there is nothing to
        // return.
        params.value("nothing");
        FAIL() << "missing value returned";
    } catch (const GraphError& e) {
        EXPECT_STREQ(e.what(), "unknown parameter 'nothing'");
    }
    // Reading "f" earlier must not have created an entry for it.
    EXPECT_FALSE(params.has("f"));
}

// Folds the bytes one at a time, each widened to 64 bits, so the expected hashes don't depend on
// the byte order of the machine running the test.
uint64_t foldBytes(uint64_t h, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes)
        h = hashCombine(h, static_cast<uint64_t>(b));
    return h;
}

TEST(ParamSetHash, ValuesFoldTheirBytesInLittleEndianOrder) {
    MapRef map;
    map.kind = MapSource::attribute;
    map.source = "g";
    map.component = 4;
    map.entries = {{"k", -1.0f}};
    Ramp ramp;
    ramp.keys = {{0.5f, 1.0f}};
    ramp.linear = true;
    struct Case {
        const char* what;
        ParamValue value;
        uint64_t expected;
    };
    // The value's kind is folded first, then its bytes from the lowest up: 258 is 0x0102 and gives
    // 2, 1 and six zeros. Text puts its length before the letters, so "ab" gives 2, 'a', 'b'.
    // Floats go in by bit pattern, which makes -1.0f end in 0x80, 0xbf. Changing any of this
    // changes every hash derived from it.
    const Case cases[] = {
        {"bool", true, foldBytes(hashCombine(0, uint64_t{0}), {1})},
        {"integer", 258LL, foldBytes(hashCombine(0, uint64_t{1}), {2, 1, 0, 0, 0, 0, 0, 0})},
        {"double", 1.0, foldBytes(hashCombine(0, uint64_t{2}), {0, 0, 0, 0, 0, 0, 0xf0, 0x3f})},
        {"text", std::string("ab"), foldBytes(hashCombine(0, uint64_t{3}), {2, 'a', 'b'})},
        {"vec3", Vec3f{1, 0, 0},
         foldBytes(hashCombine(0, uint64_t{4}), {0, 0, 0x80, 0x3f, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"ramp", ramp,
         foldBytes(hashCombine(0, uint64_t{5}), {3, 0, 0, 0, 0x3f, 0, 0, 0x80, 0x3f})},
        {"map", map,
         foldBytes(hashCombine(0, uint64_t{6}),
                   {2, 1, 'g', 4, 0, 0, 0, 0, 0, 0, 0x80, 0x3f, 1, 1, 'k', 0, 0, 0x80, 0xbf})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hashParamValue(0, c.value), c.expected) << c.what;

    ParamSet params;
    params.set("n", 1.0);
    // In a whole set the name is folded ahead of its value, again with its length first.
    EXPECT_EQ(params.hash(), hashParamValue(foldBytes(hashMix(1), {1, 'n'}), ParamValue(1.0)));
}

TEST(ParamSetHash, CoversValuesAloneInNameOrder) {
    ParamSet a;
    a.set("x", 1.0);
    a.set("y", std::string("crown"));
    // Differs from a in its default, its limits, the order of the set() calls and the field and
    // ramp bound below, yet hashes the same. Code that must notice a new binding can't rely on
    // hash() alone.
    ParamSet b = withSpecs({{"x", ParamValue(0.0)}}, {{"x", {0.0, 0.5}}});
    b.set("y", std::string("crown"));
    b.set("x", 1.0);
    b.setField("x", constantField(0.5f));
    b.setRamp("y", std::make_shared<const Ramp>(0.5f));
    EXPECT_EQ(a.hash(), b.hash());

    // The integer 1 and the double 1.0 are equal as numbers but count as different values.
    ParamSet integer;
    integer.set("x", 1LL);
    integer.set("y", std::string("crown"));
    EXPECT_NE(a.hash(), integer.hash()) << "the kind takes part";
    ParamSet renamed;
    renamed.set("z", 1.0);
    renamed.set("y", std::string("crown"));
    EXPECT_NE(a.hash(), renamed.hash());
}

TEST(ParamSetHash, MapInputsKeyTheTextureFileARelativePathResolvesTo) {
    const testkit::TexturePicture picture;
    MapRef texture;
    texture.kind = MapSource::texture;
    texture.source = "tint.png";
    ParamSet params;
    params.set("density", texture);
    EvalContext context;
    // Taken without a resolver, as the baseline that the resolved path has to differ from.
    const uint64_t unresolved = params.mapInputsHash(context);
    // The context stores only a pointer, so the resolver must stay alive for the hash calls that
    // follow.
    const PathResolver resolver = searchPathResolver({picture.folder()});
    context.pathResolver = &resolver;
    const uint64_t resolved = params.mapInputsHash(context);
    EXPECT_NE(resolved, unresolved) << "the file in the search folder is keyed";
    // Equal hashes for the short and the full path show that the resolved file is keyed, not the
    // text written in the parameter.
    texture.source = picture.path();
    params.set("density", texture);
    EXPECT_EQ(params.mapInputsHash(context), resolved) << "the same file by its full path";
}

TEST(ParamSetHash, MapInputsCoverColourSetsAndTheScalpStamp) {
    auto scalp = std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                             std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    // One colour for each of the three vertices.
    scalp->setColorSet("paint", std::vector<ScalpMesh::Color>(3, {0.5f, 0.5f, 0.5f, 1.0f}));
    GraphInputs inputs;
    // The stamp 41 is stored next to the mesh and goes into the hash as a separate term.
    inputs.set("scalp", std::shared_ptr<const ScalpMesh>(scalp), 41);
    EvalContext context;
    context.inputs = &inputs;

    MapRef colorSet;
    colorSet.kind = MapSource::colorSet;
    colorSet.source = "paint";
    MapRef attribute;
    attribute.kind = MapSource::attribute;
    attribute.source = "region";

    ParamSet params;
    params.set("density", attribute);
    // Plain text is not a map reference and adds nothing, so with only an attribute map beside it
    // the hash stays 0.
    params.set("expression", std::string("t * 2"));
    EXPECT_EQ(params.mapInputsHash(context), 0u) << "attributes read nothing outside";

    params.set("length", colorSet);
    // The colour set's own hash is folded first and the scalp stamp second; the attribute and the
    // text still leave no trace.
    const uint64_t expected =
        hashCombine(hashCombine(0, scalp->colorSetHash("paint")), uint64_t{41});
    EXPECT_EQ(params.mapInputsHash(context), expected);
    // The mesh is the same object, so only the stamp can account for the new hash.
    inputs.set("scalp", std::shared_ptr<const ScalpMesh>(scalp), 42);
    EXPECT_NE(params.mapInputsHash(context), expected) << "a new scalp stamp";
    // Without graph inputs both terms become 0 but are still folded in, and a missing scalp is not
    // an error.
    context.inputs = nullptr;
    EXPECT_EQ(params.mapInputsHash(context), hashCombine(hashCombine(0, uint64_t{0}), uint64_t{0}));
}

} // namespace
} // namespace velloran
