// The expression interpreter, a run of points at a time, against hand-written loops of the same
// formulas and against muParser with bound variables, over a million prefilled points (one
// column per variable, read alike by all three), at 1 thread and at all threads (argument 0);
// the compile of a 2 KB text; Expression::evalPoint over a groom beside
// hand loops of the same formulas; Script::apply beside a hand loop; and the Script node's
// incremental run beside its full run. One-thread passes are timed by the thread's processor
// time, all-thread passes by the wall clock.
#include "expression/Expression.h"
#include "expression/ExpressionContext.h"
#include "expression/ExpressionEnvironment.h"
#include "expression/ExpressionInputs.h"
#include "expression/ExpressionMap.h"
#include "expression/ExpressionProgram.h"
#include "expression/Script.h"
#include "expression/detail/ExpressionParser.h"
#include "expression/evaluateCurve.h"
#include "expression/interpretLanes.h"
#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "mesh/ScalpMesh.h"
#include "operators/ScriptOp.h"
#include "strands/GradientNoise.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>
#include <muParser.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velloran {
namespace {

// Times interpreted expressions and scripts against other ways to do the same work, with inputs
// built once in function-local statics. The side-by-side cases run both contenders in the same
// iteration: the interpreter's seconds go to SetIterationTime and the rival's are summed into
// counters. timedPass cuts the points into runs and timedStrands goes strand by strand, each
// choosing its clock by the serial flag. These cases must be registered with UseManualTime, or the
// reported time would cover both contenders and the setup between them.
constexpr std::size_t kPoints = 1000000;
// Points per parallel chunk; timedPass converts it to a number of runs.
constexpr std::size_t kGrain = 4096;

// Used as indices into ExpressionLanes::columns, so the values have to agree with the column
// numbers the interpreter reads; they are not a free choice.
enum Variable { U = 0, V = 1, X = 2, Y = 3, Z = 4, T = 18 };

// One array per variable. `output` is scratch space which each contender overwrites in turn, so it
// holds only the latest pass.
struct Points {
    std::vector<float> u, v, x, y, z, t;
    std::vector<float> output;

    Points() : u(kPoints), v(kPoints), x(kPoints), y(kPoints), z(kPoints), t(kPoints) {
        output.resize(kPoints);
        for (std::size_t i = 0; i < kPoints; ++i) {
            // Five hash inputs per point keep the columns independent: point 2 uses 10 to 14,
            // point 3 starts at 15.
            u[i] = unitFloat(hashMix(5 * i));
            v[i] = unitFloat(hashMix(5 * i + 1));
            // Stretches a value from 0..1 to -1..1, for example 0.25 to -0.5, so the formulas also
            // meet negative coordinates.
            x[i] = unitFloat(hashMix(5 * i + 2)) * 2.0f - 1.0f;
            y[i] = unitFloat(hashMix(5 * i + 3)) * 2.0f - 1.0f;
            z[i] = unitFloat(hashMix(5 * i + 4)) * 2.0f - 1.0f;
            // Climbs from 0 to exactly 1 over 1000 points and starts again: point 999 has 1, point
            // 1000 has 0.
            t[i] = static_cast<float>(i % 1000) / 999.0f;
        }
    }

