// The atlas of 10,000 cards on one thread (the packer runs serially): hair cards 0.5-2 wide and
// 5-30 long, and the same with 5 % feather cards five times wider, at spacing 0.004. Peers: a
// shelf packer written here (rows by decreasing length, the same scale search) for the packing
// ratio, and stb_rect_pack placing the same rectangles at our scale on a 65,536-unit grid for
// the time of one placement pass. Counter "ratio": the cells' area over the atlas's. Also
// applyCardAtlas (100 strands per card) and Atlas.json writing and reading beside a plain
// nlohmann dump and parse of the same document.
#include "cards/CardAtlas.h"
#include "cards/applyCardAtlas.h"
#include "cards/buildCardAtlas.h"
#include "cards/layout.h"
#include "cards/packAtlasCells.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace velloran {
namespace {

constexpr std::size_t kCards = 10000;
constexpr float kSpacing = 0.004f;
constexpr int kGrid = 65536;

std::vector<CellSize> cardSizes(bool feathers) {
    std::vector<CellSize> sizes(kCards);
    for (std::size_t i = 0; i < kCards; ++i) {
        const uint64_t h = hashCombine(feathers ? 0xfea7ull : 0xca4dull, uint64_t{i});
        float width = 0.5f + 1.5f * unitFloat(hashMix(h + 1));
        if (feathers && unitFloat(hashMix(h + 3)) < 0.05f)
            width *= 5.0f;
        sizes[i] = {width, 5.0f + 25.0f * unitFloat(hashMix(h + 2))};
    }
    return sizes;
}

std::vector<uint32_t> longestFirst(const std::vector<CellSize>& sizes) {
    std::vector<uint32_t> order(sizes.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return sizes[a].length > sizes[b].length; });
    return order;
}

double cellArea(const std::vector<AtlasCell>& cells) {
    double area = 0.0;
    for (const AtlasCell& c : cells)
        area += static_cast<double>(c[2] - c[0]) * static_cast<double>(c[3] - c[1]);
    return area;
}

// Rows left to right in order of decreasing length, each as tall as its first card.
bool shelfFits(const std::vector<uint32_t>& order, const std::vector<CellSize>& sizes,
               float scale) {
    const float m = kSpacing;
    float x = m;
    float y = m;
    float rowHeight = 0.0f;
    for (const uint32_t i : order) {
        const float w = scale * sizes[i].width;
        const float l = scale * sizes[i].length;
        if (x + w + m > 1.0f) {
            x = m;
            y += rowHeight + m;
            rowHeight = 0.0f;
        }
        if (x + w + m > 1.0f || y + l + m > 1.0f)
            return false;
        rowHeight = std::max(rowHeight, l);
        x += w + m;
    }
    return true;
}

// The largest scale the shelf packer finds by our search: doubling, then 48 halvings.
float shelfScale(const std::vector<CellSize>& sizes) {
    const std::vector<uint32_t> order = longestFirst(sizes);
    float lo = 0.0f;
    float hi = 1.0f;
    if (shelfFits(order, sizes, 1.0f))
        for (float s = 2.0f; s / 2.0f < 1e12f; s *= 2.0f) {
            hi = s;
            if (!shelfFits(order, sizes, s))
                break;
        }
    for (int step = 0; step < 48; ++step) {
        const float mid = (lo + hi) / 2.0f;
        (shelfFits(order, sizes, mid) ? lo : hi) = mid;
    }
    return lo;
}

double scaledArea(const std::vector<CellSize>& sizes, float scale) {
    double area = 0.0;
    for (const CellSize& s : sizes)
        area += static_cast<double>(scale * s.width) * static_cast<double>(scale * s.length);
    return area;
}

// Our scale, read back from the packed cells: a cell's length over its card's.
float packedScale(const std::vector<CellSize>& sizes, const std::vector<AtlasCell>& cells) {
    return (cells[0][3] - cells[0][1]) / sizes[0].length;
}

void BM_PackAtlasCells(benchmark::State& state) {
    const std::vector<CellSize> sizes = cardSizes(state.range(0) != 0);
    std::vector<AtlasCell> cells;
    for (auto _ : state) {
        cells = packAtlasCells(sizes, kSpacing);
        benchmark::DoNotOptimize(cells.data());
    }
    state.counters["ratio"] = cellArea(cells);
}

void BM_ShelfPack(benchmark::State& state) {
    const std::vector<CellSize> sizes = cardSizes(state.range(0) != 0);
    float scale = 0.0f;
    for (auto _ : state) {
        scale = shelfScale(sizes);
        benchmark::DoNotOptimize(scale);
    }
    state.counters["ratio"] = scaledArea(sizes, scale);
}

