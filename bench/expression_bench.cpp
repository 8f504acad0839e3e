// The expression interpreter against hand-written loops of the same formulas and against
// muParser with bound variables, over a million prefilled points, at 1 thread and at all
// threads (argument 0); and the compile of a 2 KB text. One-thread passes are timed by the
// thread's processor time, all-thread passes by the wall clock.
#include "expression/ExpressionInputs.h"
#include "expression/ExpressionProgram.h"
#include "expression/detail/ExpressionParser.h"
#include "expression/interpret.h"
#include "strands/GradientNoise.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

constexpr std::size_t kPoints = 1000000;
constexpr std::size_t kGrain = 4096;

enum Variable { U = 0, V = 1, X = 2, Y = 3, Z = 4, T = 18 };

struct Points {
    std::vector<ExpressionInputs> inputs;
    std::vector<float> output;

    Points() : inputs(kPoints), output(kPoints) {
        for (std::size_t i = 0; i < kPoints; ++i) {
            float* v = inputs[i].variables;
            v[U] = unitFloat(hashMix(5 * i));
            v[V] = unitFloat(hashMix(5 * i + 1));
            v[X] = unitFloat(hashMix(5 * i + 2)) * 2.0f - 1.0f;
            v[Y] = unitFloat(hashMix(5 * i + 3)) * 2.0f - 1.0f;
            v[Z] = unitFloat(hashMix(5 * i + 4)) * 2.0f - 1.0f;
            v[T] = static_cast<float>(i % 1000) / 999.0f;
            inputs[i].pointIndex = i;
        }
    }
};

Points& points() {
    static const std::unique_ptr<Points> data = std::make_unique<Points>();
    return *data;
}

