#include "reference/distanceToSet.h"

#include "reference/PreparedView.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

constexpr double far = 1e10;

// The squared distance transform of one line of f by the lower envelope of parabolas; a
// line without set pixels stays at `far`.
void transformLine(const double* f, double* d, std::size_t n, int32_t* v, double* z) {
    std::size_t k = 0;
    v[0] = 0;
    z[0] = -std::numeric_limits<double>::infinity();
    z[1] = std::numeric_limits<double>::infinity();
    for (std::size_t q = 1; q < n; ++q) {
        const double fq = f[q] + static_cast<double>(q) * static_cast<double>(q);
        const auto meet = [&](std::size_t at) {
            const double p = static_cast<double>(v[at]);
            return (fq - (f[v[at]] + p * p)) / (2.0 * static_cast<double>(q) - 2.0 * p);
        };
        double s = meet(k);
        while (s <= z[k]) { // z[0] is -infinity, so k stays >= 0
            --k;
            s = meet(k);
        }
        ++k;
        v[k] = static_cast<int32_t>(q);
        z[k] = s;
        z[k + 1] = std::numeric_limits<double>::infinity();
    }
    k = 0;
    for (std::size_t q = 0; q < n; ++q) {
        while (z[k + 1] < static_cast<double>(q))
            ++k;
        const double base = f[v[k]];
        const double offset = static_cast<double>(q) - static_cast<double>(v[k]);
        d[q] = base >= far ? far : offset * offset + base;
    }
}

struct Scratch {
    std::vector<double> d, z;
    std::vector<int32_t> v;
    explicit Scratch(std::size_t n) : d(n), z(n + 1), v(n) {}
};

struct Passes {
    const std::vector<uint8_t>* mask;
    std::vector<double>* columns;
    std::vector<float>* out;
    std::size_t width, height;
};

// Lines run on the pool in chunks of `grain`, each with its own scratch; a range of one chunk
// runs on the calling thread.
void forChunks(std::size_t count, std::size_t grain, detail::ChunkFunction fn, const void* ctx) {
    if (count > grain)
        detail::parallelRange(0, count, grain, fn, ctx);
    else
        fn(ctx, 0, count);
}

} // namespace

std::vector<float> distanceToSet(const std::vector<uint8_t>& mask, int width, int height) {
    const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    std::vector<float> out(w * h, 0.0f);
    if (w == 0 || h == 0)
        return out;
    std::vector<double> columns(w * h);
    Passes passes{&mask, &columns, &out, w, h};
    forChunks(
        w, 16,
        [](const void* ctx, std::size_t begin, std::size_t end) {
            const Passes& p = *static_cast<const Passes*>(ctx);
            // Columns go through in blocks, read and written a row of the block at a time:
            // one column at a time touches a cache line per pixel (5x slower on a 4k mask).
            constexpr std::size_t block = 16;
            Scratch s(std::max(p.width, p.height));
            std::vector<double> lines(block * p.height), results(block * p.height);
            for (std::size_t x0 = begin; x0 < end; x0 += block) {
                const std::size_t n = std::min(block, end - x0);
                for (std::size_t y = 0; y < p.height; ++y)
                    for (std::size_t b = 0; b < n; ++b)
                        lines[b * p.height + y] = (*p.mask)[y * p.width + x0 + b] ? 0.0 : far;
                for (std::size_t b = 0; b < n; ++b)
                    transformLine(lines.data() + b * p.height, results.data() + b * p.height,
                                  p.height, s.v.data(), s.z.data());
                for (std::size_t y = 0; y < p.height; ++y)
                    for (std::size_t b = 0; b < n; ++b)
                        (*p.columns)[y * p.width + x0 + b] = results[b * p.height + y];
            }
        },
        &passes);
    forChunks(
        h, 16,
        [](const void* ctx, std::size_t begin, std::size_t end) {
            const Passes& p = *static_cast<const Passes*>(ctx);
            Scratch s(std::max(p.width, p.height));
            for (std::size_t y = begin; y < end; ++y) {
                transformLine(p.columns->data() + y * p.width, s.d.data(), p.width, s.v.data(),
                              s.z.data());
                for (std::size_t x = 0; x < p.width; ++x)
                    (*p.out)[y * p.width + x] = static_cast<float>(std::sqrt(s.d[x]));
            }
        },
        &passes);
    return out;
}

std::vector<float> distanceInsideCoverage(const PreparedView& view) {
    std::vector<uint8_t> uncovered(view.scalpCover.size());
    for (std::size_t p = 0; p < uncovered.size(); ++p)
        uncovered[p] = view.scalpCover[p] ? 0 : 1;
    return distanceToSet(uncovered, view.width, view.height);
}

} // namespace velloran
