/*
 * Checks the built-in node types at three levels: a table of expected catalogue entries and ports,
 * walks over each registered name, and small graphs that join several types. The walks build a
 * Fixture for each type, which feeds its inputs from fixture operators by port kind, then take
 * cache keys and output hashes while parameters and thread counts change. The graph tests chain
 * nodes to see that changed strands pass through incrementally and that field nodes drive
 * parameters. Operators defined here serve as sources or as a reference for incremental
 * evaluation. Test order does not matter, though the registry is shared by the whole process.
 */
#include "exchange/operators/ImportCurvesOp.h"
#include "graph/Affect.h"
#include "graph/Graph.h"
#include "graph/IncrementalInput.h"
#include "graph/MapCatalogValue.h"
#include "graph/OperatorRegistry.h"
#include "graph/evaluationSwitches.h"
#include "graph/paramSpecs.h"
#include "graph/strandsFromGuides.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "operators/matchingStrands.h"
#include "operators/tests/bindingFixtures.h"
#include "operators/tests/operatorFixtures.h"
#include "strands/hash.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <optional>

namespace velloran {
namespace {

// The process registry with ImportCurves, which start-up registers beside the built-in list.
OperatorRegistry& registryWithAlembic() {
    // Called by several tests on the one process-wide registry, so a run of the whole binary
    // repeats the Alembic registration on a registry that already has it.
    OperatorRegistry& registry = OperatorRegistry::instance();
    registerAlembicOperators(registry);
    return registry;
}

TEST(BuiltinOperators, RegistersEachTypeWithItsEntryRoleAndPorts) {
    struct Case {
        std::string type;
        // Category, description and keywords; no label, not hidden.
        std::array<std::string, 3> info;
        std::string role;
        std::vector<Port> inputs;
        Port output;
        std::vector<std::string> graphInputs;
        // Every output port, when there are more than the main one.
        std::vector<Port> outputs = {};
    };
    // Shorthand for the ports many types share. Types taking Curves use the curves pair and those
    // taking Strands the strands pair; the loop compares the port kind as well as the name, so the
    // two are not interchangeable in the table. A third member of true in a port marks it
    // optional.
    const Port strandsIn{"strands", PortType::Strands};
    const Port curvesIn{"strands", PortType::Curves};
    const Port strandsOut{"out", PortType::Strands};
    const Port curvesOut{"out", PortType::Curves};
    const Case cases[] = {
        {"Attribute",
         {"utility",
          "Writes a per-strand channel for later nodes or the shader: a number, a map or an "
          "expression.",
          "channel primvar data"},
         "utility",
         {strandsIn},
         strandsOut,
         {"scalp"}},
        {"Merge",
         {"utility", "Combines two sets of strands.", "combine join"},
         "utility",
         {{"a", PortType::Strands}, {"b", PortType::Strands, true}},
         strandsOut,
         {}},
        {"Blend",
         {"utility", "Mixes two looks of the same strands (dry to wet).", "mix looks wet dry"},
         "utility",
         {{"a", PortType::Strands}, {"b", PortType::Strands}},
         strandsOut,
         {"scalp"}},
        {"ToGuides",
         {"convert", "Strands become guides, for nodes that follow guides.", "strands to guides"},
         "grow",
         {strandsIn},
         {"guides", PortType::Guides},
         {}},
        {"ToStrands",
         {"convert", "Guides become strands: render them, or merge them in.", "guides to strands"},
         "grow",
         {{"guides", PortType::Guides}},
         strandsOut,
         {}},
        {"Switch",
         {"utility", "Picks one of several inputs: look variants.", "variant choose pick"},
         "utility",
         {{"a", PortType::Strands, true}, {"b", PortType::Strands, true}},
         strandsOut,
         {}},
        {"Noise",
         {"look", "Random displacement; on a fraction of the strands at a high frequency, frizz.",
          "frizz random jitter"},
         "look",
         {curvesIn},
         curvesOut,
         {}},
        {"Propagate",
         {"feathers",
          "Grows barbs off every strand it is fed (the shafts): feathers, ferns, plumes.",
          "barbs fern feather"},
         "feathers",
         {{"shafts", PortType::Curves}},
         {"barbs", PortType::Strands},
         {"scalp"}},
        {"Split",
         {"feathers",
          "Sends each strand to one of four outputs by share or by a map: several designs on one "
          "set.",
          "outputs share designs"},
         "feathers",
         {curvesIn},
         {"a", PortType::Curves},
         {"scalp"},
         {{"a", PortType::Curves},
          {"b", PortType::Curves},
          {"c", PortType::Curves},
          {"d", PortType::Curves}}},
        {"Cull",
         {"grow", "Thins strands out: bald or thin patches.", "thin bald density remove patches"},
         "shape",
         {curvesIn},
         curvesOut,
         {"scalp"}},
        {"Clump",
         {"look",
          "Pulls strands toward their clump's center (or into round locks; Twist after it for "
          "ropes).",
          "clumps groups locks"},
         "look",
         {{"strands", PortType::Strands}, {"centers", PortType::Curves, true}},
         strandsOut,
         {"scalp", "parts"}},
        {"Twist",
         {"look", "Twists strands around a lock or clump: ropes, twisted locks.",
          "rope twisted locks"},
         "shape",
         {curvesIn, {"axes", PortType::Guides, true}},
         curvesOut,
         {"scalp"}},
        {"Scalp",
         {"source", "The mesh the hair grows on.", "mesh skin body surface"},
         "source",
         {},
         {"scalp", PortType::Mesh},
         {"scalp", "scalp:scalp"}},
        {"Guides",
         {"source", "The groom's guides, by group: what Interpolate, Clump and friends follow.",
          "guide curves groups"},
         "source",
         {},
         {"guides", PortType::Guides},
         {"guides", "hierarchy"}},
        {"ColliderMesh",
         {"source", "Another mesh (a body, a collar) for Collide to keep strands out of.",
          "body collar obstacle mesh"},
         "source",
         {},
         {"mesh", PortType::Mesh},
         {"mesh:collider"}},
        {"ImportCurves",
         {"source", "Curves from an Alembic file, as strands or guides.",
          "alembic abc curves file"},
         "source",
         {{"scalp", PortType::Mesh, true}},
         {"guides", PortType::Guides},
         {}},
        {"Length",
         {"shape", "Trims strands to a share of their length.", "trim cut shorten haircut"},
         "shape",
         {curvesIn},
         curvesOut,
         {"scalp"}},
        {"Width",
         {"shape", "Strand thickness, root to tip.", "thickness radius taper"},
         "shape",
         {strandsIn},
         strandsOut,
         {"scalp"}},
        {"Resample",
         {"shape", "Evens out the points along each strand.", "points segments cvs even"},
         "shape",
         {curvesIn},
         curvesOut,
         {}},
        {"Output",
         {"utility", "What the groom shows and renders.", "result render final"},
         "utility",
         {strandsIn},
         strandsOut,
         {}},
        {"Smooth",
         {"shape",
          "Takes out bumps up to a size (a share of the length; 1 straightens), keeping lengths "
          "and roots.",
          "relax straighten bumps"},
         "shape",
         {curvesIn},
         curvesOut,
         {"scalp"}},
        {"Map",
         {"field", "A map painted in Maps > Paint (or an image), feeding any param.",
          "paint texture image weight"},
         "field",
         {},
         {"luminance", PortType::Field},
         {"scalp", "maps"},
         {{"luminance", PortType::Field},
          {"r", PortType::Field},
          {"g", PortType::Field},
          {"b", PortType::Field},
          {"a", PortType::Field},
          {"rgb", PortType::Field}}},
        {"Expression",
         {"field",
          "A value per strand from a formula, feeding any param (or one value, of the frame and "
          "its variables).",
          "formula code script"},
         "field",
         {},
         {"field", PortType::Field},
         {"scalp"}},
        {"Control",
         {"field", "A keyable slider on the groom (channel box) driving a param.",
          "slider channel box key"},
         "field",
         {},
         {"field", PortType::Field},
         {"control:control"}},
        {"FieldNoise",
         {"field", "Smooth noise over the scalp, feeding any param.", "noise texture variation"},
         "field",
         {},
         {"field", PortType::Field},
         {"scalp"}},
        {"FieldRemap",
         {"field", "Reshapes a field through a curve.", "remap curve ramp"},
         "field",
         {{"in", PortType::Field}},
         {"field", PortType::Field},
         {}},
        {"FieldCombine",
         {"field", "Two fields multiplied, added, mixed...", "multiply add mix"},
         "field",
         {{"a", PortType::Field}, {"b", PortType::Field, true}},
         {"field", PortType::Field},
         {}},
        {"Curve",
         {"field", "A ramp shared by several params.", "ramp shared"},
         "field",
         {},
         {"curve", PortType::Curve},
         {}},
        {"Value",
         {"utility",
          "One value for a whole node: a number, integer, switch, vector, color or text that "
          "drives any exposed param.",
          "number constant parameter"},
         "utility",
         {},
         {"value", PortType::Value},
         {}},
        {"Direction",
         {"shape",
          "Points strands by inclination from the scalp and roll around its normal, at "
          "the root.",
          "inclination roll angle orient"},
         "shape",
         {curvesIn},
         curvesOut,
         {"scalp"}},
        {"Flow",
         {"shape", "Lays short hair along the flow arrows painted on the scalp.",
          "arrows comb short hair direction"},
         "grow",
         {curvesIn},
         curvesOut,
         {"scalp", "flow"}},
        {"Flyaway",
         {"look", "Stray hairs leaving the flow. After Clump.", "strays frizz loose"},
         "look",
         {strandsIn},
         strandsOut,
         {"scalp"}},
        {"Tangle",
         {"look", "Strands stuck together: mats and wet hair.", "mats matted stuck"},
         "look",
         {strandsIn},
         strandsOut,
         {"scalp"}},
        {"RestoreLength",
         {"shape", "Gives strands their length back after deformers.", "preserve length stretch"},
         "shape",
         {curvesIn, {"reference", PortType::Curves, true}},
         curvesOut,
         {"scalp"}},
        {"Sculpt",
         {"shape",
          "Brush the guides the graph made (ToGuides): the strokes are kept in the node and "
          "follow the guides when what feeds it changes.",
          "brush correctives strokes edit guides"},
         "shape",
         {{"guides", PortType::Guides}, {"scalp", PortType::Mesh, true}},
         {"guides", PortType::Guides},
         {"sculpt:"}},
        {"Bend",
         {"deform",
          "Bends strands toward or away from the scalp, or combs them toward a direction, between "
          "a start and an end; start and end 0 stand them up at the root.",
          "comb curve lift lay"},
         "shape",
         {curvesIn},
         curvesOut,
         {"scalp"}},
        {"Transform",
         {"deform",
          "Moves, turns and scales strands about their roots (or the whole set), with "
          "randomness.",
          "move rotate scale translate"},
         "shape",
         {curvesIn},
         curvesOut,
         {"scalp"}},
        {"Gravity",
         {"deform",
          "Bends strands from the root under their weight; stiff at the root (a Collide after it "
          "keeps them off the scalp).",
          "weight droop sag fall"},
         "shape",
         {curvesIn},
         curvesOut,
         {"scalp"}},
        {"Displace",
         {"deform",
          "Moves strands along the scalp's normal (or a direction): volume off the "
          "scalp.",
          "volume push offset normal"},
         "shape",
         {curvesIn},
         curvesOut,
         {"scalp"}},
        {"Collide",
         {"collide", "Pushes strands out of the scalp and any collider. Best last.",
          "collision penetration body scalp"},
         "shape",
         {curvesIn, {"scalp", PortType::Mesh, true}, {"collider", PortType::Mesh, true}},
         curvesOut,
         {}},
        {"Part",
         {"shape", "Opens a gap along the parts drawn on the scalp.", "parting gap line"},
         "shape",
         {strandsIn},
         strandsOut,
         {"scalp", "parts"}},
        {"BlendNeighbors",
         {"deform", "Pulls each strand toward its neighbours' shape for a coherent flow.",
          "coherent flow neighbours"},
         "shape",
         {curvesIn},
         curvesOut,
         {"scalp", "parts"}},
        {"Tie",
         {"deform",
          "Ponytails and hair ties: strands run along the scalp to a ring, pass through it in "
          "order and fan into a tail.",
          "ponytail ring hair tie bun"},
         "shape",
         {strandsIn},
         strandsOut,
         {"scalp"}},
        {"Mirror",
         {"shape", "Mirrors guides or strands across a plane: groom one half, get both.",
          "symmetry symmetric flip half"},
         "shape",
         {curvesIn},
         curvesOut,
         {"scalp"}},
    };
    // The loop goes through the table, not the registry. A registered type without a row passes
    // unnoticed here and is covered only by the walks further down.
    const OperatorRegistry& registry = registryWithAlembic();
    for (const Case& c : cases) {
        const OperatorInfo* info = registry.find(c.type);
        // Fatal, because info is dereferenced next; one missing type ends the test and hides the
        // rows after it.
        ASSERT_NE(info, nullptr) << c.type << " is not registered";
        EXPECT_EQ(info->category, c.info[0]) << c.type;
        EXPECT_EQ(info->description, c.info[1]) << c.type;
        EXPECT_EQ(info->keywords, c.info[2]) << c.type;
        EXPECT_EQ(info->label, "") << c.type;
        EXPECT_FALSE(info->hidden) << c.type;
        const auto op = registry.create(c.type);
        // The name is registered in one place and returned by the operator in another, so the two
        // can drift apart; this ties them together.
        EXPECT_EQ(op->typeName(), c.type);
        EXPECT_EQ(op->role(), c.role) << c.type;
        // One version number for the whole table: raising a type's latest version means giving the
        // rows a version of their own.
        EXPECT_EQ(op->latestVersion(), 1) << c.type;
        EXPECT_EQ(op->graphInputsRead(), c.graphInputs) << c.type;
        const std::vector<Port> inputs = op->inputs();
        // The size is checked fatally before the loop indexes both lists with the same k. Order
        // counts too, since graphs connect inputs by slot number.
        ASSERT_EQ(inputs.size(), c.inputs.size()) << c.type;
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            EXPECT_EQ(inputs[k].name, c.inputs[k].name) << c.type;
            EXPECT_EQ(inputs[k].type, c.inputs[k].type) << c.type << " input " << k;
            EXPECT_EQ(inputs[k].optional, c.inputs[k].optional) << c.type << " input " << k;
        }
        EXPECT_EQ(op->output().name, c.output.name) << c.type;
        EXPECT_EQ(op->output().type, c.output.type) << c.type;
        const std::vector<Port> outputs = op->outputs();
        // A row without an outputs list stands for a type with just its main port, so the list to
        // compare is built from that one. Split gives its four ports in full, its main port "a"
        // being the first of them.
        const std::vector<Port> expected = c.outputs.empty() ? std::vector{c.output} : c.outputs;
        ASSERT_EQ(outputs.size(), expected.size()) << c.type;
        for (std::size_t k = 0; k < outputs.size(); ++k) {
            EXPECT_EQ(outputs[k].name, expected[k].name) << c.type;
            EXPECT_EQ(outputs[k].type, expected[k].type) << c.type << " output " << k;
        }
    }
}

TEST(BuiltinOperators, AffectComesOnLengthAndWidthAlone) {
    for (const char* type :
         {"Scalp", "Guides", "ColliderMesh", "Length", "Width", "Resample", "Output"}) {
        const auto op = OperatorRegistry::instance().create(type);
        // Both sides go through std::string because type is a char pointer, and comparing pointers
        // would compare addresses instead of text.
        const bool takesAffect = std::string(type) == "Length" || std::string(type) == "Width";
        // Only the number of common parameters is compared: 1 for Length and Width, 0 for the
        // other five. Every type named here is in the built-in list, so the Alembic registration
        // is not needed.
        EXPECT_EQ(commonParamSpecs(*op).size(), takesAffect ? 1u : 0u) << type;
    }
}

// The strands every Strands or Curves input of the walk gets: enough strands that loops split
// into several chunks, of mixed point counts, with a channel.
class FixtureStrandsOp : public Operator {
public:
    std::string typeName() const override { return "FixtureStrands"; }
    std::vector<Port> inputs() const override { return {}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        // Built on the first evaluation and shared after that by all fixtures in the process. It
        // is handed out as const, since a node that changed its input in place would spoil the
        // walk for every later type. The language makes the initialisation of a local static
        // happen once even with several threads arriving.
        static const std::shared_ptr<const StrandSet> strands = [] {
            std::vector<uint64_t> counts;
            // Point counts run from 3 to 13 and start over every 11 strands, so a chunk's first
            // point cannot be found by multiplying with a fixed count.
            for (uint64_t i = 0; i < 700; ++i)
                counts.push_back(3 + i % 11);
            auto set = optest::wavyStrands(counts);
            std::vector<float>& tone = set->addStrandChannel("tone", 0.0f);
            // Gives 0, 0.25, 0.5, 0.75, 1 in turn. A node that reads the channel sees both ends of
            // the range and neighbouring strands that differ.
            for (std::size_t i = 0; i < tone.size(); ++i)
                tone[i] = static_cast<float>(i % 5) / 4.0f;
            return std::shared_ptr<const StrandSet>(set);
        }();
        return PortValue{strands};
    }
};

// The guides every Guides input of the walk gets: a few curves among the fixture strands, one
// of them a single point.
class FixtureGuidesOp : public Operator {
public:
    // This name is not in the registry: the fixture sources are added to a graph as objects, never
    // created by name, so the registry walks do not meet them.
    std::string typeName() const override { return "FixtureGuides"; }
    std::vector<Port> inputs() const override { return {}; }
    Port output() const override { return Port{"out", PortType::Guides}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        static const std::shared_ptr<const GuideSet> guides = [] {
            auto set = std::make_shared<GuideSet>();
            // Guide g stands at x = 120 g and leans in z by 0.05 j g: guide 0 is straight and
            // guide 5 reaches z = 1.0 at its last point. Guide 2 has a single point, hence no
            // segment and no length, which puts the degenerate case before every node that follows
            // guides.
            for (int g = 0; g < 6; ++g) {
                std::vector<Vec3f> points;
                for (int j = 0; j < (g == 2 ? 1 : 5); ++j)
                    points.push_back({120.0f * static_cast<float>(g), 0.12f * static_cast<float>(j),
                                      0.05f * static_cast<float>(j * g)});
                // Ids start at 900, so a node that mistakes an id for an index into the six guides
                // does not get away with it.
                set->addGuide(900 + static_cast<uint64_t>(g), std::move(points));
            }
            return std::shared_ptr<const GuideSet>(set);
        }();
        return PortValue{guides};
    }
};

// The mesh every Mesh input of the walk gets: a small flat grid with UVs from its x and z, so
// that Scatter grows a few thousand strands on it in either layout, and a colour set "zones".
class FixtureMeshOp : public Operator {
public:
    std::string typeName() const override { return "FixtureMesh"; }
    std::vector<Port> inputs() const override { return {}; }
    Port output() const override { return Port{"out", PortType::Mesh}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        static const std::shared_ptr<const ScalpMesh> mesh = [] {
            std::shared_ptr<ScalpMesh> grid = optest::flatUvScalp(4, 0.0f, false);
            // Two painted regions, for the nodes that read a region map.
            std::vector<ScalpMesh::Color> zones;
            // Colours are stored one for each triangle corner, in triangle order, so the loop
            // pushes three for every triangle. A corner at exactly x = 2 takes the second colour,
            // and a vertex shared by triangles gets the same colour in each because only its
            // position decides.
            for (const ScalpMesh::Triangle& triangle : grid->triangles())
                for (const auto corner : triangle)
                    zones.push_back(grid->points()[static_cast<std::size_t>(corner)].x < 2.0f
                                        ? ScalpMesh::Color{1.0f, 0.0f, 0.0f, 1.0f}
                                        : ScalpMesh::Color{0.0f, 0.0f, 1.0f, 1.0f});
            grid->setColorSet("zones", std::move(zones));
            // The map a Map node names by default.
            grid->setColorSet("mask", std::vector<ScalpMesh::Color>(3 * grid->triangles().size(),
                                                                    {0.25f, 0.5f, 0.75f, 1.0f}));
            // The grid is edited through the non-const pointer first and becomes const here, once
            // both colour sets are in place.
            return std::shared_ptr<const ScalpMesh>(grid);
        }();
        return PortValue{mesh};
    }
};

// The field every Field input of the walk gets: strand-local, not per point.
class FixtureFieldOp : public Operator {
public:
    std::string typeName() const override { return "FixtureField"; }
    std::vector<Port> inputs() const override { return {}; }
    // The port is named here explicitly, but the walk connects by kind and slot, so the name plays
    // no part in the wiring.
    Port output() const override { return Port{"field", PortType::Field}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        return std::shared_ptr<const FieldValue>(
            std::make_shared<optest::IndexField>(0.01f, false, true));
    }
};

// A value of the parameter other than `current`, within its hard limits and, for numbers,
// towards the inside of its slider range.
ParamValue changedValue(const ParamSpec& spec, const ParamValue& current) {
    // A missing limit becomes plus or minus 1e9. The upper end is the smaller of the hard and the
    // soft maximum, while the lower end is the hard minimum alone.
    const double lo = spec.hardMin.value_or(-1e9);
    const double hi = std::min(spec.hardMax.value_or(1e9), spec.softMax.value_or(1e9));
    // get_if matches the exact alternative held, so a bool, an integer and a double each reach
    // their own branch without converting into one another.
    if (const auto* b = std::get_if<bool>(&current))
        return !*b;
    // Goes up by one, or down by one at the top: with a limit of 4, a 3 becomes 4 and a 4 becomes
    // 3.
    if (const auto* i = std::get_if<long long>(&current))
        return static_cast<double>(*i + 1) <= hi ? *i + 1 : *i - 1;
    if (const auto* d = std::get_if<double>(&current)) {
        // A narrow slider (a width up to 0.05) takes a step that stays on it.
        const double step = std::min(0.25, (hi - lo) / 4.0);
        // With limits 0 and 0.05 the step is 0.0125: 0.02 becomes 0.0325, while 0.04 would pass
        // the top and becomes 0.0275. The max keeps a downward step from going under the lower
        // limit.
        return *d + step <= hi ? *d + step : std::max(lo, *d - step);
    }
    if (const auto* text = std::get_if<std::string>(&current)) {
        // A definition stays one: a member more.
        if (spec.name == "definition") {
            // With the third argument false, broken JSON gives a discarded value instead of an
            // exception. That is no object, so such text goes on to the branches below. A default
            // of "{}" becomes {"changed":true}, still a readable definition.
            nlohmann::json definition = nlohmann::json::parse(*text, nullptr, false);
            if (definition.is_object()) {
                definition["changed"] = true;
                return definition.dump();
            }
        }
        // A region map, or the map a Map node names, is moved to a colour set the fixture
        // mesh carries.
        if (spec.name == "regionMap" || (spec.name == "name" && *text == "mask"))
            return std::string("zones");
        // An Expression node's formula and variables stay readable in either output mode.
        if (spec.name == "expression")
            return std::string("frame + $changed");
        // The value is the counterpart of the formula above: "changed" is the variable that
        // formula reads, so the two must keep the same name. With both parameters moved in the
        // threads test, the formula finds its variable.
        if (spec.name == "variables")
            return std::string(R"({"changed": 1})");
        // A channel read is moved to one the fixture strands carry.
        if (spec.channel == ParamChannel::reads && *text != "tone")
            return std::string("tone");
        // A text with choices moves to the next one, and the last wraps around to the first, so
        // the result stays a legal choice. It differs from the current text only if there are at
        // least two choices.
        const auto it = std::find(spec.choices.begin(), spec.choices.end(), *text);
        if (it != spec.choices.end())
            return it + 1 != spec.choices.end() ? *(it + 1) : spec.choices.front();
        // Free text that matches no earlier case: any other string will do to show that the key
        // follows it.
        return *text + "x";
    }
    if (const auto* v = std::get_if<Vec3f>(&current))
        return *v + Vec3f{0.5f, 0.0f, 0.0f};
    if (const auto* ramp = std::get_if<Ramp>(&current)) {
        // Works on a copy, because the ramp belongs to the current value, which the caller puts
        // back later. The key is appended at the end, so the sort is needed to bring position 0.5
        // in among the others.
        Ramp more = *ramp;
        more.keys.push_back({0.5f, 0.25f});
        more.sortKeys();
        return more;
    }
    // What is left must be a map reference. std::get throws for any other alternative, so a new
    // kind of parameter value fails loudly here until it gets its own branch.
    MapRef map = std::get<MapRef>(current);
    map.min += 0.5f;
    return map;
}

// A Compound of one Length node fed the compound's "strands" input.
const char* const kLengthCompound = R"({"inputs": [{"name": "strands"}], "graph": {
    "nodes": [{"name": "in", "type": "Input"},
              {"name": "len", "type": "Length", "params": {"keep": 0.7}}],
    "connections": [{"from": "in", "to": "len", "input": "strands"}], "output": "len"}})";