float clampUnit(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

float smoothUnit(float x) {
    const float t = clampUnit(x);
    return t * t * (3.0f - 2.0f * t);
}

struct Formula {
    const char* text;
    float (*hand)(const float* v);
    // The same formula for muParser, or null where it has no counterpart.
    const char* muParserText;
};

const Formula formulas[] = {
    {"u * 2 + v", [](const float* v) { return v[U] * 2.0f + v[V]; }, "u * 2 + v"},
    {"clamp(sin(x * 3) * 0.5 + 0.5, 0, 1) * smoothstep(0, 1, t)",
     [](const float* v) {
         const float s = static_cast<float>(std::sin(static_cast<double>(v[X] * 3.0f)));
         return clampUnit(s * 0.5f + 0.5f) * smoothUnit(v[T]);
     },
     "min(max(sin(x * 3) * 0.5 + 0.5, 0), 1) * smoothstep(0, 1, t)"},
    {"noise(x * 4, y * 4, z * 4)",
     [](const float* v) {
         return 0.5f * gradientNoise(Vec3f{v[X] * 4.0f, v[Y] * 4.0f, v[Z] * 4.0f}, 28161) + 0.5f;
     },
     nullptr},
    {"$r = x * x + y * y; $r > 0.25 ? sqrt($r) : 0",
     [](const float* v) {
         const float r = v[X] * v[X] + v[Y] * v[Y];
         return r > 0.25f ? std::sqrt(r) : 0.0f;
     },
     "r = x * x + y * y, r > 0.25 ? sqrt(r) : 0"},
};

ExpressionProgram compile(const char* text) {
    ExpressionProgram program;
    detail::ExpressionParser parser(text, {}, nullptr, program);
    parser.parseExpressionText();
    return program;
}

// Seconds of the calling thread's own processor time: steadier than the wall clock on a shared
// machine, and what a one-thread loop costs.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs body(i) over every point: serially on this thread (timed by its processor time) or
// through parallelFor on every thread (timed by the wall clock).
template <class Body>
double timedPass(bool serial, const Body& body) {
    if (serial) {
        const double start = threadSeconds();
        for (std::size_t i = 0; i < kPoints; ++i)
            body(i);
        return threadSeconds() - start;
    }
    const double start = wallSeconds();
    parallelFor(0, kPoints, body, kGrain);
    return wallSeconds() - start;
}

// Reports the interpreter's time per pass; the hand-written loop's time and the ratio as
// counters.
void interpreterBesideHandLoop(benchmark::State& state) {
    const bool serial = state.range(0) == 1;
    const Formula& formula = formulas[state.range(1)];
    const ExpressionProgram program = compile(formula.text);
    const ExpressionTables tables = program.tables();
    Points& data = points();
    double interpreted = 0.0;
    double hand = 0.0;
    for (auto _ : state) {
        const double seconds = timedPass(serial, [&](std::size_t i) {
            interpretNumber(program.code, data.inputs[i], tables, data.output[i]);
        });
        benchmark::DoNotOptimize(data.output.data());
        hand += timedPass(serial, [&](std::size_t i) {
            data.output[i] = formula.hand(data.inputs[i].variables);
        });
        benchmark::DoNotOptimize(data.output.data());
        interpreted += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["hand_ns_per_point"] =
        benchmark::Counter(hand * 1e9 / (static_cast<double>(state.iterations()) * kPoints));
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
    double u = 0, v = 0, x = 0, y = 0, t = 0, r = 0;
    mu::Parser parser;
    parser.DefineVar("u", &u);
    parser.DefineVar("v", &v);
    parser.DefineVar("x", &x);
    parser.DefineVar("y", &y);
    parser.DefineVar("t", &t);
    parser.DefineVar("r", &r);
    parser.DefineFun("smoothstep", [](double e0, double e1, double value) -> double {
        const double s = std::clamp((value - e0) / (e1 - e0), 0.0, 1.0);
        return s * s * (3.0 - 2.0 * s);
    });
    parser.SetExpr(formula.muParserText);
    double interpreted = 0.0;
    double peer = 0.0;
    for (auto _ : state) {
        const double seconds = timedPass(true, [&](std::size_t i) {
            interpretNumber(program.code, data.inputs[i], tables, data.output[i]);
        });
        benchmark::DoNotOptimize(data.output.data());
        peer += timedPass(true, [&](std::size_t i) {
            const float* values = data.inputs[i].variables;
            u = values[U];
            v = values[V];
            x = values[X];
            y = values[Y];
            t = values[T];
            data.output[i] = static_cast<float>(parser.Eval());
        });
        benchmark::DoNotOptimize(data.output.data());
        interpreted += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["muparser_ns_per_point"] =
        benchmark::Counter(peer * 1e9 / (static_cast<double>(state.iterations()) * kPoints));
    state.counters["muparser_over_ours"] = benchmark::Counter(peer / interpreted);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints));
    state.SetLabel(formula.text);
}

// About 2 KB of statements, calls, vectors and conditionals.
std::string twoKilobyteText() {
    std::string text;
    int line = 0;
    while (text.size() < 2000) {
        const std::string n = std::to_string(line++);
        text += "$a" + n + " = clamp(sin(u * " + n + ") + noise(P * 2) * 0.5, 0, 1) + fbm(P, 3);\n";
        text += "if ($a" + n + " > 0.5) { $b = [$a" + n + ", v, 1] * N; } else { $b = P; }\n";
    }
    return text + "length($b) + $a0";
}

void compileTwoKilobytes(benchmark::State& state) {
    const std::string text = twoKilobyteText();
    for (auto _ : state) {
        ExpressionProgram program;
        detail::ExpressionParser parser(text, {}, nullptr, program);
        benchmark::DoNotOptimize(parser.parseExpressionText());
        benchmark::DoNotOptimize(program.code.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(interpreterBesideHandLoop)
    ->ArgNames({"threads", "formula"})
    ->ArgsProduct({{1, 0}, {0, 1, 2, 3}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(interpreterBesideMuParser)
    ->ArgName("formula")
    ->Arg(0)
    ->Arg(1)
    ->Arg(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(compileTwoKilobytes)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velloran
