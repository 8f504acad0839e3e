/*
 * Computes the lookup tables of the look-dev shading on the CPU: a specular BRDF table, diffusion
 * integrals for subsurface scattering and a tiling map of skin detail normals. The diffusion part
 * is layered: the radial profile is summed into a strip table indexed by distance, and the slab
 * energies, the blur kernel and the pre-integrated skin table are read from it by interpolation.
 * The two costly builds pass a struct of borrowed pointers through forChunks to a chunk function,
 * which writes its own range of entries only, so the chunks need no locks. Integrals are summed in
 * double and narrowed when stored.
 */
#include "app/lookdev/ShadingTables.h"

#include "app/lookdev/EnvironmentLighting.h"
#include "app/lookdev/detail/Vec3d.h"
#include "app/lookdev/detail/skinDetailHeights.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace velloran::app {

namespace {

using detail::Vec3d;

constexpr double kTablePi = std::numbers::pi;
// The radial resolution of every strip table. The time to build one grows with this number times
// the table's entries.
constexpr int kStripRings = 4000;

// The skin profile of the pre-integrated table: the default skin's mean free path in
// millimetres.
constexpr Vec3f kSkinMeanFreePathMm{3.67f, 1.37f, 0.68f};

double profileChannel(double r, double d) {
    // The floors keep both divisions finite at the centre, where the profile has a pole, and for a
    // channel with no free path.
    const double rr = std::max(r, 0.000001);
    const double dd = std::max(d, 0.000001);
    // Scaled so that the energy over the whole plane is about 1: integrating 2 pi r times this
    // gives (3d + d) / 4d.
    return (std::exp(-rr / (3.0 * dd)) + std::exp(-rr / dd)) / (25.132742 * dd * rr);
}

Vec3d profileAt(double r, const Vec3f& d) {
    return {profileChannel(r, d.x), profileChannel(r, d.y), profileChannel(r, d.z)};
}

Vec3d stripLookup(const DiffusionStripTable& table, double distance) {
    const std::size_t count = table.values.size();
    if (count == 0)
        return {};
    // With a maximum radius of 60 and 2048 entries, distance 30 gives u = 0.5 * 2047 = 1023.5, the
    // mean of entries 1023 and 1024. Distances past the radius read the last entry.
    double u = distance / std::max(static_cast<double>(table.maxRadius), 0.000001);
    // The comparisons are ordered so that a NaN gives 0; it must not reach the conversion to an
    // index below.
    u = (u > 0.0 ? (u < 1.0 ? u : 1.0) : 0.0) * static_cast<double>(count - 1);
    const auto i0 = static_cast<std::size_t>(u);
    // At the far end i0 is already the last entry; i1 then stays on it instead of reading past the
    // table.
    const std::size_t i1 = std::min(i0 + 1, count - 1);
    const double t = u - static_cast<double>(i0);
    const Vec3d a = detail::widened(table.values[i0]);
    const Vec3d b = detail::widened(table.values[i1]);
    return a + (b - a) * t;
}

// F(s) = sign(s) lookup(|s|) / 2, sign(0) positive.
Vec3d signedHalfStrip(const DiffusionStripTable& table, double s) {
    // An entry holds the energy on both sides of the line, from -s to s, so half of it belongs to
    // the side of s. With the sign, F(b) - F(a) is the energy between any two offsets, also across
    // zero.
    return stripLookup(table, std::abs(s)) * (s < 0.0 ? -0.5 : 0.5);
}

// One ring of the profile: its middle radius and energy per channel.
struct ProfileRing {
    double radius;
    Vec3d energy;
};

// Borrowed inputs of stripEntries, owned by makeDiffusionStripTable for the length of the build.
// count is at least 2 and values already holds that many entries.
struct StripBuild {
    const std::vector<ProfileRing>* rings;
    const std::vector<Vec3d>* insideSums; // insideSums[q]: rings 0 to q - 1 added in order
    double maxRadius;
    int count;
    std::vector<Vec3f>* values;
};

// Entry k: rings whose middle radius lies within t_k count whole, the others by the share of
// their circle within t_k of the line. The whole rings form a prefix whose ordered sum is
// kept, so each entry still adds its rings in ring order.
void stripEntries(const void* ctx, std::size_t begin, std::size_t end) {
    const auto& build = *static_cast<const StripBuild*>(ctx);
    const std::vector<ProfileRing>& rings = *build.rings;
    constexpr double twoOverPi = 2.0 / kTablePi;
    for (std::size_t k = begin; k < end; ++k) {
        // Entry count - 1 lands on maxRadius, matching the scale stripLookup uses.
        const double t = static_cast<double>(k) * build.maxRadius / (build.count - 1);
        // The binary search relies on ring radii that rise with their index. It finds the first
        // ring wider than t, so every ring before it lies within t.
        const auto first = std::upper_bound(
            rings.begin(), rings.end(), t,
            [](double distance, const ProfileRing& ring) { return distance < ring.radius; });
        const auto q0 = static_cast<std::size_t>(first - rings.begin());
        // When all rings lie within t, q0 equals the number of rings; that is why insideSums has
        // one more element than rings.
        Vec3d sum = (*build.insideSums)[q0];
        for (std::size_t q = q0; q < rings.size(); ++q) {
            // A circle of radius r has the share asin(t / r) * 2 / pi within distance t of a line
            // through its centre: t = r / 2 gives a third, t = r the whole.
            const double share = std::asin(std::min(t / rings[q].radius, 1.0)) * twoOverPi;
            sum = sum + rings[q].energy * share;
        }
        (*build.values)[k] = detail::narrowed(sum);
    }
}

// Calls chunk(ctx, b, e) over [begin, end): in parallel when the range is larger than the
// grain, else at once on this thread.
void forChunks(std::size_t begin, std::size_t end, std::size_t grain,
               velloran::detail::ChunkFunction chunk, const void* ctx) {
    // The difference is unsigned, so begin must not exceed end; the callers pass 1 to at least 2,
    // and 0 to at least 1.
    if (end - begin > grain)
        velloran::detail::parallelRange(begin, end, grain, chunk, ctx);
    else if (begin < end)
        chunk(ctx, begin, end);
}

// One arc of the circle around the lit point, at angles a0 to a1 from it. Nothing here depends on
// the radius, so all rows share the segments and scale the half sines to chords: 2 * radius *
// |sin(a / 2)|.
struct SkinSegment {
    bool holdsPoint;  // the segment of the lit point itself
    double halfSine0; // |sin(a0 / 2)|
    double halfSine1; // |sin(a1 / 2)|
    double midCosine; // cos((a0 + a1) / 2)
    double midSine;   // sin((a0 + a1) / 2)
};

// Read-only inputs of skinRows, shared by all chunks, and the output table, in which each row has
// its own stretch.
struct SkinBuild {
    const DiffusionStripTable* nearTable;
    const DiffusionStripTable* farTable;
    const std::vector<SkinSegment>* segments;
    const std::vector<double>* lightCosines; // cos(theta_j) per column
    const std::vector<double>* lightSines;   // sin(theta_j) per column
    int rows;
    float* table;
};

// Chords up to this length, in millimetres, use the finer table. With 2048 entries each, the near
// table steps by about 0.03 and the far one by about 9.8.
constexpr double kNearStripRadius = 60.0;

Vec3d chordTransfer(const SkinBuild& build, double chord) {
    return stripLookup(chord <= kNearStripRadius ? *build.nearTable : *build.farTable, chord);
}

void skinRows(const void* ctx, std::size_t begin, std::size_t end) {
    const auto& build = *static_cast<const SkinBuild*>(ctx);
    const std::vector<SkinSegment>& segments = *build.segments;
    const std::vector<double>& cosines = *build.lightCosines;
    const std::vector<double>& sines = *build.lightSines;
    const std::size_t columns = cosines.size();
    // Scratch space owned by this chunk, so parallel chunks do not share it; it is cleared for
    // each row.
    std::vector<Vec3d> lit(columns);
    for (std::size_t i = begin; i < end; ++i) {
        // Row 0 is flat and the last row has curvature 1, a radius of 1 mm. The max avoids 0 / 0
        // in a table of one row.
        const double curvature = static_cast<double>(i) / std::max(build.rows - 1, 1);
        // The cap stands in for an infinite radius and keeps the longest chord at 2 * 10000 =
        // 20000, the reach of the far table.
        const double radius = curvature <= 0.0001 ? 10000.0 : 1.0 / curvature;
        std::fill(lit.begin(), lit.end(), Vec3d{});
        Vec3d weightSum;
        for (const SkinSegment& segment : segments) {
            const Vec3d t0 = chordTransfer(build, 2.0 * radius * segment.halfSine0);
            const Vec3d t1 = chordTransfer(build, 2.0 * radius * segment.halfSine1);
            // The table counts both sides of the point, hence the halves. An arc to one side takes
            // the difference of its end chords; the arc across the point has energy on both sides,
            // so its two halves are added.
            const Vec3d weight =
                segment.holdsPoint
                    ? (t0 + t1) * 0.5
                    : Vec3d{std::abs(t1.x - t0.x), std::abs(t1.y - t0.y), std::abs(t1.z - t0.z)} *
                          0.5;
            weightSum = weightSum + weight;
            for (std::size_t j = 0; j < columns; ++j) {
                // cos(mid + theta) by the angle sum: no cosine per column and segment.
                const double light =
                    std::max(segment.midCosine * cosines[j] - segment.midSine * sines[j], 0.0);
                lit[j] = lit[j] + weight * light;
            }
        }
        // Dividing by the summed weights makes up for energy the segments miss, so evenly lit skin
        // would give 1. Without any weight, as with no segments, the plain clamped cosine is
        // stored.
        for (std::size_t j = 0; j < columns; ++j) {
            const double direct = std::max(cosines[j], 0.0);
            const double sum[3] = {weightSum.x, weightSum.y, weightSum.z};
            const double value[3] = {lit[j].x, lit[j].y, lit[j].z};
            // Three floats per texel, columns first within a row.
            float* out = build.table + 3 * (i * columns + j);
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<float>(sum[c] > 0.0 ? value[c] / sum[c] : direct);
        }
    }
}

} // namespace