// What an output holds, as a number two runs must agree on.
uint64_t outputHash(const PortValue& value, const std::string& type) {
    // Each sharedInput test moves on when it gives no pointer, so the kinds are tried in turn. A
    // value that holds the right kind but a null pointer also falls through, and only some kinds
    // accept that further down.
    if (const auto strands = sharedInput<StrandSet>(value))
        return strands->contentHash();
    // Guides are hashed by way of the strands made from them, which puts them on the same content
    // hash as strand outputs.
    if (const auto guides = sharedInput<GuideSet>(value))
        return strandsFromGuides(*guides)->contentHash();
    // Asks for the kind held, not for a pointer: Scalp without its graph input holds a null mesh,
    // which counts as 0 instead of ending in the failure below.
    if (std::holds_alternative<std::shared_ptr<const ScalpMesh>>(value)) {
        const auto mesh = sharedInput<ScalpMesh>(value);
        return mesh ? mesh->contentKey() : 0;
    }
    // Fields by their values at a root on the fixture mesh and off it.
    if (const auto field = sharedInput<FieldValue>(value)) {
        // A field is a function and has no content to hash, so it is sampled: its maximum, one
        // root on triangle 0 and a default root. Two fields that differ only at other places hash
        // the same.
        uint64_t h = hashCombine(0, field->maxValue());
        for (const StrandRoot& root : {StrandRoot{0, 0.25f, 0.25f}, StrandRoot{}})
            h = hashCombine(h, field->atRoot(root));
        return h;
    }
    if (const auto ramp = sharedInput<Ramp>(value))
        return hashParamValue(0, *ramp);
    // The time-varying flag goes in as the seed, so equal values of which only one varies with
    // time give different hashes.
    if (const auto uniform = sharedInput<UniformValue>(value))
        return hashParamValue(uniform->timeVarying ? 1 : 0, uniform->value);
    // The sources give empty values without their graph inputs; Input, outside a compound,
    // gives nothing at all.
    if (std::holds_alternative<std::shared_ptr<const GuideSet>>(value) ||
        (type == "Input" && std::holds_alternative<std::monostate>(value)))
        return 0;
    // Non-fatal, so the walk goes on and reports every type with an unknown output in one run. The
    // 0 returned would match between thread counts, which is why the failure is recorded here.
    ADD_FAILURE() << type << ": give the registry walk a way to compare this output";
    return 0;
}

