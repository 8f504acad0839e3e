/*
 * Builds strand sets and a two-triangle scalp for the display tests, with values computed from
 * strand and point indices so that a test can work out what to expect. Two builders append strand
 * by strand through addStrand, while manyStrands sizes the arrays first and then writes into them.
 * Root triangles 0 and 1 refer to the square scalp that strandInputs adds, so its triangle order
 * and the roots must change together.
 */
#include "displayFixtures.h"

#include "mesh/ScalpMesh.h"

namespace velloran::test {

std::shared_ptr<StrandSet> countedStrands(const std::vector<uint64_t>& pointCounts,
                                          bool withWidths) {
    auto set = std::make_shared<StrandSet>();
    for (uint64_t i = 0; i < pointCounts.size(); ++i) {
        std::vector<Vec3f> points;
        std::vector<float> widths;
        for (uint64_t j = 0; j < pointCounts[i]; ++j) {
            const float fi = static_cast<float>(i);
            const float fj = static_cast<float>(j);
            // Point 3 of strand 2 is at (2, 3, 0.6) with width 0.03 + 0.003 = 0.033.
            points.push_back({fi, fj, 0.1f * fi * fj});
            widths.push_back(0.01f * (fi + 1.0f) + 0.001f * fj);
        }
        set->addStrand(100 + i, points, widths, {static_cast<int32_t>(i % 2), 0.25f, 0.25f});
    }
    // addStrand is given widths with each strand, so a set without them is made by emptying the
    // array afterwards.
    if (!withWidths)
        set->widths.mutate(set->arrayMutex).clear();
    return set;
}

std::shared_ptr<const ScalpMesh> squareScalp() {
    auto mesh =
        std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}},
                                    std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
    const ScalpMesh::Color red{1, 0, 0, 1};
    const ScalpMesh::Color blue{0, 0, 1, 1};
    // One colour per triangle corner, not per point: points 0 and 2 belong to both triangles and
    // are red in one and blue in the other.
    mesh->setColorSet("paint", {red, red, red, blue, blue, blue});
    return mesh;
}

std::shared_ptr<StrandSet> clumpStrands() {
    auto set = std::make_shared<StrandSet>();
    std::vector<float> clump, r, g, b, melanin, redness;
    for (uint64_t c = 0; c < 3; ++c) {
        for (uint64_t k = 0; k < 4; ++k) {
            // Clump 0 lies wholly on triangle 0 and clump 2 on triangle 1. Clump 1 crosses the
            // diagonal: only its strand k = 3, at (0.56, 0.6), is on triangle 0.
            const float x = 0.2f + 0.3f * static_cast<float>(c) + 0.02f * static_cast<float>(k);
            const float z = 0.3f + 0.1f * static_cast<float>(k);
            std::vector<Vec3f> points;
            std::vector<float> widths;
            for (int j = 0; j < 5; ++j) {
                points.push_back({x, 0.1f * static_cast<float>(j), z});
                widths.push_back(0.02f - 0.003f * static_cast<float>(j));
            }
            // The root triangle of (x, z): the first triangle holds the points with z > x.
            const int32_t face = z > x ? 0 : 1;
            set->addStrand(1000 + 4 * c + k, points, widths, {face, 0.2f, 0.2f});
            clump.push_back(static_cast<float>(c));
            r.push_back(0.1f * static_cast<float>(c + 1));
            g.push_back(0.05f * static_cast<float>(k + 1));
            b.push_back(0.3f);
            melanin.push_back(0.2f + 0.2f * static_cast<float>(c));
            redness.push_back(0.1f * static_cast<float>(k));
        }
    }
    // The vectors were filled in the order the strands were added, so entry 4c + k belongs to
    // strand k of clump c.
    set->addStrandChannel("clumpId", 0.0f) = clump;
    set->addStrandChannel("colorR", 0.0f) = r;
    set->addStrandChannel("colorG", 0.0f) = g;
    set->addStrandChannel("colorB", 0.0f) = b;
    set->addStrandChannel("melanin", 0.0f) = melanin;
    set->addStrandChannel("melaninRedness", 0.0f) = redness;
    return set;
}