Vec3f DiffusionStripTable::lookup(float distance) const {
    return detail::narrowed(stripLookup(*this, distance));
}

std::vector<float> brdfLookupTable(int size, int samples) {
    if (size <= 0)
        return {};
    const auto n = static_cast<std::size_t>(size);
    // Two floats per texel: the factor of the base reflectance, then the term added to it. Rows
    // run over roughness and columns over nDotV. Without samples the table stays zero.
    std::vector<float> table(2 * n * n, 0.0f);
    if (samples <= 0)
        return table;
    std::vector<Vec3f> halfVectors(static_cast<std::size_t>(samples));
    for (std::size_t i = 0; i < n; ++i) {
        // Taken at the texel's centre: row 0 of a table of size 4 has roughness 0.125. The floor
        // takes effect only in tables larger than 25.
        const double roughness = std::max((static_cast<double>(i) + 0.5) / size, 0.02);
        const double alpha = roughness * roughness;
        const double k = alpha / 2.0;
        // The half vectors depend on the roughness alone, so one set serves the whole row.
        for (int s = 0; s < samples; ++s)
            halfVectors[static_cast<std::size_t>(s)] = importanceSampleGgx(
                hammersley(static_cast<uint32_t>(s), static_cast<uint32_t>(samples)), alpha);
        for (std::size_t j = 0; j < n; ++j) {
            const double nDotV = std::max((static_cast<double>(j) + 0.5) / size, 0.001);
            // The view vector lies in the xz plane, which is why its dot product with h needs no y
            // term. nDotV stays below 1 at texel centres, so the root is real.
            const double vx = std::sqrt(1.0 - nDotV * nDotV);
            const double visibilityV = nDotV / (nDotV * (1.0 - k) + k);
            double a = 0.0;
            double b = 0.0;
            for (const Vec3f& h : halfVectors) {
                double vDotH = vx * h.x + nDotV * h.z;
                // The z of the view vector mirrored about h: for h = (0, 0, 1) it equals nDotV.
                const double nDotL = 2.0 * vDotH * h.z - nDotV;
                // Directions below the horizon add nothing but still count in the division by
                // samples. Passing this test also means h.z is not zero, which the division by it
                // below needs.
                if (nDotL <= 0.0)
                    continue;
                vDotH = std::max(vDotH, 0.0);
                const double m = 1.0 - vDotH;
                const double fresnel = m * m * m * m * m;
                const double g = nDotL / (nDotL * (1.0 - k) + k) * visibilityV;
                // Sampling in proportion to the GGX distribution cancels that term, leaving
                // visibility times vDotH / (nDotV * nDotH).
                const double gv = g * vDotH / (nDotV * h.z);
                // Schlick's Fresnel term split into a factor of the base reflectance and a rest:
                // at vDotH 0.5 the fifth power is 0.03125, so 0.96875 of gv goes to a and the
                // remainder to b.
                a += (1.0 - fresnel) * gv;
                b += fresnel * gv;
            }
            table[2 * (n * i + j)] = static_cast<float>(a / samples);
            table[2 * (n * i + j) + 1] = static_cast<float>(b / samples);
        }
    }
    return table;
}