// A graph of the type's node with the fixture strands on every Strands or Curves input, the
// fixture guides on every Guides input, the fixture mesh on every Mesh input and the fixture
// field on every Field input. Node types with other inputs extend the feeders here. A Map node
// finds the fixture mesh as the graph input "scalp".
struct Fixture {
    Graph graph;
    uint32_t node = 0;
    GraphInputs inputs;

    explicit Fixture(const std::string& type) {
        // Without this the run at eight threads could be answered from what the run at one thread
        // stored, and the comparison would prove nothing. Keys are still computed on request.
        graph.setCaching(false);
        node = graph.addNode(type);
        // A Compound's default "{}" has no graph by design: the walk runs one that has.
        if (type == "Compound")
            graph.nodeOperator(node).params().set("definition", std::string(kLengthCompound));
        const uint32_t strands = graph.addNode(std::make_unique<FixtureStrandsOp>());
        const uint32_t guides = graph.addNode(std::make_unique<FixtureGuidesOp>());
        const uint32_t mesh = graph.addNode(std::make_unique<FixtureMeshOp>());
        const uint32_t field = graph.addNode(std::make_unique<FixtureFieldOp>());
        if (type == "Map") {
            // Evaluates a temporary fixture operator directly, outside the graph. The mesh lives
            // in a function-local static, so it outlasts the operator and is the same object the
            // Mesh feeder gives. The last argument is a number that changes along with the input's
            // value; a test further down passes 2 for a replaced value.
            EvalContext probe;
            inputs.set("scalp", FixtureMeshOp().evaluate(probe, {}), 1);
        }
        // Read after the Compound's definition is set, since that definition is what names its
        // "strands" input.
        const std::vector<Port> ins = graph.nodeOperatorConst(node).inputs();
        // Slots are connected by kind, optional ones included, so that each type runs with as much
        // of its code in use as the feeders allow. Value ports and other kinds match no branch and
        // stay unconnected.
        for (std::size_t slot = 0; slot < ins.size(); ++slot)
            if (ins[slot].type == PortType::Strands || ins[slot].type == PortType::Curves)
                graph.connect(strands, node, slot);
            else if (ins[slot].type == PortType::Guides)
                graph.connect(guides, node, slot);
            else if (ins[slot].type == PortType::Mesh)
                graph.connect(mesh, node, slot);
            else if (ins[slot].type == PortType::Field)
                graph.connect(field, node, slot);
    }