    // Points [begin, begin + count) as one run of lanes over `shared`.
    ExpressionLanes lanes(std::size_t begin, std::size_t count, ExpressionInputs& shared) const {
        // `shared` belongs to the caller and is changed here. The run keeps a pointer to it, so it
        // must outlive the run and must not serve two threads at once.
        shared.pointIndex = begin;
        ExpressionLanes run;
        run.shared = &shared;
        run.count = static_cast<int>(count);
        // The columns point into the arrays without copying, shifted so that lane 0 is point
        // `begin`. Only these six are set; a formula that reads another variable needs its column
        // added here.
        run.columns[U] = u.data() + begin;
        run.columns[V] = v.data() + begin;
        run.columns[X] = x.data() + begin;
        run.columns[Y] = y.data() + begin;
        run.columns[Z] = z.data() + begin;
        run.columns[T] = t.data() + begin;
        return run;
    }
};

// Built on the first call, which the cases make before their timing loops.
Points& points() {
    static const std::unique_ptr<Points> data = std::make_unique<Points>();
    return *data;
}

float clampUnit(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// The smoothstep cubic with edges 0 and 1: 0.25 gives 0.0625 x 2.5 = 0.15625, and input outside
// the edges is clamped first.
float smoothUnit(float x) {
    const float t = clampUnit(x);
    return t * t * (3.0f - 2.0f * t);
}

// The three members must describe the same calculation, otherwise the ratios compare different
// work.
struct Formula {
    const char* text;
    // A plain function pointer, which the captureless lambdas below convert to; it takes the
    // point's index and reads the columns itself.
    float (*hand)(const Points& p, std::size_t i);
    // The same formula for muParser, or null where it has no counterpart.
    const char* muParserText;
};

// The benchmark argument picks a row by position, so inserting or moving a row changes what the
// registrations at the end run. The muParser text spells clamp as min and max, and its last row
// uses a comma where ours has a semicolon, with r as a bound variable in place of $r.
const Formula formulas[] = {
    {"u * 2 + v", [](const Points& p, std::size_t i) { return p.u[i] * 2.0f + p.v[i]; },
     "u * 2 + v"},
    {"clamp(sin(x * 3) * 0.5 + 0.5, 0, 1) * smoothstep(0, 1, t)",
     [](const Points& p, std::size_t i) {
         // The sine is taken in double and narrowed to float; a float sine would change both the
         // cost and the last digits.
         const float s = static_cast<float>(std::sin(static_cast<double>(p.x[i] * 3.0f)));
         return clampUnit(s * 0.5f + 0.5f) * smoothUnit(p.t[i]);
     },
     "min(max(sin(x * 3) * 0.5 + 0.5, 0), 1) * smoothstep(0, 1, t)"},
    {"noise(x * 4, y * 4, z * 4)",
     [](const Points& p, std::size_t i) {
         // Halving and adding 0.5 moves signed noise to be centred on 0.5: -1 becomes 0 and 1
         // becomes 1.
         return 0.5f * gradientNoise(Vec3f{p.x[i] * 4.0f, p.y[i] * 4.0f, p.z[i] * 4.0f}, 28161) +
                0.5f;
     },
     nullptr},
    {"$r = x * x + y * y; $r > 0.25 ? sqrt($r) : 0",
     [](const Points& p, std::size_t i) {
         const float r = p.x[i] * p.x[i] + p.y[i] * p.y[i];
         return r > 0.25f ? std::sqrt(r) : 0.0f;
     },
     "r = x * x + y * y, r > 0.25 ? sqrt(r) : 0"},
};

// The parser writes into `program` through a reference, so the code is there only once
// parseExpressionText has run. No extra variables are passed.
ExpressionProgram compile(const char* text) {
    ExpressionProgram program;
    detail::ExpressionParser parser(text, {}, nullptr, program);
    parser.parseExpressionText();
    return program;
}

// Seconds of the calling thread's own processor time: steadier than the wall clock on a shared
// machine, and what a one-thread loop costs.
double threadSeconds() {
    // Counts the calling thread only, so it would miss work handed to parallelFor's other threads;
    // the serial branches alone use it.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The steady clock never jumps backwards. Its starting point is arbitrary, so only differences
// between two calls mean anything.
double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs body(begin, count) over every run of up to maxExpressionLanes points: serially on this
// thread (timed by its processor time) or through parallelFor on every thread (timed by the
// wall clock).
template <class Body>
double timedPass(bool serial, const Body& body) {
    constexpr std::size_t run = maxExpressionLanes;
    // The last run may be short. If a run were 300 points, there would be 3,334 of them, the last
    // starting at 999,900 with 100 points.
    const auto pass = [&](std::size_t r) { body(r * run, std::min(run, kPoints - r * run)); };
    // Rounds up, so a remainder gets a run of its own.
    const std::size_t runs = (kPoints + run - 1) / run;
    if (serial) {
        const double start = threadSeconds();
        for (std::size_t r = 0; r < runs; ++r)
            pass(r);
        return threadSeconds() - start;
    }
    const double start = wallSeconds();
    // The grain is counted in runs here, so kGrain is divided by the run length to stay near 4096
    // points per chunk.
    parallelFor(0, runs, pass, kGrain / run);
    return wallSeconds() - start;
}

// The interpreter over one run of points.
void interpretRun(const ExpressionProgram& program, const ExpressionTables& tables, Points& data,
                  std::size_t begin, std::size_t count) {
    // Local to the run, because lanes() stores the point index in it and several threads may be in
    // this function together.
    ExpressionInputs shared;
    // Writes start at `begin`, so different runs fill separate parts of the output and need no
    // lock.
    interpretNumberLanes(program.code, data.lanes(begin, count, shared), tables,
                         data.output.data() + begin);
}

// Reports the interpreter's time per pass; the hand-written loop's time and the ratio as
// counters.
void interpreterBesideHandLoop(benchmark::State& state) {
    // Sets no thread count itself: the parallel case uses the count in force, which the script
    // cases put back to 0 when they end.
    const bool serial = state.range(0) == 1;
    const Formula& formula = formulas[state.range(1)];
    // Compiled once before the loop, so only interpretation is timed.
    const ExpressionProgram program = compile(formula.text);
    const ExpressionTables tables = program.tables();
    Points& data = points();
    double interpreted = 0.0;
    double hand = 0.0;
    for (auto _ : state) {
        const double seconds = timedPass(serial, [&](std::size_t begin, std::size_t count) {
            interpretRun(program, tables, data, begin, count);
        });
        benchmark::DoNotOptimize(data.output.data());
        // Timed in the same iteration as the interpreter, so that slow spells of the machine tend
        // to touch both sides. Its seconds go into the counters, not into the iteration time.
        hand += timedPass(serial, [&](std::size_t begin, std::size_t count) {
            for (std::size_t i = begin; i < begin + count; ++i)
                data.output[i] = formula.hand(data, i);
        });
        benchmark::DoNotOptimize(data.output.data());
        interpreted += seconds;
        state.SetIterationTime(seconds);
    }
    // Seconds to nanoseconds, per point: one iteration of 0.002 s gives 2 ns.
    state.counters["hand_ns_per_point"] =
        benchmark::Counter(hand * 1e9 / (static_cast<double>(state.iterations()) * kPoints));
    // Above 1 the interpreter is slower than the hand loop.
    state.counters["ratio_to_hand"] = benchmark::Counter(interpreted / hand);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints));
    state.SetLabel(formula.text);
}

// One thread: muParser evaluates each point with its variables bound to the point's values.
void interpreterBesideMuParser(benchmark::State& state) {
    const Formula& formula = formulas[state.range(0)];
    const ExpressionProgram program = compile(formula.text);
    const ExpressionTables tables = program.tables();
    Points& data = points();
    // muParser keeps the addresses and reads the values at each Eval, so these must outlive the
    // parser. z is not bound, as only the noise formula uses it, and r is assigned by the last
    // formula itself.
    double u = 0, v = 0, x = 0, y = 0, t = 0, r = 0;
    mu::Parser parser;
    parser.DefineVar("u", &u);
    parser.DefineVar("v", &v);
    parser.DefineVar("x", &x);
    parser.DefineVar("y", &y);
    parser.DefineVar("t", &t);
    parser.DefineVar("r", &r);
    // Supplied here because the formula needs it; the same cubic as smoothUnit, but with general
    // edges. Equal edges would divide by zero; the formula passes 0 and 1.
    parser.DefineFun("smoothstep", [](double e0, double e1, double value) -> double {
        const double s = std::clamp((value - e0) / (e1 - e0), 0.0, 1.0);
        return s * s * (3.0 - 2.0 * s);
    });
    // Needs a text, so row 2 of the table, whose muParser text is null, must stay out of this
    // case's arguments.
    parser.SetExpr(formula.muParserText);
    double interpreted = 0.0;
    double peer = 0.0;
    for (auto _ : state) {
        // Both passes are serial: the parser has a single set of bound variables, which parallel
        // runs would overwrite for each other.
        const double seconds = timedPass(true, [&](std::size_t begin, std::size_t count) {
            interpretRun(program, tables, data, begin, count);
        });
        benchmark::DoNotOptimize(data.output.data());
        peer += timedPass(true, [&](std::size_t begin, std::size_t count) {
            for (std::size_t i = begin; i < begin + count; ++i) {
                u = data.u[i];
                v = data.v[i];
                x = data.x[i];
                y = data.y[i];
                t = data.t[i];
                data.output[i] = static_cast<float>(parser.Eval());
            }
        });
        benchmark::DoNotOptimize(data.output.data());
        interpreted += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["muparser_ns_per_point"] =
        benchmark::Counter(peer * 1e9 / (static_cast<double>(state.iterations()) * kPoints));
    // The other way round from ratio_to_hand: above 1 means that muParser is the slower one.
    state.counters["muparser_over_ours"] = benchmark::Counter(peer / interpreted);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints));
    state.SetLabel(formula.text);
}

