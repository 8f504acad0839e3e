// One pass of a mappable parameter over 1,000,000 strands of 16 points on a 49,928-triangle UV
// scalp, writing a float per point, for each source (constant, bound field, point attribute,
// colour set, 1024 x 1024 texture, per-point expression, 2,000-guide layer), at 1 thread and at
// all (argument 0). A source that does not vary along a strand is asked once per strand, as
// operators do. Beside them: a parallel memcpy of the same bytes, muParser's bulk mode on the
// same formula and nanoflann's 4 nearest guide roots for every strand root.
// The field nodes' values asked at every point through a bound parameter: FieldNoise (2
// octaves), FieldNoise -> FieldRemap -> FieldCombine times a colour-set Map, and an Expression
// field "$length / $longest"; beside them libnoise's 2-octave Perlin at the same roots, once
// per point. Last, renaming a map in a 1,000-node graph text against nlohmann's parse and dump.
#include "ThreadScope.h"
#include "allocationCounter.h"
#include "fields/ExpressionOp.h"
#include "fields/FieldCombineOp.h"
#include "fields/FieldNoiseOp.h"
#include "fields/FieldRemapOp.h"
#include "fields/MapOp.h"
#include "fields/renameMapInGraph.h"
#include "graph/EvalContext.h"
#include "graph/FieldValue.h"
#include "graph/GraphInputs.h"
#include "graph/ParamSet.h"
#include "graph/ScalarField.h"
#include "guides/GuideSet.h"
#include "images/writePng.h"
#include "mesh/ScalpMesh.h"
#include "nanoflannPoints.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>
#include <libnoise/noise.h>
#include <muParser.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace velloran {
namespace {

using bench::ThreadScope;

// Quads along each side of the scalp, so a side has 159 vertices, and a vertex index moves by
// gridQuads + 1 from one row to the next.
constexpr int gridQuads = 158; // 2 x 158^2 = 49,928 triangles
constexpr std::size_t strandCount = 1000000;
constexpr std::size_t pointsPerStrand = 16;
// 16,000,000 values, or 64 MB as floats: the output that one pass writes.
constexpr std::size_t pointCount = strandCount * pointsPerStrand;
constexpr std::size_t guideCount = 2000;
constexpr int textureSize = 1024;
// The timed loops that run strand by strand all hand this same grain to parallelFor, so their
// times differ by the work per strand and not by how the strands are dealt out. 256 strands are
// 4,096 points.
constexpr std::size_t strandGrain = 256;
// Shared by the expression source and muParserBulk, so the text must stay within the syntax that
// both parsers accept. At t = 0.25 the sine is 1 and the result is 1; at t = 0.75 it is 0.
const char* const formula = "sin(t*6.2832)*0.5+0.5";

// The shift keeps the top 24 bits of the hash and the divisor is 2^24. A float holds 24
// significant bits, so the quotient is exact and stays below 1: the largest is 16777215 /
// 16777216.
float unit(uint64_t h) { return static_cast<float>(hashMix(h) >> 40) / 16777216.0f; }

// Draws two values from the unit square and folds the half beyond the diagonal back onto the
// triangle, so the two weights sum to at most 1 and the root lies inside. For example a = 0.8, b =
// 0.6 becomes 0.2, 0.4. The same seed gives the same root in each run; triangles must not be 0, as
// it is the divisor that picks the triangle.
StrandRoot randomRoot(uint64_t seed, std::size_t triangles) {
    const uint64_t h = hashMix(seed);
    const float a = unit(h + 1);
    const float b = unit(h + 2);
    const bool flip = a + b > 1.0f;
    return {static_cast<int32_t>(h % triangles), flip ? 1.0f - a : a, flip ? 1.0f - b : b};
}

// The input shared by the field benchmarks: scalp, strands, guides and a texture on disk. Its
// contents come from fixed formulas and seeds, which is what lets output hashes be compared
// between runs.
struct Scene {
    std::shared_ptr<ScalpMesh> scalp;
    StrandSet strands;
    GuideSet guides;
    std::string texturePath;