    // The context borrows the address of this fixture's inputs, so it must not be kept longer than
    // the fixture. Making a new one for each call keeps state from passing between runs.
    EvalContext context() const {
        EvalContext context;
        context.inputs = &inputs;
        return context;
    }

    uint64_t key() const {
        // A new pass for each key, so that nothing gathered for an earlier key carries over to one
        // taken after a parameter was set.
        EvaluationPass pass;
        return graph.cacheKey(node, context(), pass);
    }

    // The output's hash at the thread count.
    uint64_t run(std::size_t threads) {
        // The scope sets the thread count for as long as it lives, so it has to be declared before
        // the evaluation and stay alive until the hashes are done.
        const optest::ThreadCountScope scope(threads);
        const std::vector<PortValue> outputs = graph.evaluateOutputs(node, context());
        // Hashes are combined in port order over all outputs, so a difference in a secondary port,
        // or two ports swapped, changes the result. The type name goes along because outputHash
        // accepts an empty output from Input alone.
        uint64_t h = 0;
        for (const PortValue& value : outputs)
            h = hashCombine(h, outputHash(value, graph.nodeConst(node).op->typeName()));
        return h;
    }
};

// The registry prepares a type's parameters once and copies them into later operators: every
// built-in type's fresh operators must come out as if each were prepared on its own.
TEST(BuiltinOperators, EveryTypeMadeAgainHoldsTheParamsItsOwnPreparationGives) {
    const OperatorRegistry& registry = registryWithAlembic();
    // Turns the limits into text so that a mismatch prints names and numbers. A missing bound
    // becomes plus or minus 1e300, which keeps "no limit" apart from ordinary limits.
    // std::to_string writes six decimals, so bounds closer together than that read the same.
    const auto limitsText = [](const ParamSet& params) {
        std::string text;
        for (const auto& [name, limits] : *params.limits)
            text += name + ":" + std::to_string(limits.min.value_or(-1e300)) + ".." +
                    std::to_string(limits.max.value_or(1e300)) + " ";
        return text;
    };
    for (const std::string& type : registry.typeNames())
        for (int made = 0; made < 2; ++made) {
            // Two operators of each type: when no earlier test has created the type, the first may
            // be the one that gets prepared and the second the one that gets a copy, and both must
            // hold the same parameters.
            const std::unique_ptr<Operator> op = registry.create(type);
            std::unique_ptr<Operator> own = registry.createUnprepared(type);
            // The reference takes the direct way: created without preparation, then prepared by
            // itself, so nothing stored in the registry has a part in it.
            applyParamSpecs(*own);
            const ParamSet& params = op->params();
            const ParamSet& expected = own->params();
            EXPECT_EQ(params.hash(), expected.hash()) << type << ", operator " << made;
            // Fatal, because both pointers are dereferenced in the lines that follow.
            ASSERT_TRUE(params.defaults && params.limits) << type;
            // Equal sizes, together with every expected name being found below, mean that the two
            // sets of names are the same. The lookup by at throws if a name is missing.
            ASSERT_EQ(params.defaults->size(), expected.defaults->size()) << type;
            for (const auto& [name, value] : *expected.defaults)
                EXPECT_EQ(hashParamValue(0, params.defaults->at(name)), hashParamValue(0, value))
                    << type << ": " << name;
            EXPECT_EQ(limitsText(params), limitsText(expected)) << type;
        }
}