Vec3f diffusionProfile(float radius, const Vec3f& d) {
    return detail::narrowed(profileAt(radius, d));
}

Vec3f diffusionTransmittance(float thickness, const Vec3f& d) {
    // A negative thickness counts as none and transmits everything.
    const float x = std::max(thickness, 0.0f);
    return {std::exp(-x / std::max(d.x, 0.000001f)), std::exp(-x / std::max(d.y, 0.000001f)),
            std::exp(-x / std::max(d.z, 0.000001f))};
}

DiffusionStripTable makeDiffusionStripTable(const Vec3f& d, float maxRadius, int count) {
    // Two entries are the least that give a spacing, since stripEntries divides by count - 1.
    count = std::max(count, 2);
    DiffusionStripTable table{maxRadius, std::vector<Vec3f>(static_cast<std::size_t>(count))};
    // The rings reach 30 of the longest free paths past maxRadius, where even the slower
    // exponential has fallen to exp(-10), so little energy is left out.
    const double extent = 30.0 * static_cast<double>(std::max({d.x, d.y, d.z})) + maxRadius;
    std::vector<ProfileRing> rings(kStripRings);
    std::vector<Vec3d> insideSums(kStripRings + 1);
    for (int q = 0; q < kStripRings; ++q) {
        const double t0 = static_cast<double>(q) / kStripRings;
        const double t1 = static_cast<double>(q + 1) / kStripRings;
        // The ring edges grow with the square of q, which makes the rings narrow near the centre,
        // where the profile is steepest. g lies midway between the two edges, so 2 pi g times the
        // width is the ring's exact area.
        const double g = extent * (t0 * t0 + t1 * t1) / 2.0;
        const double area = 2.0 * kTablePi * g * extent * (t1 * t1 - t0 * t0);
        rings[q] = {g, profileAt(g, d) * area};
        // Added in ring order, as stripEntries continues the sum from here.
        insideSums[q + 1] = insideSums[q] + rings[q].energy;
    }
    // It points at locals of this function, so they must stay alive and unmoved while the chunks
    // run.
    const StripBuild build{&rings, &insideSums, static_cast<double>(maxRadius), count,
                           &table.values};
    // About 4000 asin per entry: 16 entries a chunk.
    forChunks(1, static_cast<std::size_t>(count), 16, stripEntries, &build);
    return table;
}