    // Built on the first call and kept until the program ends. Callers ask for it before their
    // timing loop, so the construction is not measured.
    static const Scene& get() {
        static const Scene scene;
        return scene;
    }

private:
    Scene() {
        std::vector<Vec3f> points;
        std::vector<ScalpMesh::Triangle> triangles;
        std::vector<ScalpMesh::Uv> uvs;
        std::vector<ScalpMesh::Color> colors;
        const float step = 1.0f / gridQuads;
        // Vertices go in row by row, which fixes the index r * 159 + c used for the triangles
        // below. The sine lifts the sheet into waves along x.
        for (int r = 0; r <= gridQuads; ++r)
            for (int c = 0; c <= gridQuads; ++c)
                points.push_back({c * step, 0.1f * std::sin(6.0f * c * step), r * step});
        // x and z both run from 0 to 1 over the grid, so they serve as texture coordinates without
        // scaling.
        const auto uvOf = [&](int32_t p) { return ScalpMesh::Uv{points[p].x, points[p].z}; };
        const auto colorOf = [&](int32_t p) {
            return ScalpMesh::Color{points[p].x, points[p].z, 0.5f, 1.0f};
        };
        for (int r = 0; r < gridQuads; ++r)
            for (int c = 0; c < gridQuads; ++c) {
                // The quad's first corner; p + 1 is the next column, p + 159 the next row and p +
                // 160 the opposite corner. For r = 1, c = 2, p is 161 and the triangles are (161,
                // 321, 162) and (161, 320, 321).
                const int32_t p = r * (gridQuads + 1) + c;
                // Both triangles share the diagonal from p to p + 160 and wind the same way, so
                // their normals agree and point towards +y.
                for (const ScalpMesh::Triangle t :
                     {ScalpMesh::Triangle{p, p + gridQuads + 2, p + 1},
                      ScalpMesh::Triangle{p, p + gridQuads + 1, p + gridQuads + 2}}) {
                    triangles.push_back(t);
                    // UVs and colours are stored per triangle corner and not per vertex: three
                    // entries for each triangle, in the order the triangles are pushed. A change
                    // to either order must be made to the other.
                    for (const int32_t corner : t) {
                        uvs.push_back(uvOf(corner));
                        colors.push_back(colorOf(corner));
                    }
                }
            }
        // The points are moved out here. uvOf and colorOf read that vector by reference, so the
        // corner data has to be finished before this line.
        scalp = std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
        scalp->setCornerUvs(std::move(uvs));
        // The name "c" is what the colorSet source and the Map node of the chain look up.
        scalp->setColorSet("c", std::move(colors));

        // With 16 points on each strand, the points of strand i start at i * 16. The passes index
        // their output by the same rule, without an offset table.
        strands.resetUniform(strandCount, pointsPerStrand);
        std::vector<StrandRoot>& roots = strands.roots.mutate(strands.arrayMutex);
        std::vector<Vec3f>& positions = strands.points.mutate(strands.arrayMutex);
        for (std::size_t i = 0; i < strandCount; ++i) {
            roots[i] = randomRoot(i, scalp->triangles().size());
            const Vec3f base = scalp->positionAt(roots[i]);
            // A straight strand along +y from its root, in steps of 0.01, so 0.15 long.
            for (std::size_t j = 0; j < pointsPerStrand; ++j)
                positions[i * pointsPerStrand + j] = base + Vec3f{0, 0.01f * j, 0};
        }
        // The per-point values that the attribute source reads by the name "a".
        std::vector<float>& attribute = strands.addPointChannel("a", 0.0f);
        for (std::size_t k = 0; k < pointCount; ++k)
            attribute[k] = unit(k + 7);

        for (std::size_t g = 0; g < guideCount; ++g) {
            // Strand seeds run from 0 to 999,999, so starting at 1,000,003 keeps the guides from
            // repeating the strands' seeds.
            const StrandRoot root = randomRoot(g + 1000003, scalp->triangles().size());
            const Vec3f base = scalp->positionAt(root);
            // The first point is the root's position on the scalp; nanoflannGuideBlend relies on
            // that when it takes points.front() as the guide's root.
            Guide& guide = guides.addGuide(g + 1, {base, base + Vec3f{0, 0.1f, 0}});
            guide.root = root;
            guide.attributes["g"] = unit(g + 11);
        }

        // The process id keeps two runs at the same time from sharing a file. TextureFileRemoval
        // builds the same name again, so the two expressions must change together.
        texturePath = (std::filesystem::temp_directory_path() /
                       ("velloran-fields-bench-" + std::to_string(::getpid()) + ".png"))
                          .string();
        std::vector<uint8_t> pixels(static_cast<std::size_t>(textureSize) * textureSize * 4);
        // Hashed bytes give the same noise image in each run, so the texture source's hash can be
        // compared too.
        for (std::size_t k = 0; k < pixels.size(); ++k)
            pixels[k] = static_cast<uint8_t>(hashMix(k) & 0xff);
        // The file has to exist before a field is made from the texture source; callers get this
        // order by fetching the scene first.
        writePngFile(texturePath, textureSize, textureSize, 4, pixels);
    }
};

// Removes the texture file when the program ends.
struct TextureFileRemoval {
    // Spells out the path instead of asking Scene::get(), which would build the whole scene at
    // exit if no benchmark had needed it. The error_code overload reports a failure without
    // throwing, as an exception leaving a destructor would end the program.
    ~TextureFileRemoval() {
        std::error_code ignored;
        std::filesystem::remove(
            std::filesystem::temp_directory_path() /
                ("velloran-fields-bench-" + std::to_string(::getpid()) + ".png"),
            ignored);
    }
} textureFileRemoval;

// The values serve as benchmark argument, as index into sourceNames and as hash key, and
// sourceArgs loops from the first to the last. A new source belongs between these two ends, with
// its name at the same index.
enum Source { constant, bound, attribute, colorSet, texture, expression, guideLayer };
const char* const sourceNames[] = {"constant", "bound",      "attribute", "colorSet",
                                   "texture",  "expression", "guideLayer"};

// Describes one source as the parameter "v". The constant and bound cases return early because
// they set a plain number; the others fill a map reference that is set after the switch.
ParamSet paramsFor(Source source, const Scene& scene) {
    ParamSet params;
    MapRef map;
    switch (source) {
    case constant:
        params.set("v", 0.5);
        return params;
    case bound:
        params.set("v", 0.5);
        // The field is bound on top of the number set just before, so the parameter carries both.
        params.setField("v", constantField(0.7f));
        return params;
    case attribute:
        map.kind = MapSource::attribute;
        map.source = "a";
        break;
    case colorSet:
        map.kind = MapSource::colorSet;
        map.source = "c";
        map.component = 4;
        break;
    case texture:
        map.kind = MapSource::texture;
        map.source = scene.texturePath;
        break;
    case expression:
        map.kind = MapSource::expression;
        map.source = formula;
        break;
    case guideLayer:
        map.kind = MapSource::guide;
        map.source = "g";
        break;
    }
    params.set("v", map);
    return params;
}

// The first pass's output hash of each source, to compare the thread counts against.
std::map<int64_t, uint64_t>& firstHashes() {
    // Lives as long as the program, so a hash outlasts the benchmark run that stored it and later
    // runs, at other thread counts, find it.
    static std::map<int64_t, uint64_t> hashes;
    return hashes;
}

// Whether the output hashes as the first pass of that key did, and the hash's halves (exact in a
// counter) so that builds can be compared bit for bit.
void countHash(benchmark::State& state, int64_t key, const std::vector<float>& out) {
    // Hashes the raw bytes, so a difference in the last bit of one float shows, and so does 0.0
    // against -0.0.
    const uint64_t hash = hashRawBytes(0, out.data(), out.size() * sizeof(float));
    // emplace leaves an existing entry alone, so `first` points at the earliest hash of this key.
    // The run that inserts it compares with itself and reports 1.
    const auto [first, inserted] = firstHashes().emplace(key, hash);
    state.counters["hash_matches"] = first->second == hash ? 1.0 : 0.0;
    state.counters["hash_low"] = static_cast<double>(hash & 0xffffffffu);
    state.counters["hash_high"] = static_cast<double>(hash >> 32);
}

// Times one source over all points. The scene, the field and its validation come before the loop,
// so a pass holds just the queries and the writes.
void fieldPass(benchmark::State& state) {
    const Scene& scene = Scene::get();
    const auto source = static_cast<Source>(state.range(0));
    ScalarField field(paramsFor(source, scene), "v", scene.scalp.get(), &scene.guides);
    field.validate(scene.strands);
    // Needs a name: an unnamed ThreadScope would be destroyed at the end of this statement instead
    // of at the end of the function.
    const ThreadScope threads(state.range(1));
    std::vector<float> out(pointCount);
    // Asked once, as the answer holds for the whole field; the loop body then picks one of two
    // paths per strand.
    const bool alongStrand = field.perPoint();
    const StrandSet& strands = scene.strands;
    const auto pass = [&] {
        parallelFor(
            0, strandCount,
            [&](std::size_t i) {
                // Each strand writes its own 16 floats and no others, strand 3 those from 48 to
                // 63, so the threads need no lock.
                float* values = out.data() + i * pointsPerStrand;
                if (alongStrand) {
                    field.atStrandPoints(strands, i, values);
                    return;
                }
                // One query stands for the whole strand, and the value is copied to its 16 points.
                const float v = field.atStrand(strands, i);
                for (std::size_t j = 0; j < pointsPerStrand; ++j)
                    values[j] = v;
            },
            strandGrain);
    };
    pass(); // warms the expression's per-thread caches
    uint64_t allocations = 0;
    for (auto _ : state) {
        // Counted around the pass alone, so neither the warm-up nor the benchmark library's own
        // allocations enter the sum.
        const uint64_t before = bench::allocationCount();
        pass();
        allocations += bench::allocationCount() - before;
        benchmark::DoNotOptimize(out.data());
    }
    // Hashes what the last pass left in the buffer, after the timing has ended.
    countHash(state, state.range(0), out);
    state.counters["allocations_per_pass"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pointCount * sizeof(float)));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pointCount));
    state.SetLabel(sourceNames[state.range(0)]);
}