TEST(BuiltinOperators, EveryTypeRunsWithItsDefaultsAndKeysEveryParameter) {
    for (const std::string& type : registryWithAlembic().typeNames()) {
        Fixture fixture(type);
        // A reference into the graph's own node, so parameters set through it are what the
        // fixture's next key sees.
        Operator& op = fixture.graph.nodeOperator(fixture.node);
        // The run comes first: a type that cannot evaluate with its defaults is reported as such,
        // before its parameters are tried.
        EXPECT_NO_THROW(fixture.run(1)) << type << " with its defaults";
        // Every changed key is compared with this one. A parameter missing from the key would let
        // the graph serve an old cached result after that parameter was edited.
        const uint64_t base = fixture.key();
        for (const ParamSpec& spec : paramSpecs(op)) {
            // A copy, not a reference, as the set below overwrites the stored value and this one
            // is needed to put it back. Only one parameter is off its default at a time, so a
            // failure names the one at fault.
            const ParamValue current = op.params().value(spec.name);
            op.params().set(spec.name, changedValue(spec, current));
            EXPECT_NE(fixture.key(), base) << type << ": " << spec.name << " is not in the key";
            op.params().set(spec.name, current);
        }
        // Shows that the restoring worked: had one value stayed changed, the later inequalities
        // could have held because of it.
        EXPECT_EQ(fixture.key(), base) << type;
    }
}