void BM_FitsAtScaleOnePass(benchmark::State& state) {
    const std::vector<CellSize> sizes = cardSizes(state.range(0) != 0);
    const std::vector<uint32_t> order = longestFirst(sizes);
    std::vector<AtlasCell> cells = packAtlasCells(sizes, kSpacing);
    const float scale = packedScale(sizes, cells);
    for (auto _ : state)
        benchmark::DoNotOptimize(fitsAtScale(order, sizes, kSpacing, scale, true, cells));
}

// stb's skyline packer on the same rectangles, gaps included, at our scale.
void BM_StbRectPackOnePass(benchmark::State& state) {
    const std::vector<CellSize> sizes = cardSizes(state.range(0) != 0);
    const float scale = packedScale(sizes, packAtlasCells(sizes, kSpacing));
    const auto units = [](float v) { return static_cast<stbrp_coord>(std::ceil(v * kGrid)); };
    std::vector<stbrp_rect> rects(sizes.size());
    std::vector<stbrp_node> nodes(kGrid);
    int packed = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < sizes.size(); ++i)
            rects[i] = {static_cast<int>(i),
                        units(scale * sizes[i].width + kSpacing),
                        units(scale * sizes[i].length + kSpacing),
                        0,
                        0,
                        0};
        stbrp_context context;
        stbrp_init_target(&context, kGrid, kGrid, nodes.data(), static_cast<int>(nodes.size()));
        stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size()));
        packed = static_cast<int>(std::count_if(rects.begin(), rects.end(),
                                                [](const stbrp_rect& r) { return r.was_packed; }));
        benchmark::DoNotOptimize(rects.data());
    }
    state.counters["packedShare"] = static_cast<double>(packed) / static_cast<double>(sizes.size());
}

void distributions(benchmark::internal::Benchmark* b) {
    b->ArgName("feathers")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PackAtlasCells)->Apply(distributions);
BENCHMARK(BM_ShelfPack)->Apply(distributions);
BENCHMARK(BM_FitsAtScaleOnePass)->Apply(distributions);
BENCHMARK(BM_StbRectPackOnePass)->Apply(distributions);

// 10,000 laid-out cards of 100 strands each over one set of a million strands, and the atlas
// that was baked from them.
struct BakedCards {
    StrandSet strands;
    CardMesh mesh;
    CardAtlas atlas;

    BakedCards() {
        strands.resetUniform(kCards * 100, 2);
        std::vector<uint64_t>& ids = strands.ids.mutate(strands.arrayMutex);
        for (std::size_t i = 0; i < ids.size(); ++i)
            ids[i] = hashMix(i);
        mesh.nodeNames = {"cards"};
        const std::vector<CellSize> sizes = cardSizes(false);
        for (std::size_t c = 0; c < kCards; ++c) {
            CardMesh::Card card;
            card.rows = 3;
            for (int r = 0; r < 3; ++r) {
                card.rowPoints.push_back({static_cast<float>(c), sizes[c].length * 0.5f * r, 0.0f});
                card.rowSides.push_back({1.0f, 0.0f, 0.0f});
                card.rowNormals.push_back({0.0f, 0.0f, 1.0f});
                card.rowWidths.push_back(sizes[c].width);
            }
            card.colorSamples.assign(8, Vec3f{0.3f, 0.2f, 0.1f});
            for (uint64_t s = 0; s < 100; ++s)
                card.strandIndices.push_back(c * 100 + s);
            mesh.cards.push_back(std::move(card));
        }
        layout(mesh, kSpacing);
        atlas = buildCardAtlas(mesh, &strands);
    }
};

const BakedCards& bakedCards() {
    static const BakedCards baked;
    return baked;
}

void BM_ApplyCardAtlas(benchmark::State& state) {
    const BakedCards& baked = bakedCards();
    uint64_t matched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CardMesh mesh = baked.mesh;
        state.ResumeTiming();
        matched = applyCardAtlas(mesh, baked.atlas, &baked.strands);
        benchmark::DoNotOptimize(mesh.texU.data());
    }
    state.counters["matched"] = static_cast<double>(matched);
}
BENCHMARK(BM_ApplyCardAtlas)->Unit(benchmark::kMillisecond);

void BM_AtlasToJson(benchmark::State& state) {
    const CardAtlas& atlas = bakedCards().atlas;
    for (auto _ : state)
        benchmark::DoNotOptimize(atlas.toJson());
}

void BM_ParseCardAtlas(benchmark::State& state) {
    const std::string text = bakedCards().atlas.toJson();
    for (auto _ : state)
        benchmark::DoNotOptimize(parseCardAtlas(text));
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

// The peers: the library's own dump of the parsed document, and its parse of the text.
void BM_PlainJsonDump(benchmark::State& state) {
    const nlohmann::json document = nlohmann::json::parse(bakedCards().atlas.toJson());
    for (auto _ : state)
        benchmark::DoNotOptimize(document.dump());
}

void BM_PlainJsonParse(benchmark::State& state) {
    const std::string text = bakedCards().atlas.toJson();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

BENCHMARK(BM_AtlasToJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainJsonDump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCardAtlas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainJsonParse)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velloran