// About 2 KB of statements, calls, vectors and conditionals.
std::string twoKilobyteText() {
    std::string text;
    int line = 0;
    // Stops after the pass that reaches 2000 characters, so the text ends a little longer. The
    // running number gives each pass its own variable, $a0, $a1 and so on, rather than repeating
    // one name.
    while (text.size() < 2000) {
        const std::string n = std::to_string(line++);
        text += "$a" + n + " = clamp(sin(u * " + n + ") + noise(P * 2) * 0.5, 0, 1) + fbm(P, 3);\n";
        text += "if ($a" + n + " > 0.5) { $b = [$a" + n + ", v, 1] * N; } else { $b = P; }\n";
    }
    // The closing expression supplies the text's value and reads variables that the statements
    // assigned.
    return text + "length($b) + $a0";
}

void compileTwoKilobytes(benchmark::State& state) {
    const std::string text = twoKilobyteText();
    for (auto _ : state) {
        // A new program and parser in each pass, so every compile starts from nothing.
        ExpressionProgram program;
        detail::ExpressionParser parser(text, {}, nullptr, program);
        benchmark::DoNotOptimize(parser.parseExpressionText());
        benchmark::DoNotOptimize(program.code.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// A groom of `strands` strands of `points` points on a scalp of two triangles: each strand a
// wavy line rising from its root.
struct Groom {
    std::shared_ptr<const ScalpMesh> scalp;
    std::shared_ptr<const StrandSet> strands;
};

const Groom& groomOf(std::size_t strands, std::size_t points) {
    // Kept for the whole program, so cases asking for the same size share one groom. References
    // into a std::map stay valid when entries are added. Calls are made outside the parallel
    // loops, as nothing here locks.
    static std::map<std::pair<std::size_t, std::size_t>, Groom> grooms;
    // Inserts an empty entry for a new size. `strands` is assigned last, so a non-null pointer
    // there marks a finished groom.
    Groom& groom = grooms[{strands, points}];
    if (groom.strands)
        return groom;
    // A unit square in the xz plane, with both triangles wound so that their normals point along
    // +y, the way the strands rise.
    auto scalp =
        std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
                                    std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {0, 3, 2}});
    // Three UVs per triangle in the order of its corners. They amount to u = x and v = z, and
    // agree along the shared diagonal.
    scalp->setCornerUvs({{0, 0}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}});
    auto set = std::make_shared<StrandSet>();
    set->resetUniform(strands, points);
    std::vector<Vec3f>& positions = set->points.mutate(set->arrayMutex);
    std::vector<StrandRoot>& roots = set->roots.mutate(set->arrayMutex);
    std::vector<std::uint64_t>& ids = set->ids.mutate(set->arrayMutex);
    for (std::size_t s = 0; s < strands; ++s) {
        // Halving keeps u + v at 1 or below, so the pair lies inside the triangle: 0.8 and 0.6
        // become 0.4 and 0.3.
        const float u = unitFloat(hashMix(2 * s)) * 0.5f;
        const float v = unitFloat(hashMix(2 * s + 1)) * 0.5f;
        roots[s] = {static_cast<int32_t>(s % 2), u, v};
        ids[s] = 1000 + s;
        const Vec3f root = scalp->positionAt(roots[s]);
        for (std::size_t k = 0; k < points; ++k) {
            const auto kf = static_cast<float>(k);
            // Point k is 0.02 k above the root, swaying by up to 0.01 in x; point 10 sits 0.2 up.
            positions[s * points + k] = root + Vec3f{0.01f * std::sin(kf), 0.02f * kf, 0.0f};
        }
    }
    groom.scalp = std::move(scalp);
    groom.strands = std::move(set);
    return groom;
}

