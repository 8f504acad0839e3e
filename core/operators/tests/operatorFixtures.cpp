/*
 * Builds the inputs the operator tests share, runs operators on them and compares the results. The
 * runners wrap strand sets in port values, call the operator fully or incrementally, and unwrap
 * the output to a strand set again. A runner given no context uses a fresh one that lasts for the
 * call only. The field and the thread scope let a test watch which strands are queried and on how
 * many threads the work runs.
 */
#include "operatorFixtures.h"

#include "graph/OperatorRegistry.h"
#include "graph/ParamValue.h"
#include "guides/PartLines.h"
#include "mesh/ScalpMesh.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>

namespace velloran::optest {

// Each point is stored before the step to the next, so strand i starts exactly at (i, 0, 0). For
// strand 0 the first bend is sin(0) = 0, which puts its second point at (0, 0.1, 0.02). The
// formula has no random part, so equal counts give equal sets. A count of 0 adds a strand without
// points.
std::shared_ptr<StrandSet> wavyStrands(const std::vector<uint64_t>& pointCounts) {
    auto strands = std::make_shared<StrandSet>();
    for (std::size_t i = 0; i < pointCounts.size(); ++i) {
        std::vector<Vec3f> points;
        Vec3f p{static_cast<float>(i), 0.0f, 0.0f};
        for (uint64_t j = 0; j < pointCounts[i]; ++j) {
            points.push_back(p);
            const float bend =
                std::sin(0.7f * static_cast<float>(j) + 0.3f * static_cast<float>(i));
            p += Vec3f{0.03f * bend, 0.1f, 0.02f * std::cos(1.3f * static_cast<float>(j))};
        }
        const std::vector<float> widths(points.size(), 0.01f);
        // Strand 1 gets id 5037 and face 1. Ids differ from indices, so code that confuses the two
        // gives a visibly different result.
        strands->addStrand(5000 + 37 * i, points, widths,
                           StrandRoot{static_cast<int32_t>(i), 0.25f, 0.5f});
    }
    return strands;
}

std::shared_ptr<StrandSet> wavyStrands(uint64_t count, uint64_t points) {
    return wavyStrands(std::vector<uint64_t>(count, points));
}

std::shared_ptr<StrandSet> movedStrands(const StrandSet& strands,
                                        const std::vector<uint32_t>& listed, Vec3f by) {
    // The copy is changed through mutableStrandPoints, which leaves the source set as it was. A
    // strand listed twice is moved twice.
    auto moved = std::make_shared<StrandSet>(strands);
    for (const uint32_t i : listed) {
        Vec3f* p = moved->mutableStrandPoints(i);
        for (uint64_t j = 0; j < moved->strandPointCount(i); ++j)
            p[j] += by;
    }
    return moved;
}

// Uses the root's face as the strand index. The two agree for wavyStrands sets, where strand i has
// root face i, so there atRoot and atStrand give the same value. The scale must not be 0.
float IndexField::atRoot(const StrandRoot& root) const {
    return 0.5f + static_cast<float>(root.face) / scale_;
}

float IndexField::atStrand(const StrandSet&, uint64_t strand) const {
    if (strandQueries_) {
        // The mutex is static, so all fields share it, and concurrent calls can't corrupt the
        // list. The order of the entries still depends on the threads; a test should sort them or
        // compare without order when more than one thread runs.
        static std::mutex queriesMutex;
        std::lock_guard lock(queriesMutex);
        strandQueries_->push_back(static_cast<int>(strand));
    }
    return 0.5f + static_cast<float>(strand) / scale_;
}

// With scale 10, point 2 of strand 3 gives 0.5 + 0.3 + 0.02 = 0.82, or 0.8 when the field isn't
// per point. These queries are not recorded, unlike those of atStrand.
float IndexField::atPoint(const StrandSet&, uint64_t strand, uint64_t point) const {
    const float base = 0.5f + static_cast<float>(strand) / scale_;
    return perPoint_ ? base + static_cast<float>(point) / 100.0f : base;
}

std::unique_ptr<Operator> makeOperator(const std::string& type) {
    return OperatorRegistry::instance().create(type);
}

std::unique_ptr<Operator> makeOperator(const std::string& type,
                                       const std::vector<Setting>& settings) {
    std::unique_ptr<Operator> op = makeOperator(type);
    for (const Setting& setting : settings)
        op->params().set(setting.name, setting.value);
    return op;
}

std::shared_ptr<const StrandSet> evaluateOn(Operator& op, std::shared_ptr<const StrandSet> input,
                                            EvalContext* context) {
    EvalContext own;
    // The input is moved into the port value, so the runner keeps no extra reference to it during
    // the call.
    const PortValue out = op.evaluate(context ? *context : own, {PortValue{std::move(input)}});
    return sharedInput<StrandSet>(out);
}

IncrementalRun evaluateIncrementallyOn(Operator& op, std::shared_ptr<const StrandSet> input,
                                       std::shared_ptr<const StrandSet> previous,
                                       std::shared_ptr<const StrandChanges> changes,
                                       bool ownsPrevious, EvalContext* context) {
    EvalContext own;
    IncrementalInput record;
    // Moving avoids an extra reference to the previous output. A caller that keeps its own pointer
    // still shares the set with the record, even when ownsPrevious is true.
    record.previous = std::move(previous);
    record.inputChanges = {std::move(changes)};
    record.ownsPrevious = ownsPrevious;
    PortValue output;
    IncrementalRun run;
    // When the operator returns false, output and changes hold whatever the call left in them, so
    // check handled before using either.
    run.handled = op.evaluateIncremental(context ? *context : own, {PortValue{std::move(input)}},
                                         record, output, run.changes);
    run.output = sharedInput<StrandSet>(output);
    return run;
}

std::shared_ptr<const StrandSet> evaluatePairOn(Operator& op, std::shared_ptr<const StrandSet> a,
                                                std::shared_ptr<const StrandSet> b) {
    EvalContext context;
    // Without b this stays an empty port value, which differs from a port value holding a null
    // strand set.
    PortValue second;
    if (b)
        second = std::move(b);
    return sharedInput<StrandSet>(op.evaluate(context, {PortValue{std::move(a)}, second}));
}

IncrementalRun evaluatePairIncrementallyOn(Operator& op, std::shared_ptr<const StrandSet> a,
                                           std::shared_ptr<const StrandSet> b,
                                           std::shared_ptr<const StrandSet> previous,
                                           std::shared_ptr<const StrandChanges> aChanges,
                                           std::shared_ptr<const StrandChanges> bChanges,
                                           bool ownsPrevious) {
    EvalContext context;
    IncrementalInput record;
    record.previous = std::move(previous);
    // The records must stand in the same order as the inputs passed below: a's first, then b's.
    record.inputChanges = {std::move(aChanges), std::move(bChanges)};
    record.ownsPrevious = ownsPrevious;
    PortValue output;
    IncrementalRun run;
    run.handled = op.evaluateIncremental(
        context, {PortValue{std::move(a)}, PortValue{std::move(b)}}, record, output, run.changes);
    run.output = sharedInput<StrandSet>(output);
    return run;
}

std::shared_ptr<const StrandChanges> listed(std::vector<uint32_t> strands) {
    return std::make_shared<const StrandChanges>(std::move(strands));
}

// The point counts are compared first, so memcmp never reads past the shorter strand. As bytes are
// compared, 0 and -0 count as different, while NaNs with equal bits count as the same.
bool samePoints(const StrandSet& a, const StrandSet& b, uint64_t i) {
    const uint64_t n = a.strandPointCount(i);
    return n == b.strandPointCount(i) &&
           std::memcmp(a.strandPoints(i), b.strandPoints(i), n * sizeof(Vec3f)) == 0;
}

void expectParamSpecs(const std::string& type, const std::vector<SpecRow>& rows) {
    expectParamSpecs(*makeOperator(type), rows);
}

void expectParamSpecs(const Operator& op, const std::vector<SpecRow>& rows) {
    const std::string type = op.typeName();
    const std::vector<ParamSpec> specs = op.paramSpecs();
    // The loop indexes specs by row, so a difference in count has to stop here. ASSERT_EQ leaves
    // only this function; the calling test goes on.
    ASSERT_EQ(specs.size(), rows.size()) << type;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const ParamSpec& spec = specs[k];
        const SpecRow& row = rows[k];
        const std::string where = type + " parameter " + row.name;
        EXPECT_EQ(spec.name, row.name) << type << " parameter " << k;
        // Defaults are compared by hash, both from seed 0, so a failure prints two hashes and not
        // the values themselves.
        EXPECT_EQ(hashParamValue(0, spec.defaultValue), hashParamValue(0, row.defaultValue))
            << where << ": default";
        EXPECT_EQ(spec.description, row.description) << where;
        EXPECT_EQ(spec.unit, row.unit) << where;
        EXPECT_EQ(spec.hardMin, row.hardMin) << where << ": hard minimum";
        EXPECT_EQ(spec.hardMax, row.hardMax) << where << ": hard maximum";
        EXPECT_EQ(spec.softMin, row.softMin) << where << ": soft minimum";
        EXPECT_EQ(spec.softMax, row.softMax) << where << ": soft maximum";
        EXPECT_EQ(spec.isAdvanced, row.advanced) << where;
        EXPECT_EQ(spec.animatable, row.animatable) << where;
        EXPECT_EQ(spec.choices, row.choices) << where;
        EXPECT_EQ(spec.channel, row.channel) << where;
        EXPECT_EQ(spec.channelOptional, row.channelOptional) << where;
        EXPECT_EQ(spec.unitRule.param, row.unitRule.param) << where;
        EXPECT_EQ(spec.unitRule.in, row.unitRule.in) << where;
        EXPECT_EQ(spec.group, row.group) << where;
        EXPECT_EQ(spec.showRule.param, row.showRule.param) << where;
        EXPECT_EQ(spec.showRule.in, row.showRule.in) << where;
        EXPECT_EQ(spec.isWorldDirection, row.worldDirection) << where;
        EXPECT_EQ(spec.isColorField, row.colorField) << where;
    }
}

ScalpContext::ScalpContext(std::shared_ptr<const ScalpMesh> scalp,
                           std::shared_ptr<const PartLines> parts) {
    if (scalp)
        inputs.set("scalp", PortValue{std::move(scalp)}, 1);
    if (parts)
        inputs.set("parts", PortValue{std::move(parts)}, 2);
    // The context points at this object's own inputs member. A copy would point into the object it
    // was copied from, which is why copying is deleted.
    context.inputs = &inputs;
}

// Checks the components one by one, so a failure shows which axis is off. A NaN component fails.
void expectNear(const Vec3f& actual, const Vec3f& expected, const std::string& what,
                float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

ThreadCountScope::ThreadCountScope(std::size_t threads) { setThreadCount(threads); }

// Sets 0 rather than the count in force before, so when scopes are nested, leaving the inner one
// also ends the effect of the outer one.
ThreadCountScope::~ThreadCountScope() { setThreadCount(0); }

} // namespace velloran::optest
