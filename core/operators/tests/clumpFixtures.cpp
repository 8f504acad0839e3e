/*
 * Builds the scalp, strands and operator that clump tests need and reads back what a run produced.
 * Strand placement comes from hashes of a running index, not from a random source, so the same
 * arguments give the same set on each call. A test makes a scalp, roots strands on it, creates the
 * node with its settings, runs it, then lists the clump values found in a channel of the output.
 */
#include "clumpFixtures.h"

#include "graph/OperatorRegistry.h"
#include "mesh/tests/cageFixtures.h"
#include "strands/hash.h"

#include <algorithm>

namespace velloran::optest {

std::shared_ptr<const ScalpMesh> flatSquaresScalp(int n, float edge) {
    return std::make_shared<const ScalpMesh>(testkit::quadGrid(n, n, false, edge));
}

std::vector<Vec3f> straightUp(Vec3f root, int points, float step) {
    std::vector<Vec3f> out;
    for (int k = 0; k < points; ++k)
        out.push_back(root + Vec3f{0.0f, 0.0f, step * static_cast<float>(k)});
    return out;
}

std::shared_ptr<StrandSet> scalpStrands(const ScalpMesh& scalp, int perTriangle, int points) {
    auto strands = std::make_shared<StrandSet>();
    uint64_t i = 0;
    for (std::size_t t = 0; t < scalp.triangles().size(); ++t)
        for (int k = 0; k < perTriangle; ++k, ++i) {
            // The index runs on across triangles, so strands on different triangles differ too.
            // With a = b = 0.5 the root gets u = 0.25 and v = 0.275.
            const uint64_t h = hashMix(i);
            const float a = unitFloat(h);
            const float b = unitFloat(hashMix(h));
            const StrandRoot root{static_cast<int32_t>(t), a * (1.0f - b), b * 0.9f * a + 0.05f};
            const Vec3f base = scalp.positionAt(root);
            // Only x and y vary by strand; z stays 0.1, so point j sits 0.1 j above its root
            // whatever the lean.
            const Vec3f lean{0.03f * (unitFloat(hashMix(h + 1)) - 0.5f),
                             0.03f * (unitFloat(hashMix(h + 2)) - 0.5f), 0.1f};
            std::vector<Vec3f> strand;
            for (int j = 0; j < points; ++j)
                strand.push_back(base + lean * static_cast<float>(j));
            strands->addStrand(100 + 7 * i, strand, {}, root);
        }
    return strands;
}

std::unique_ptr<Operator>
clumpWith(const std::vector<std::pair<std::string, ParamValue>>& settings) {
    std::unique_ptr<Operator> op = OperatorRegistry::instance().create("Clump");
    for (const auto& [name, value] : settings)
        op->params().set(name, value);
    return op;
}

std::shared_ptr<const StrandSet> run(Operator& op, EvalContext& context,
                                     std::shared_ptr<const StrandSet> strands, PortValue centers) {
    // Two inputs are passed even when no centres are given; the second is then an empty value.
    return sharedInput<StrandSet>(op.evaluate(context, {PortValue{std::move(strands)}, centers}));
}

std::vector<float> distinctClumps(const StrandSet& strands, const std::string& channel) {
    // Works on a copy, as the set is const; the channel must exist, since the pointer is
    // dereferenced unchecked.
    std::vector<float> values = *strands.strandChannel(channel);
    values.erase(std::remove(values.begin(), values.end(), -1.0f), values.end());
    // Sorting must come before unique, which drops only adjacent repeats: {3, -1, 1, 3} ends as
    // {1, 3}.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

} // namespace velloran::optest