// A map of one value everywhere: what a resolved painted map costs at least.
class FlatMap final : public ExpressionMap {
public:
    // Ignores both arguments, so what remains is the cost of the call.
    float value(const StrandRoot&, int) const override { return 0.75f; }
};

// The hand loops keep what the interpreter computes per strand (the root's scalp values and the
// arc shares) per strand too.
struct StrandBasics {
    // `root` points into the groom's own root array and is valid as long as that groom, which
    // groomOf keeps.
    Vec3f position;
    float u = 0.0f;
    const StrandRoot* root = nullptr;
};

// Run once per strand, outside the loop over its points, to match the sharing described above.
StrandBasics strandBasics(const Groom& groom, std::size_t s) {
    const StrandRoot& root = groom.strands->roots.get()[s];
    return {groom.scalp->positionAt(root), groom.scalp->uvAt(root)[0], &root};
}

using HandPoint = float (*)(const StrandBasics& basics, float t);

struct GroomFormula {
    const char* text;
    HandPoint hand;
};

// The two keys that the formula text writes as 0, 0, 2 and 1, 1, 2. The static spares the hand
// loop from building them for each point.
const std::vector<CurveKey>& smoothKeys() {
    static const std::vector<CurveKey> keys = {{0, {0, 0, 0}, CurveSmooth, {}},
                                               {1, {1, 1, 1}, CurveSmooth, {}}};
    return keys;
}