// The yardstick for fieldPass: the same 64 MB output, cut into the same 64-byte piece per strand
// with the same grain, but with nothing to compute.
void parallelMemcpy(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    const std::vector<float> from(pointCount, 0.25f);
    std::vector<float> to(pointCount);
    for (auto _ : state) {
        parallelFor(
            0, strandCount,
            [&](std::size_t i) {
                std::memcpy(to.data() + i * pointsPerStrand, from.data() + i * pointsPerStrand,
                            pointsPerStrand * sizeof(float));
            },
            strandGrain);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pointCount * sizeof(float)));
}

// muParser evaluates fixed blocks of points, one parser per block, in bulk mode (run with
// OMP_NUM_THREADS=1 so that the pool's threads are the only ones).
void muParserBulk(benchmark::State& state) {
    constexpr std::size_t block = 65536;
    const ThreadScope threads(state.range(0));
    // The position along the strand, from 0 at the first point to 1 at the sixteenth: k = 17 is
    // the second point of strand 1 and gets 1 / 15. They are doubles because muParser's default
    // value type is double.
    std::vector<double> t(pointCount);
    for (std::size_t k = 0; k < pointCount; ++k)
        t[k] = static_cast<double>(k % pointsPerStrand) / (pointsPerStrand - 1);
    std::vector<double> out(pointCount);
    // Rounded up so that the remainder gets a block: 16,000,000 points make 245 blocks, the last
    // of 9,216 points.
    const std::size_t blocks = (pointCount + block - 1) / block;
    for (auto _ : state) {
        parallelFor(0, blocks, [&](std::size_t b) {
            const std::size_t begin = b * block;
            const std::size_t size = std::min(block, pointCount - begin);
            // Each block has its own parser because the variable is bound to the address of that
            // block's slice of t. Parsing the formula is therefore part of the measured time, once
            // per block.
            mu::Parser parser;
            parser.DefineVar("t", t.data() + begin);
            parser.SetExpr(formula);
            // In bulk mode t is read as an array and one result is written per element, so both
            // slices must hold `size` values.
            parser.Eval(out.data() + begin, static_cast<int>(size));
        });
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pointCount));
}

