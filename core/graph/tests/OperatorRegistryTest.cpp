/*
 * Exercises OperatorRegistry from registration to finished operators. A factory added under a name
 * builds the bare operator, and create() then prepares it by filling in values, defaults and
 * limits from its parameter specs. Several tests compare that result with the long way round,
 * createUnprepared() followed by applyParamSpecs(), because the registry may reuse an earlier
 * preparation and must not let the difference show. The tests use registries of their own, but the
 * list set by installBuiltinOperators() is shared by the process and has to be cleared after use.
 */
#include "graph/OperatorRegistry.h"
#include "graph/GraphError.h"
#include "graph/Operator.h"
#include "graph/paramSpecs.h"
#include "graph/tests/TestOperator.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace velloran {
namespace {

using testkit::TestOperator;

// The lambda keeps its own copy of the specs, so the factory stays valid after this function
// returns and gives every operator it makes the same specs.
OperatorFactory shapeFactory(std::vector<ParamSpec> specs) {
    return [specs] {
        return std::make_unique<TestOperator>(
            "Shape", std::vector<Port>{Port{"in", PortType::Strands, false, {}}},
            std::vector<Port>{}, specs);
    };
}

TEST(OperatorRegistry, CreatesRegisteredTypesWithEveryParameterAtItsDefault) {
    OperatorRegistry registry;
    registry.add("Shape", OperatorInfo{"shape", "Shapes.", "form", "", false},
                 shapeFactory({ParamSpec("amount", 0.5).range(0.0, 1.0),
                               ParamSpec("mode", std::string("soft")), ParamSpec("count", 3LL)}));
    const std::unique_ptr<Operator> op = registry.create("Shape");
    ASSERT_TRUE(op);
    const ParamSet& params = op->params();
    // "affect" is not among the specs passed to the factory. Preparation adds it with the default
    // 1.0, so three declared parameters give four values.
    const std::map<std::string, ParamValue> expected = {
        {"affect", 1.0}, {"amount", 0.5}, {"count", 3LL}, {"mode", std::string("soft")}};
    ASSERT_TRUE(params.defaults);
    // The loop below looks up only the expected names, so the sizes are compared first to catch a
    // surplus entry.
    ASSERT_EQ(params.values.size(), expected.size());
    ASSERT_EQ(params.defaults->size(), expected.size());
    for (const auto& [name, value] : expected) {
        ASSERT_TRUE(params.has(name)) << name;
        // The hash covers the kind as well as the content, so a count stored as 3.0 instead of 3
        // would fail here.
        EXPECT_EQ(hashParamValue(0, params.values.at(name)), hashParamValue(0, value)) << name;
        EXPECT_EQ(hashParamValue(0, params.defaults->at(name)), hashParamValue(0, value)) << name;
    }
    ASSERT_TRUE(params.limits);
    // "mode" and "count" declare no range and therefore get no entry at all, rather than an empty
    // one.
    EXPECT_EQ(params.limits->size(), 2u) << "amount and affect declare limits";
    EXPECT_EQ(params.limits->at("amount").max, 1.0);
}

TEST(OperatorRegistry, UnknownTypesAreRefusedAndASecondRegistrationWins) {
    OperatorRegistry registry;
    registry.add("Shape", OperatorInfo{"shape", "First.", "", "", false}, shapeFactory({}));
    // The second add replaces the description, the label and the factory together, and the name is
    // still listed once.
    registry.add("Shape", OperatorInfo{"look", "Second.", "", "Shaper", true},
                 shapeFactory({ParamSpec("second", true)}));
    ASSERT_TRUE(registry.find("Shape"));
    EXPECT_EQ(registry.find("Shape")->description, "Second.");
    EXPECT_EQ(registry.find("Shape")->label, "Shaper");
    EXPECT_TRUE(registry.create("Shape")->params().has("second"));
    EXPECT_EQ(registry.typeNames(), std::vector<std::string>{"Shape"});
    EXPECT_TRUE(registry.contains("Shape"));
    EXPECT_FALSE(registry.contains("shape"));
    EXPECT_FALSE(registry.find("shape"));
    try {
        // find() and contains() report an unknown name quietly, while create() throws. Names are
        // case-sensitive, so "shape" does not find "Shape".
        registry.create("shape");
        FAIL() << "created an unregistered type";
    } catch (const GraphError& e) {
        EXPECT_STREQ(e.what(), "unknown operator type 'shape'");
    }
}

// The params of an operator the registry made, in a form a test compares.
struct PreparedView {
    // ParamSet::hash() covers the stored values alone, which is why defaults and limits are listed
    // separately.
    uint64_t valuesHash;
    // One "name=hash" text per default, in name order.
    std::vector<std::string> defaults;
    // One "name:min..max" text per limit, in name order, such as "amount:0.000000..1.000000". An
    // absent bound is written as -1.
    std::vector<std::string> limits;
};

PreparedView viewOf(const Operator& op) {
    const ParamSet& params = op.params();
    PreparedView view{params.hash(), {}, {}};
    // Defaults may be a null pointer, as in an unprepared operator, and then count as empty. The
    // conditional yields a temporary map that lives until the loop ends.
    for (const auto& [name, value] :
         params.defaults ? *params.defaults : std::map<std::string, ParamValue>{})
        view.defaults.push_back(name + "=" + std::to_string(hashParamValue(0, value)));
    for (const auto& [name, limits] :
         params.limits ? *params.limits : std::map<std::string, ParamSet::Limits>{})
        view.limits.push_back(name + ":" + std::to_string(limits.min.value_or(-1.0)) + ".." +
                              std::to_string(limits.max.value_or(-1.0)));
    return view;
}

// Compares what two operators hold, not whether they share it, so one prepared from a stored copy
// can match one prepared by hand. The text in what marks the failing pair.
void expectSamePreparation(const Operator& made, const Operator& applied, const std::string& what) {
    const PreparedView a = viewOf(made);
    const PreparedView b = viewOf(applied);
    EXPECT_EQ(a.valuesHash, b.valuesHash) << what;
    EXPECT_EQ(a.defaults, b.defaults) << what;
    EXPECT_EQ(a.limits, b.limits) << what;
}

TEST(OperatorRegistry, LaterOperatorsOfATypeGetTheFirstPreparationAsTheirOwn) {
    OperatorRegistry registry;
    registry.add("Shape", OperatorInfo{},
                 shapeFactory({ParamSpec("amount", 0.5).range(0.0, 1.0),
                               ParamSpec("mode", std::string("soft"))}));
    std::unique_ptr<Operator> first = registry.create("Shape");
    // The edit comes before the second create(), so a preparation that still pointed at the first
    // operator's values would pass 0.9 on.
    first->params().set("amount", 0.9);
    const std::unique_ptr<Operator> second = registry.create("Shape");
    EXPECT_EQ(std::get<double>(second->params().values.at("amount")), 0.5)
        << "an edit of the first operator reached the second";
    // This compares the pointers, not the maps: both operators refer to one defaults map, so it
    // must not be changed through either of them.
    EXPECT_EQ(second->params().defaults, first->params().defaults) << "defaults are shared";
    // The reference for the comparison: an operator straight from the factory, without values or
    // defaults, which applyParamSpecs() then fills in.
    std::unique_ptr<Operator> applied = registry.createUnprepared("Shape");
    EXPECT_TRUE(applied->params().values.empty());
    EXPECT_FALSE(applied->params().defaults);
    applyParamSpecs(*applied);
    expectSamePreparation(*second, *applied, "second");

    // A new registration of the name prepares its own operators.
    registry.add("Shape", OperatorInfo{}, shapeFactory({ParamSpec("depth", 2LL)}));
    // A preparation kept from the old registration would bring back "amount" here, so add() has to
    // make it void.
    const std::unique_ptr<Operator> replaced = registry.create("Shape");
    EXPECT_TRUE(replaced->params().has("depth"));
    EXPECT_FALSE(replaced->params().has("amount"));
}

TEST(OperatorRegistry, OperatorsMadeHoldingValuesArePreparedEachOnItsOwn) {
    OperatorRegistry registry;
    int made = 0;
    // The factory captures the counter by reference, so made has to outlive the create() calls.
    registry.add("Counted", OperatorInfo{}, [&made] {
        auto op = std::make_unique<TestOperator>(
            "Counted", std::vector<Port>{}, std::vector<Port>{},
            std::vector<ParamSpec>{ParamSpec("amount", 0.5), ParamSpec("count", 3LL)});
        // The operator leaves the factory already holding a value, different each time: 1.0, 2.0,
        // 3.0. Handing the first preparation to later operators would give all of them 1.0.
        op->params().set("amount", static_cast<double>(++made));
        return op;
    });
    // The expected numbers also show that each create() runs the factory exactly once, since an
    // extra call would advance the counter. The held value wins over the default 0.5, while the
    // unset "count" is filled in.
    for (const double expected : {1.0, 2.0, 3.0}) {
        const std::unique_ptr<Operator> op = registry.create("Counted");
        EXPECT_EQ(std::get<double>(op->params().values.at("amount")), expected);
        EXPECT_EQ(std::get<long long>(op->params().values.at("count")), 3LL);
        ASSERT_TRUE(op->params().defaults);
        EXPECT_EQ(std::get<double>(op->params().defaults->at("amount")), 0.5);
    }
}

TEST(OperatorRegistry, OperatorsMadeOnSeveralThreadsAtOnceArePreparedAlike) {
    OperatorRegistry registry;
    registry.add("Shape", OperatorInfo{},
                 shapeFactory({ParamSpec("amount", 0.5).range(0.0, 1.0), ParamSpec("n", 4LL)}));
    // The vector has its full size before any thread starts, so each thread writes a slot of its
    // own and nothing is reallocated meanwhile.
    std::vector<std::unique_ptr<Operator>> made(8);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it while the threads run.
    // No operator is made beforehand, so the threads also compete for the first preparation.
    for (std::size_t i = 0; i < made.size(); ++i)
        threads.emplace_back([&, i] { made[i] = registry.create("Shape"); });
    // Joining first makes the slots safe to read below.
    for (std::thread& thread : threads)
        thread.join();
    std::unique_ptr<Operator> applied = registry.createUnprepared("Shape");
    applyParamSpecs(*applied);
    for (const std::unique_ptr<Operator>& op : made)
        expectSamePreparation(*op, *applied, "threaded");
}

void registerLate(OperatorRegistry& registry) {
    registry.add("Late", OperatorInfo{}, shapeFactory({}));
}
void registerEarly(OperatorRegistry& registry) {
    registry.add("Early", OperatorInfo{}, shapeFactory({}));
}

TEST(OperatorRegistry, NewRegistriesCallTheInstalledRegisterFunctions) {
    // The functions run when a registry is constructed, so they must be installed before it. Late
    // registers first yet is listed second, because typeNames() is sorted.
    installBuiltinOperators({registerLate, registerEarly});
    const OperatorRegistry registry;
    EXPECT_EQ(registry.typeNames(), (std::vector<std::string>{"Early", "Late"}));
    // The installed list outlasts this test. Without the reset, registries constructed later would
    // start with Early and Late in them.
    installBuiltinOperators({});
    EXPECT_TRUE(OperatorRegistry().typeNames().empty());
}

} // namespace
} // namespace velloran