const FlatMap flatMap;

// Picked by position with the second benchmark argument, so the order has to match the
// registration.
const GroomFormula groomFormulas[] = {
    {"u * 2 + t", [](const StrandBasics& b, float t) { return b.u * 2.0f + t; }},
    {"fbm(P * 4)",
     [](const StrandBasics& b, float) {
         // Depends on the root position alone, so the value is constant along a strand, yet it is
         // computed again at every point.
         return 0.5f * fractalNoise(b.position * 4.0f, 6, 2, 0.5f, false, {28161, 64256}) + 0.5f;
     }},
    {"curve(t, 0, 0, 2, 1, 1, 2) * map(\"density\")",
     [](const StrandBasics& b, float t) {
         return evaluateCurve(smoothKeys(), t).x * flatMap.value(*b.root, 4);
     }},
};

// Runs body(strand) over every strand: serially (timed by this thread's processor time) or
// through parallelFor (timed by the wall clock).
template <class Body>
double timedStrands(bool serial, std::size_t strands, const Body& body) {
    if (serial) {
        const double start = threadSeconds();
        for (std::size_t s = 0; s < strands; ++s)
            body(s);
        return threadSeconds() - start;
    }
    const double start = wallSeconds();
    // The grain here is 64 whole strands, not runs of points as in timedPass.
    parallelFor(0, strands, body, 64);
    return wallSeconds() - start;
}

// Expression::evalPoint with one binding over 10,000 strands of 100 points, beside a hand loop.
void evalPointBesideHandLoop(benchmark::State& state) {
    const bool serial = state.range(0) == 1;
    const GroomFormula& formula = groomFormulas[state.range(1)];
    const Groom& groom = groomOf(10000, 100);
    const StrandSet& strands = *groom.strands;
    ExpressionEnvironment environment;
    // Any map name resolves to a FlatMap, so map("density") gives the 0.75 that the hand formula
    // reads from flatMap.
    environment.resolveMap = [](const std::string&) {
        return std::shared_ptr<const ExpressionMap>(std::make_shared<FlatMap>());
    };
    // Optional so that the expression can be built inside the scope below and still be used after
    // it ends.
    std::optional<Expression> expression;
    {
        // The environment has to be in scope while the text is compiled, as the formula with map()
        // needs its resolver.
        const ExpressionContextScope scope(&environment);
        expression.emplace(formula.text, std::vector<ExpressionVariable>{}, ExpressionKind::Number);
    }
    // Bound once for this strand set and passed to every evalPoint, which keeps the binding out of
    // the timing.
    const ChannelBinding binding = expression->bind(strands);
    std::vector<float> out(strands.pointCount());
    // Must equal the 100 points given to groomOf, since it is also the stride between strands in
    // `out`.
    const std::size_t n = 100;
    double interpreted = 0.0;
    double hand = 0.0;
    for (auto _ : state) {
        const double seconds = timedStrands(serial, strands.strandCount(), [&](std::size_t s) {
            for (std::size_t k = 0; k < n; ++k)
                out[s * n + k] = expression->evalPoint(strands, s, k, groom.scalp.get(), &binding);
        });
        benchmark::DoNotOptimize(out.data());
        hand += timedStrands(serial, strands.strandCount(), [&](std::size_t s) {
            // One buffer per thread: it avoids an allocation for each strand, and threads do not
            // overwrite each other's shares.
            thread_local std::vector<float> shares;
            shares.resize(n);
            // Supplies t for the hand formulas: each point's share of the strand's length, found
            // once per strand.
            normalizedArcLengths(strands.strandPoints(s), n, shares.data());
            const StrandBasics basics = strandBasics(groom, s);
            for (std::size_t k = 0; k < n; ++k)
                out[s * n + k] = formula.hand(basics, shares[k]);
        });
        benchmark::DoNotOptimize(out.data());
        interpreted += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["hand_ms"] =
        benchmark::Counter(hand * 1e3 / static_cast<double>(state.iterations()));
    state.counters["ratio_to_hand"] = benchmark::Counter(interpreted / hand);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * strands.pointCount()));
    state.SetLabel(formula.text);
}