// The guide layer's blend over nanoflann's tree, once per strand root, from the root's position
// on the scalp as the field finds it.
void nanoflannGuideBlend(benchmark::State& state) {
    const Scene& scene = Scene::get();
    std::vector<Vec3f> guideRoots;
    std::vector<float> values;
    // Roots and values are filled in step, so an index that the tree returns fits both.
    for (const Guide& guide : scene.guides.guides) {
        guideRoots.push_back(guide.points.front());
        values.push_back(guide.attributes.at("g"));
    }
    const bench::NanoflannPoints cloud{guideRoots};
    // The tree is made outside the loop; the time covers the lookups and the blend.
    const bench::NanoflannPointTree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    const ThreadScope threads(state.range(0));
    const std::vector<StrandRoot>& roots = scene.strands.roots.get();
    std::vector<float> out(strandCount);
    for (auto _ : state) {
        parallelFor(
            0, strandCount,
            [&](std::size_t i) {
                uint32_t found[4];
                float distances[4];
                const Vec3f p = scene.scalp->positionAt(roots[i]);
                const float q[3] = {p.x, p.y, p.z};
                const std::size_t n = tree.knnSearch(q, 4, found, distances);
                double weights = 0.0;
                double sum = 0.0;
                for (std::size_t k = 0; k < n; ++k) {
                    // Closer guides weigh more, by the inverse of the distance the tree returns.
                    // Distances 0.01 and 0.04 with values 1 and 0 weigh 100 and 25 and blend to
                    // 0.8. The floor avoids a division by zero where a strand's root falls on a
                    // guide's.
                    const double w = 1.0 / std::max(distances[k], 1e-12f);
                    weights += w;
                    sum += w * values[found[k]];
                }
                out[i] = weights > 0.0 ? static_cast<float>(sum / weights) : 0.0f;
            },
            strandGrain);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * strandCount));
}