std::shared_ptr<StrandSet> manyStrands(uint64_t strands) {
    std::vector<uint64_t> counts(strands);
    // Index 0 is divisible by both numbers and takes the first branch, so the set starts with an
    // empty strand.
    for (uint64_t i = 0; i < strands; ++i)
        counts[i] = i % 101 == 0 ? 0 : (i % 97 == 0 ? 1 : 2 + i % 8);
    auto set = std::make_shared<StrandSet>();
    set->resetTopology(counts);
    std::vector<Vec3f>& points = set->mutablePoints();
    std::vector<float>& widths = set->widths.mutate(set->arrayMutex);
    std::vector<uint64_t>& ids = set->ids.mutate(set->arrayMutex);
    std::vector<StrandRoot>& roots = set->roots.mutate(set->arrayMutex);
    // Read after resetTopology has set the counts. Strand i owns the points from offsets[i] up to
    // but not including offsets[i + 1], so an empty strand skips the inner loop.
    const std::vector<uint64_t>& offsets = set->offsets.get();
    for (uint64_t i = 0; i < strands; ++i) {
        ids[i] = 7 * i + 3;
        // Cycles through -1, 0 and 1, so strands 0, 3, 6 and so on have no root triangle.
        roots[i] = {static_cast<int32_t>(i % 3) - 1, 0.3f, 0.3f};
        for (uint64_t p = offsets[i]; p < offsets[i + 1]; ++p) {
            const float j = static_cast<float>(p - offsets[i]);
            const float s = static_cast<float>(i % 1000) * 0.001f;
            points[p] = {s + 0.01f * j * j, 0.1f * j, s * 0.5f + 0.02f * j};
            widths[p] = 0.01f + 0.001f * j;
        }
    }
    const uint64_t pointCount = set->pointCount();
    std::vector<float>& r = set->addPointChannel("colorR", 0.0f);
    std::vector<float>& g = set->addPointChannel("colorG", 0.0f);
    std::vector<float>& b = set->addPointChannel("colorB", 0.0f);
    std::vector<float>& iridescence = set->addPointChannel("iridescence", 0.0f);
    std::vector<float>& wetness = set->addPointChannel("wetness", 0.0f);
    for (uint64_t p = 0; p < pointCount; ++p) {
        // The five periods share no factor, so the values together repeat only after 85085 points.
        r[p] = static_cast<float>(p % 17) / 17.0f;
        g[p] = static_cast<float>(p % 13) / 13.0f;
        b[p] = static_cast<float>(p % 11) / 11.0f;
        iridescence[p] = static_cast<float>(p % 7) / 7.0f;
        wetness[p] = static_cast<float>(p % 5) / 5.0f;
    }
    std::vector<float>& vx = set->addStrandChannel("vaneNormalX", 0.0f);
    // Stays 0: the normals set below are (0.6, 0, 0.8), of length 1, and the other strands keep a
    // zero normal.
    set->addStrandChannel("vaneNormalY", 0.0f);
    std::vector<float>& vz = set->addStrandChannel("vaneNormalZ", 0.0f);
    std::vector<float>& clump = set->addStrandChannel("clumpId", 0.0f);
    for (uint64_t i = 0; i < strands; ++i) {
        if (i % 3 == 0) {
            vx[i] = 0.6f;
            vz[i] = 0.8f;
        }
        clump[i] = static_cast<float>(i / 50);
    }
    return set;
}

DisplayInputs strandInputs(std::shared_ptr<const StrandSet> strands) {
    DisplayInputs inputs;
    inputs.strands = std::move(strands);
    inputs.scalp = squareScalp();
    // Fixed numbers, so inputs made from two different sets carry the same pair; a test that needs
    // them to differ has to set them itself.
    inputs.strandsVersion = 1;
    inputs.strandsIdentity = 1;
    return inputs;
}

} // namespace velloran::test