// About 30 instructions with a loop of 16 passes.
const char* const pointBlock = "per point { $acc = 0; for $i in 0 .. 16 { $acc += sin(t * $i + "
                               "P.x) * 0.01; } P.y += $acc; width = width * 0.9; }";

// The script's work by hand, with the same functions.
void handPointBlock(const StrandSet& in, Vec3f* outPoints, float* widths, std::size_t s) {
    // Reads `in` and writes only from this strand's offset on, so strands can be done in parallel
    // and P.x stays the input's value while P.y changes.
    const std::uint64_t n = in.strandPointCount(s);
    const std::uint64_t first = in.offsets.get()[s];
    thread_local std::vector<float> shares;
    shares.resize(n);
    normalizedArcLengths(in.strandPoints(s), n, shares.data());
    const Vec3f* points = in.strandPoints(s);
    for (std::uint64_t k = 0; k < n; ++k) {
        float acc = 0.0f;
        // Matches the script's 0 .. 16, with 16 excluded: i runs from 0 to 15.
        for (int i = 0; i < 16; ++i)
            acc += static_cast<float>(std::sin(
                       static_cast<double>(shares[k] * static_cast<float>(i) + points[k].x))) *
                   0.01f;
        outPoints[first + k] = points[k] + Vec3f{0, acc, 0};
        widths[first + k] = in.widths.get()[first + k] * 0.9f;
    }
}

// Script::apply over 100,000 strands of 32 points beside the hand loop.
void scriptApplyBesideHandLoop(benchmark::State& state) {
    // Script::apply gets no serial flag, so the thread count is set for the whole program and put
    // back to 0 after the loop.
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const bool serial = state.range(0) == 1;
    const StrandSet& strands = *groomOf(100000, 32).strands;
    // Lists the two attributes that the block assigns, P and width.
    const Script script = Script::compile(pointBlock, {}, std::vector<std::string>{"P", "width"});
    StrandSet handOut(strands);
    // The writable pointers are taken once, before the loop, so the parallel strands use plain
    // pointers and do not go through mutate and its mutex.
    Vec3f* handPoints = handOut.points.mutate(handOut.arrayMutex).data();
    float* handWidths = handOut.widths.mutate(handOut.arrayMutex).data();
    double scripted = 0.0;
    double hand = 0.0;
    for (auto _ : state) {
        // Each pass starts from a fresh copy, made before the clock starts, so the script never
        // works on its own earlier output.
        StrandSet out(strands);
        const double start = serial ? threadSeconds() : wallSeconds();
        script.apply(out, strands, {});
        const double seconds = (serial ? threadSeconds() : wallSeconds()) - start;
        benchmark::DoNotOptimize(out.points.get().data());
        hand += timedStrands(serial, strands.strandCount(), [&](std::size_t s) {
            handPointBlock(strands, handPoints, handWidths, s);
        });
        benchmark::DoNotOptimize(handOut.points.get().data());
        scripted += seconds;
        state.SetIterationTime(seconds);
    }
    setThreadCount(0);
    state.counters["hand_ms"] =
        benchmark::Counter(hand * 1e3 / static_cast<double>(state.iterations()));
    state.counters["ratio_to_hand"] = benchmark::Counter(scripted / hand);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * strands.pointCount()));
}