// Also the index into chainNames and the range that chainArgs loops over, so the three must stay
// in step.
enum Chain { noiseAlone, noiseRemapCombine, expressionField };
const char* const chainNames[] = {"FieldNoise", "FieldNoise>FieldRemap>FieldCombine(xMap)",
                                  "Expression $length / $longest"};

// The node's field, evaluated on the scene's scalp as a graph would hand it on.
std::shared_ptr<const FieldValue> nodeField(Operator& node, const GraphInputs& inputs,
                                            const std::vector<PortValue>& ports = {}) {
    EvalContext context;
    // The context holds a plain pointer, so the inputs must live until evaluate returns.
    context.inputs = &inputs;
    return sharedInput<FieldValue>(node.evaluate(context, ports));
}

// Builds the operators by hand and evaluates them from source to sink. Operators and inputs are
// locals, so the returned field is used after they are gone and must own what it reads.
std::shared_ptr<const FieldValue> chainField(Chain chain, const Scene& scene) {
    GraphInputs inputs;
    inputs.set("scalp", std::shared_ptr<const ScalpMesh>(scene.scalp), 1);
    FieldNoiseOp noise;
    noise.params().set("octaves", 2LL);
    if (chain == noiseAlone)
        return nodeField(noise, inputs);
    if (chain == expressionField) {
        ExpressionOp expression;
        expression.params().set("expression", std::string("$length / $longest"));
        expression.params().set("max", 1.0);
        return nodeField(expression, inputs);
    }
    FieldRemapOp remap;
    remap.params().set("outMax", 0.8);
    MapOp map;
    map.params().set("name", std::string("c"));
    map.params().set("max", 1.0);
    FieldCombineOp combine;
    combine.params().set("mode", std::string("multiply"));
    const PortValue remapped = nodeField(remap, inputs, {nodeField(noise, inputs)});
    // Port 0 takes the remapped noise and port 1 the colour-set map; the combine node multiplies
    // them.
    return nodeField(combine, inputs, {remapped, nodeField(map, inputs)});
}

// A bound parameter over the chain's field, asked at every point.
void nodeChainPass(benchmark::State& state) {
    const Scene& scene = Scene::get();
    const auto chain = static_cast<Chain>(state.range(0));
    ParamSet params;
    // The number scales the bound field: 1 passes its values through to the hash.
    params.set("v", 1.0);
    params.setField("v", chainField(chain, scene));
    // No guides are passed: the chain's inputs hold the scalp alone.
    ScalarField field(params, "v", scene.scalp.get(), nullptr);
    field.validate(scene.strands);
    const ThreadScope threads(state.range(1));
    std::vector<float> out(pointCount);
    const StrandSet& strands = scene.strands;
    const auto pass = [&] {
        parallelFor(
            0, strandCount,
            [&](std::size_t i) {
                float* values = out.data() + i * pointsPerStrand;
                // Asks for each point separately, even where the value is the same along the
                // strand, so a strand costs 16 calls; fieldPass would make one call per strand
                // there.
                for (std::size_t j = 0; j < pointsPerStrand; ++j)
                    values[j] = field.atPoint(strands, i, j);
            },
            strandGrain);
    };
    pass();
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = bench::allocationCount();
        pass();
        allocations += bench::allocationCount() - before;
        benchmark::DoNotOptimize(out.data());
    }
    // The offset keeps these keys, 100 to 102, apart from the source keys 0 to 6 in the same
    // table.
    countHash(state, 100 + state.range(0), out);
    state.counters["allocations_per_pass"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pointCount));
    state.SetLabel(chainNames[state.range(0)]);
}