TEST(BuiltinOperators, EveryTypeGivesTheSameKeyAndOutputAtOneAndEightThreads) {
    for (const std::string& type : registryWithAlembic().typeNames())
        for (const bool changed : {false, true}) {
            // A new fixture for each variant, so the defaults run and the changed run share no
            // operator state.
            Fixture fixture(type);
            Operator& op = fixture.graph.nodeOperator(fixture.node);
            // Every parameter moved off its default, so that pass-through defaults do not hide
            // the parallel paths.
            if (changed)
                for (const ParamSpec& spec : paramSpecs(op)) {
                    // A moved path or map name would name no file or map, which is an error.
                    if (((type == "Reference" || type == "ImportCurves") && spec.name == "path") ||
                        (type == "HairColor" && spec.name == "map") ||
                        (type == "FeatherColor" &&
                         (spec.name == "texture" || spec.name == "textureRight")))
                        continue;
                    // All changes are applied together here, unlike in the key walk, so the values
                    // must also be usable in combination. That is why changedValue moves map and
                    // channel names to ones the fixtures carry.
                    op.params().set(spec.name, changedValue(spec, op.params().value(spec.name)));
                }
            const uint64_t key = fixture.key();
            const uint64_t one = fixture.run(1);
            // Running must leave the node's parameters as they were: a key that moved during
            // evaluation would file the result under a key nobody asks for again. The key is also
            // taken between the two runs, so both belong to the same settings.
            EXPECT_EQ(fixture.key(), key) << type;
            EXPECT_EQ(fixture.run(8), one) << type << (changed ? ", parameters changed" : "");
        }
}

// A whole-node integer on a Value port: where Raise starts.
class FirstStrandOp : public Operator {
public:
    explicit FirstStrandOp(long long first) : first_(first) {}
    std::string typeName() const override { return "FirstStrand"; }
    std::vector<Port> inputs() const override { return {}; }
    Port output() const override {
        // The last two members say that the port is not optional and carries an integer, matching
        // the "first" input of Raise.
        return Port{"value", PortType::Value, false, ValueKind::integer};
    }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        // The value is read from the member at each evaluation and marked as not varying with
        // time.
        return std::make_shared<const UniformValue>(UniformValue{first_, false});
    }
    // A public member and not a parameter, so that a test can change the value directly. The cache
    // key does not see such a change by itself; the test has to set a parameter as well.
    long long first_;
};

// A field of the strand index, strand-local, on a Field port.
class IndexFieldOp : public Operator {
public:
    std::string typeName() const override { return "IndexField"; }
    std::vector<Port> inputs() const override { return {}; }
    Port output() const override { return Port{"field", PortType::Field}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        return std::shared_ptr<const FieldValue>(
            std::make_shared<optest::IndexField>(100.0f, false, true));
    }
};