Vec3f slabEnergy(const DiffusionStripTable& table, float a, float b) {
    // From a = -1 to b = 1 this is the whole table entry at distance 1; swapping a and b changes
    // the sign.
    return detail::narrowed(signedHalfStrip(table, b) - signedHalfStrip(table, a));
}

std::vector<float> preintegratedSkinTable(int columns, int rows, int segments) {
    if (columns <= 0 || rows <= 0)
        return {};
    // Two tables, because one with even steps cannot be fine near the lit point and also span the
    // chords of an almost flat surface.
    const DiffusionStripTable nearTable =
        makeDiffusionStripTable(kSkinMeanFreePathMm, static_cast<float>(kNearStripRadius), 2048);
    const DiffusionStripTable farTable =
        makeDiffusionStripTable(kSkinMeanFreePathMm, 20000.0f, 2048);
    std::vector<SkinSegment> circle;
    for (int s = 0; s < segments; ++s) {
        // The segments cover the full circle from -pi to pi, with the lit point at 0.
        const double a0 = 2.0 * kTablePi * s / segments - kTablePi;
        const double a1 = a0 + 2.0 * kTablePi / segments;
        const double mid = (a0 + a1) / 2.0;
        // An odd number of segments has one that straddles 0. With an even number, 0 falls on an
        // edge, where one chord is about zero and both weight formulas of skinRows agree.
        circle.push_back({a0 < 0.0 && 0.0 < a1, std::abs(std::sin(a0 / 2.0)),
                          std::abs(std::sin(a1 / 2.0)), std::cos(mid), std::sin(mid)});
    }
    std::vector<double> cosines;
    std::vector<double> sines;
    for (int j = 0; j < columns; ++j) {
        // Column centres spread over the cosines -1 to 1: the first of 4 columns stands for -0.75.
        const double nDotL = std::clamp((j + 0.5) * 2.0 / columns - 1.0, -1.0, 1.0);
        const double theta = std::acos(nDotL);
        cosines.push_back(std::cos(theta));
        sines.push_back(std::sin(theta));
    }
    // The cast comes before the multiplication by rows, so the product is not computed in int.
    std::vector<float> table(3 * static_cast<std::size_t>(columns) * rows);
    const SkinBuild build{&nearTable, &farTable, &circle, &cosines, &sines, rows, table.data()};
    // A row is columns x segments terms: 4 rows a chunk.
    forChunks(0, static_cast<std::size_t>(rows), 4, skinRows, &build);
    return table;
}