// libnoise's Perlin of 2 octaves at the frequency FieldNoise defaults to, at each strand's root
// position, once per point as the bound field is asked.
void libnoisePerlinAtRoots(benchmark::State& state) {
    const Scene& scene = Scene::get();
    noise::module::Perlin perlin;
    perlin.SetOctaveCount(2);
    perlin.SetFrequency(2.0);
    const ThreadScope threads(state.range(0));
    const std::vector<StrandRoot>& roots = scene.strands.roots.get();
    std::vector<float> out(pointCount);
    for (auto _ : state) {
        parallelFor(
            0, strandCount,
            [&](std::size_t i) {
                // The root is looked up once per strand, while the noise is evaluated 16 times at
                // that one position.
                const Vec3f p = scene.scalp->positionAt(roots[i]);
                float* values = out.data() + i * pointsPerStrand;
                for (std::size_t j = 0; j < pointsPerStrand; ++j)
                    values[j] = static_cast<float>(perlin.GetValue(p.x, p.y, p.z)) * 0.5f + 0.5f;
            },
            strandGrain);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pointCount));
}

// 1,000 nodes of the kinds that name maps, a fifth of them naming "hair".
const std::string& thousandNodeGraph() {
    static const std::string text = [] {
        nlohmann::json nodes = nlohmann::json::array();
        for (int i = 0; i < 1000; ++i) {
            // The remainders by 5 and by 4 are independent, so the 200 nodes that name "hair"
            // spread evenly over the four types, 50 each. The rest take names from map0 to map36.
            const std::string map = i % 5 == 0 ? "hair" : "map" + std::to_string(i % 37);
            nlohmann::json params;
            std::string type;
            // The types hold the map's name in different places: directly under "name" or "map",
            // or nested in a parameter under "colorSet" or "guide". A rename has to find each of
            // them.
            switch (i % 4) {
            case 0:
                type = "Map";
                params = {{"name", map}, {"min", 0.1}, {"max", 0.9}};
                break;
            case 1:
                type = "HairColor";
                params = {{"map", map}, {"rootColor", {0.2, 0.1, 0.05}}, {"amount", 0.5}};
                break;
            case 2:
                type = "Clump";
                params = {{"amount", {{"colorSet", map}, {"min", 0}, {"max", 1}}},
                          {"count", 200},
                          {"profile", {{"keys", {{0, 0}, {1, 1}}}}}};
                break;
            default:
                type = "Noise";
                // The double braces matter: nlohmann reads {{"guide", map}} as an object with one
                // member, but {"guide", map} as an array of two strings.
                params = {{"amplitude", {{"guide", map}}}, {"frequency", 3.0}, {"seed", i}};
            }
            nodes.push_back(
                {{"name", type + std::to_string(i)}, {"type", type}, {"params", params}});
        }
        return nlohmann::json{{"nodes", nodes}, {"connections", nlohmann::json::array()}}.dump();
    }();
    return text;
}

void renameMapInAGraph(benchmark::State& state) {
    const std::string& text = thousandNodeGraph();
    // The text is not changed, so each iteration renames the same 200 nodes.
    for (auto _ : state)
        benchmark::DoNotOptimize(renameMapInGraph(text, "hair", "beard"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Reads the whole text into a tree and writes it out again with no rename. The rate counts the
// input's bytes as renameMapInAGraph does, so the two compare directly.
void nlohmannParseAndDump(benchmark::State& state) {
    const std::string& text = thousandNodeGraph();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text).dump());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Three chains at two thread settings make 6 runs. The order {chain, threads} is what
// nodeChainPass reads as range(0) and range(1).
void chainArgs(benchmark::internal::Benchmark* b) {
    for (int chain = noiseAlone; chain <= expressionField; ++chain)
        for (int threads : {1, 0})
            b->Args({chain, threads});
    b->ArgNames({"chain", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond);
}

void sourceArgs(benchmark::internal::Benchmark* b) {
    for (int source = constant; source <= guideLayer; ++source)
        for (int threads : {1, 0})
            b->Args({source, threads});
    b->ArgNames({"source", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond);
}

void threadArgs(benchmark::internal::Benchmark* b) {
    // Real time is used because the work is spread over other threads, whose time the main
    // thread's CPU clock would miss.
    b->Arg(1)->Arg(0)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(fieldPass)->Apply(sourceArgs);
BENCHMARK(parallelMemcpy)->Apply(threadArgs);
BENCHMARK(muParserBulk)->Apply(threadArgs);
BENCHMARK(nanoflannGuideBlend)->Apply(threadArgs);
BENCHMARK(nodeChainPass)->Apply(chainArgs);
BENCHMARK(libnoisePerlinAtRoots)->Apply(threadArgs);
// These two take no thread argument, as neither function reads state.range.
BENCHMARK(renameMapInAGraph)->Unit(benchmark::kMillisecond);
BENCHMARK(nlohmannParseAndDump)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velloran