// Lifts strands [first, first + 3) by 0.5 in y; redoes just the old and new range and the
// input's changed strands when it can, listing them.
class RaiseOp : public Operator {
public:
    std::string typeName() const override { return "Raise"; }
    std::vector<Port> inputs() const override {
        return {Port{"in", PortType::Curves},
                Port{"first", PortType::Value, true, ValueKind::integer}};
    }
    Port output() const override { return Port{"out", PortType::Curves}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>& inputs) override {
        const auto input = sharedInput<StrandSet>(inputs[0]);
        auto out = std::make_shared<StrandSet>(*input);
        // Must come before the loop, because raise reads the start from last_ and not from the
        // inputs. It also records the range that the next incremental run has to undo.
        last_ = firstOf(inputs);
        for (uint64_t i = 0; i < out->strandCount(); ++i)
            raise(*input, *out, i);
        return std::shared_ptr<const StrandSet>(std::move(out));
    }
    bool evaluateIncremental(EvalContext&, const std::vector<PortValue>& inputs,
                             IncrementalInput& record, PortValue& output,
                             StrandChanges& outputChanges) override {
        const auto input = sharedInput<StrandSet>(inputs[0]);
        const auto changes = incrementalChanges(record, 0);
        const auto previous = input ? matchingStrands(record.previous, *input) : nullptr;
        // Gives up before output, outputChanges or last_ is touched, so a refusal leaves no
        // half-finished state and a full evaluation can follow. Both parts are needed: the list of
        // changed strands, and an earlier output that matches the new input.
        if (!changes || !previous)
            return false;
        std::vector<uint32_t> strands = changes->strands;
        // The old range is needed as well as the new one, because strands that leave it must drop
        // back. Going from 10 to 12 gives 10, 11, 12 and 12, 13, 14. A negative start is cut to 0,
        // but the upper end is not cut, so first + 3 must stay within the strand count.
        for (const long long start : {last_, firstOf(inputs)})
            for (long long i = std::max(start, 0LL); i < start + 3; ++i)
                strands.push_back(static_cast<uint32_t>(i));
        // unique removes neighbouring duplicates only, hence the sort. In the example 12 appears
        // twice and the list becomes 10 to 14, five strands, which is the number the test expects
        // to see reported.
        std::sort(strands.begin(), strands.end());
        strands.erase(std::unique(strands.begin(), strands.end()), strands.end());
        // Updated after the old range was collected and before raise is called: any earlier and
        // the old range would be lost, any later and the strands would be lifted by the old start.
        last_ = firstOf(inputs);
        auto out = std::make_shared<StrandSet>(*input);
        // Begins with the earlier output's points for all strands, then the loop redoes the listed
        // ones. A strand that changed but is not listed would keep its old shape.
        out->copyPointsFrom(*previous);
        for (const uint32_t strand : strands)
            raise(*input, *out, strand);
        output = std::shared_ptr<const StrandSet>(std::move(out));
        // Moved out only now, as the loop above still reads the list. The nodes downstream take it
        // as their input's changes.
        outputChanges = StrandChanges(std::move(strands));
        return true;
    }

private:
    long long firstOf(const std::vector<PortValue>& inputs) const {
        const auto value = sharedInput<UniformValue>(inputs[1]);
        return std::get<long long>(value->value);
    }
    void raise(const StrandSet& input, StrandSet& out, uint64_t i) const {
        const auto first = static_cast<uint64_t>(last_);
        // Points are always computed from the input, never from what out holds, so calling this on
        // an already raised strand does not lift it twice. A strand outside the current range gets
        // an offset of 0 and returns to its input shape: after 10 becomes 12, that happens to
        // strands 10 and 11.
        Vec3f* points = out.mutableStrandPoints(i);
        for (uint64_t j = 0; j < out.strandPointCount(i); ++j)
            points[j] = input.strandPoints(i)[j] +
                        Vec3f{0.0f, i >= first && i < first + 3 ? 0.5f : 0.0f, 0.0f};
    }
    // The start used by the latest run, kept between evaluations. It is what ties a RaiseOp object
    // to the output that the graph remembers for it.
    long long last_ = -1;
};

// Fixture strands, raised from a chosen strand on, through every shaping type: Noise, Cull,
// Smooth, Attribute with a field, and Switch passing "b".
struct ShapingChain {
    Graph graph;
    // Node ids in the order of the chain. The test uses first to change the value, pick as the
    // node to evaluate, and the shaping ones to look up how each ran.
    uint32_t first = 0, raise = 0, noise = 0, cull = 0, smooth = 0, attribute = 0, pick = 0;

    explicit ShapingChain(long long firstStrand) {
        const uint32_t strands = graph.addNode(std::make_unique<FixtureStrandsOp>());
        first = graph.addNode(std::make_unique<FirstStrandOp>(firstStrand));
        raise = graph.addNode(std::make_unique<RaiseOp>());
        noise = graph.addNode("Noise");
        cull = graph.addNode("Cull");
        graph.nodeOperator(cull).params().set("keep", 0.6);
        smooth = graph.addNode("Smooth");
        attribute = graph.addNode("Attribute");
        // Turns the parameter "value" into an input port; its slot can be looked up only after
        // this, so the call has to come before the connect.
        graph.setParamInputs(attribute, {"value"});
        graph.connect(graph.addNode(std::make_unique<IndexFieldOp>()), attribute,
                      graph.inputIndexOf(attribute, "value"));
        pick = graph.addNode("Switch");
        // Index 1 picks the second input, "b", and the chain is connected to slot 1 at the end to
        // match; "a" is optional and stays empty. The LL suffix makes the value the long long
        // alternative that integer parameters hold.
        graph.nodeOperator(pick).params().set("index", 1LL);
        graph.connect(strands, raise, 0);
        graph.connect(first, raise, 1);
        graph.connect(raise, noise, 0);
        graph.connect(noise, cull, 0);
        graph.connect(cull, smooth, 0);
        graph.connect(smooth, attribute, 0);
        graph.connect(attribute, pick, 1);
    }

    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        // The two feeders and Raise are left out, so entry 0 is Noise. at throws for a node that
        // has no recorded run.
        for (const uint32_t id : {noise, cull, smooth, attribute, pick})
            out.push_back(graph.runKinds.at(id));
        return out;
    }
};

// Every incremental run in the scope is checked against a full run (a failure throws).
struct VerifiedRuns {
    // The switch is global to the process. Resetting it in the destructor turns it off again even
    // when a check throws or a fatal assertion leaves the test early.
    VerifiedRuns() { setVerifyIncremental(true); }
    ~VerifiedRuns() { setVerifyIncremental(false); }
};