std::vector<SssTap> sssKernel(int count, const Vec3f& d, float range) {
    // Setting the lowest bit makes the number odd, so a tap falls on the centre: 8 becomes 9 and 9
    // stays.
    const int taps = std::max(count | 1, 3);
    const DiffusionStripTable strip = makeDiffusionStripTable(d, range, 2048);
    const double r = range;
    std::vector<double> offsets(static_cast<std::size_t>(taps));
    for (int i = 0; i < taps; ++i) {
        const double t = 2.0 * i / (taps - 1) - 1.0;
        // Squaring with the sign kept crowds the taps towards the centre: 5 taps over a range of 3
        // lie at -3, -0.75, 0, 0.75 and 3.
        offsets[i] = r * t * std::abs(t);
    }
    std::vector<SssTap> kernel(static_cast<std::size_t>(taps));
    std::vector<Vec3d> weights(static_cast<std::size_t>(taps));
    Vec3d total;
    for (int i = 0; i < taps; ++i) {
        // Each tap stands for the slab reaching halfway to its neighbours, in that example -0.375
        // to 0.375 for the centre one. The slabs cover the range without gap or overlap.
        const double lower = i == 0 ? -r : (offsets[i - 1] + offsets[i]) / 2.0;
        const double upper = i == taps - 1 ? r : (offsets[i] + offsets[i + 1]) / 2.0;
        weights[i] = signedHalfStrip(strip, upper) - signedHalfStrip(strip, lower);
        total = total + weights[i];
    }
    // Makes each channel's weights add up to 1, so the blur keeps the brightness; a channel
    // without energy gets zeros.
    const auto normalizedWeight = [](double w, double sum) { return sum > 0.0 ? w / sum : 0.0; };
    for (int i = 0; i < taps; ++i)
        kernel[i] = {static_cast<float>(offsets[i]),
                     detail::narrowed({normalizedWeight(weights[i].x, total.x),
                                       normalizedWeight(weights[i].y, total.y),
                                       normalizedWeight(weights[i].z, total.z)})};
    return kernel;
}

std::vector<float> skinDetailNormals(int size, uint32_t seed) {
    const std::vector<float> h = detail::skinDetailHeights(size, seed);
    if (h.empty())
        return {};
    const auto n = static_cast<std::size_t>(size);
    std::vector<float> normals(3 * n * n);
    for (std::size_t y = 0; y < n; ++y)
        for (std::size_t x = 0; x < n; ++x) {
            // Neighbours wrap round the edges so that the map tiles. Adding n - 1 replaces
            // subtracting 1, which would wrap the unsigned index at 0: with n = 4, x = 0 gives 3.
            const std::size_t left = (x + n - 1) % n;
            const std::size_t right = (x + 1) % n;
            const std::size_t down = (y + n - 1) % n;
            const std::size_t up = (y + 1) % n;
            // Central differences of the heights: ground rising towards +x tilts the normal
            // towards -x.
            const Vec3f normal = normalized({-1.5f * (h[y * n + right] - h[y * n + left]),
                                             -1.5f * (h[up * n + x] - h[down * n + x]), 1.0f});
            float* out = &normals[3 * (y * n + x)];
            // Maps -1 to 1 onto 0 to 1: flat skin, normal (0, 0, 1), is stored as (0.5, 0.5, 1).
            out[0] = 0.5f * normal.x + 0.5f;
            out[1] = 0.5f * normal.y + 0.5f;
            out[2] = 0.5f * normal.z + 0.5f;
        }
    return normals;
}

} // namespace velloran::app