// The Script node's incremental run with 1 % of the strands changed beside its full run; the
// previous output is handed over, as the graph does.
void scriptNodeIncrementalBesideFull(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const bool serial = state.range(0) == 1;
    const auto& strands = groomOf(100000, 32).strands;
    ScriptOp op;
    // Held as JSON so that dump() adds the quotes and any escapes needed to place the script
    // inside the definition below.
    nlohmann::json text = pointBlock;
    op.params().set("definition", std::string("{\"writes\": [\"P\", \"width\"], \"script\": ") +
                                      text.dump() + "}");
    std::vector<std::uint32_t> changed;
    // Every hundredth strand, 0 to 99,900: 1,000 of 100,000, spread over the set rather than in
    // one block.
    for (std::uint32_t s = 0; s < 100000; s += 100)
        changed.push_back(s);
    const auto changes = std::make_shared<const StrandChanges>(changed);
    const std::vector<PortValue> inputs = {PortValue{strands}};
    EvalContext context;
    // Two full runs, the second warm.
    PortValue fullOutput;
    double full = 0.0;
    for (int run = 0; run < 2; ++run) {
        const double start = serial ? threadSeconds() : wallSeconds();
        fullOutput = op.evaluate(context, inputs);
        // Overwritten by the second run, so the first run's time does not enter the comparison.
        full = (serial ? threadSeconds() : wallSeconds()) - start;
    }
    const auto fullStrands = sharedInput<StrandSet>(fullOutput);
    double incremental = 0.0;
    for (auto _ : state) {
        // A private previous output for each run: the run takes its arrays over.
        auto previous = std::make_shared<StrandSet>(*fullStrands);
        // Called before the clock starts, so the time to make the arrays writable is not charged
        // to the incremental run.
        previous->points.mutate(previous->arrayMutex);
        previous->widths.mutate(previous->arrayMutex);
        IncrementalInput record;
        record.previous = PortValue{std::shared_ptr<const StrandSet>(std::move(previous))};
        // One entry per input; this node has a single one.
        record.inputChanges = {changes};
        record.ownsPrevious = true;
        PortValue output;
        StrandChanges outputChanges;
        const double start = serial ? threadSeconds() : wallSeconds();
        // Returns false when the node cannot work incrementally. The case then reports an error,
        // as its time would not be that of an incremental run.
        const bool handled = op.evaluateIncremental(context, inputs, record, output, outputChanges);
        const double seconds = (serial ? threadSeconds() : wallSeconds()) - start;
        if (!handled)
            state.SkipWithError("the incremental run fell back");
        benchmark::DoNotOptimize(output);
        incremental += seconds;
        state.SetIterationTime(seconds);
    }
    setThreadCount(0);
    state.counters["full_ms"] = benchmark::Counter(full * 1e3);
    // Mean incremental time over the one warm full run: 0.05 means 5 % of the full cost. With 1 %
    // of the strands changed, anything well above 0.01 is overhead.
    state.counters["share_of_full"] =
        benchmark::Counter(incremental / static_cast<double>(state.iterations()) / full);
}

// Every pairing of two thread settings and three formulas, six cases in all.
BENCHMARK(evalPointBesideHandLoop)
    ->ArgNames({"threads", "formula"})
    ->ArgsProduct({{1, 0}, {0, 1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(scriptApplyBesideHandLoop)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(scriptNodeIncrementalBesideFull)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(interpreterBesideHandLoop)
    ->ArgNames({"threads", "formula"})
    ->ArgsProduct({{1, 0}, {0, 1, 2, 3}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Leaves out formula 2, which has no muParser text.
BENCHMARK(interpreterBesideMuParser)
    ->ArgName("formula")
    ->Arg(0)
    ->Arg(1)
    ->Arg(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Has no rival to time, so the library's own timing is used instead of manual time.
BENCHMARK(compileTwoKilobytes)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velloran