TEST(BuiltinOperatorsInAGraph, ChangedStrandsRunIncrementallyThroughTheShapingTypes) {
    // Held in an optional so that it can be ended in the middle of the test: checking covers the
    // two evaluations of this chain and is off before the reference graph runs.
    std::optional<VerifiedRuns> verified(std::in_place);
    ShapingChain chain(10);
    // The first evaluation has nothing earlier to build on. It leaves behind the outputs and
    // records that the second one needs to run incrementally.
    chain.graph.evaluate(chain.pick, EvalContext{});
    // Changes the value in place, keeping the graph and its remembered outputs. The cast to a
    // reference throws if the node is of another type.
    dynamic_cast<FirstStrandOp&>(chain.graph.nodeOperator(chain.first)).first_ = 12;
    // The key follows the value node's parameters only; its change is what a new value gives.
    chain.graph.nodeOperator(chain.first).params().set("moved", 1LL);
    const auto out = chain.graph.evaluateStrands(chain.pick, EvalContext{});
    verified.reset();
    const std::vector<std::string> kinds = chain.kinds();
    // rfind with position 0 matches only at the start of the text, so this asks whether the kind
    // begins with "incremental ". A node that fell back to a full run would still give the right
    // strands, and only this check would notice.
    for (std::size_t k = 0; k < kinds.size(); ++k)
        EXPECT_EQ(kinds[k].rfind("incremental ", 0), 0u) << "node " << k << " ran " << kinds[k];
    EXPECT_EQ(kinds[0], "incremental 5") << "strands 10 to 14";

    // The reference is a new graph started at 12 with caching off, so it can only give a full
    // result. Equal hashes show that the two steps, 10 and then 12, end where a direct start at 12
    // does.
    ShapingChain fresh(12);
    fresh.graph.setCaching(false);
    EXPECT_EQ(out->contentHash(),
              fresh.graph.evaluateStrands(fresh.pick, EvalContext{})->contentHash());
}

// Strands rooted on every triangle of a 4 x 4 grid scalp.
class GridStrandsOp : public Operator {
public:
    std::string typeName() const override { return "GridStrands"; }
    std::vector<Port> inputs() const override { return {}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        // A 4 x 4 grid of squares cut in two has 32 triangles, hence 32 strands. Each evaluation
        // builds a new set with the same content.
        return std::shared_ptr<const StrandSet>(optest::wavyStrands(32, 6));
    }
};

// Noise nodes in a row, the amplitude of each driven through its Field port by one kind of
// field node, the first one's seed by a Value; the scalp carries a painted vertex map.
struct FieldDrivenNoise {
    Graph graph;
    GraphInputs inputs;
    uint32_t last = 0;

    FieldDrivenNoise() {
        auto scalp = optest::flatUvScalp(4, 0.0f, false);
        std::vector<ScalpMesh::Color> painted;
        for (const ScalpMesh::Triangle& triangle : scalp->triangles())
            for (const auto corner : triangle) {
                // A grey ramp from 0 at x = 0 to 1 at x = 4, so the map gives strands different
                // amplitudes depending on where they are rooted.
                const float x = scalp->points()[static_cast<std::size_t>(corner)].x / 4.0f;
                painted.push_back({x, x, x, 1.0f});
            }
        scalp->setColorSet("painted", std::move(painted));
        auto maps = std::make_shared<MapCatalogValue>();
        // The colour set, this catalogue entry and the Map node's "name" parameter must spell the
        // same name, or the map is not found. The Control node depends in the same way on
        // "control:k" matching its name "k".
        maps->entries["painted"] = {"vertices", "", 1};
        inputs.set("scalp", std::shared_ptr<const ScalpMesh>(scalp), 1);
        inputs.set("maps", std::shared_ptr<const MapCatalogValue>(maps), 1);
        inputs.set("control:k", constantField(0.3f), 1);

        const uint32_t map = graph.addNode("Map");
        graph.nodeOperator(map).params().set("name", std::string("painted"));
        const uint32_t noiseField = graph.addNode("FieldNoise");
        const uint32_t remap = graph.addNode("FieldRemap");
        graph.nodeOperator(remap).params().set("outMax", 0.5);
        const uint32_t combine = graph.addNode("FieldCombine");
        graph.nodeOperator(combine).params().set("b", 0.8);
        // FieldNoise, FieldRemap and FieldCombine are joined in a row, so the one connection from
        // combine to a Noise covers all three.
        graph.connect(noiseField, remap, 0);
        graph.connect(remap, combine, 0);
        const uint32_t expression = graph.addNode("Expression");
        graph.nodeOperator(expression).params().set("expression", std::string("$length * 0.1"));
        const uint32_t control = graph.addNode("Control");
        graph.nodeOperator(control).params().set("name", std::string("k"));
        const uint32_t value = graph.addNode("Value");
        // The kind has to be set as well as the number: it makes the node give its integer, which
        // is what a seed takes.
        graph.nodeOperator(value).params().set("kind", std::string("integer"));
        graph.nodeOperator(value).params().set("integer", 7LL);

        last = graph.addNode(std::make_unique<GridStrandsOp>());
        // Each turn appends a Noise fed by the one before, so a single hash at the end covers all
        // four field sources.
        for (const uint32_t field : {map, combine, expression, control}) {
            const uint32_t noise = graph.addNode("Noise");
            // The parameters are opened as ports before inputIndexOf looks up their slots. Only
            // the first Noise, driven by the map, opens "seed" too.
            graph.setParamInputs(noise, field == map ? std::vector<std::string>{"amplitude", "seed"}
                                                     : std::vector<std::string>{"amplitude"});
            graph.connect(last, noise, 0);
            graph.connect(field, noise, graph.inputIndexOf(noise, "amplitude"));
            if (field == map)
                graph.connect(value, noise, graph.inputIndexOf(noise, "seed"));
            // Moves the end of the chain on; without it each Noise would hang on the source
            // strands and only one of them would count in the result.
            last = noise;
        }
    }

    uint64_t run(std::size_t threads) {
        const optest::ThreadCountScope scope(threads);
        // Caching stays on in this graph, so without clearing it a second run could return the
        // stored strands and compare a result with itself.
        graph.clearCache();
        EvalContext context;
        context.inputs = &inputs;
        return graph.evaluateStrands(last, context)->contentHash();
    }
};

TEST(BuiltinOperatorsInAGraph, FieldNodesDriveMappableParamsAtAnyThreadCount) {
    FieldDrivenNoise chain;
    const uint64_t one = chain.run(1);
    EXPECT_EQ(chain.run(0), one);
    // If no amplitude reached its Noise, all thread counts would agree on unmoved strands.
    // Comparing with the source strands rules that out.
    EXPECT_NE(one, optest::wavyStrands(32, 6)->contentHash()) << "the noise moved the strands";

    // Each field reaches its Noise: changing what one of them reads changes the result.
    chain.inputs.set("control:k", constantField(0.0f), 2);
    // The control drives the last Noise, whose amplitude goes from 0.3 to 0. The input was set
    // again with the number 2 in place of 1, and the run uses one thread as the baseline did, so
    // the control's value is the only difference.
    EXPECT_NE(chain.run(1), one) << "the control's value";
}

} // namespace
} // namespace velloran
