/*
 * Builds small synthetic inputs whose geometry can be worked out by hand: strand sets of shafts
 * and barbs, a bare feather record, and a height grid with constant surfaces. In flatFeathers, the
 * channel values are gathered in the same order as the strands are added, and that order alone
 * ties a value to its strand.
 */
#include "plumeFixtures.h"

#include <cmath>

namespace velloran::plumetest {

std::shared_ptr<StrandSet> flatFeathers(const std::vector<FlatFeather>& feathers) {
    auto set = std::make_shared<StrandSet>();
    std::vector<float> ids;
    std::vector<float> shafts;
    uint64_t id = 1;
    for (const FlatFeather& f : feathers) {
        const Vec3f along{std::cos(f.angle), 0.0f, std::sin(f.angle)};
        // This is along turned a quarter in the plane y = 0: at angle 0, along is +x and across is
        // +z.
        const Vec3f across{-along.z, 0.0f, along.x};
        std::vector<Vec3f> shaft;
        for (int k = 0; k <= 8; ++k)
            shaft.push_back(f.root + along * (f.length * static_cast<float>(k) / 8.0f));
        set->addStrand(id++, shaft, {}, StrandRoot{});
        ids.push_back(f.featherId);
        shafts.push_back(1.0f);
        for (int b = 0; b < f.barbs; ++b) {
            // Barbs start from 0.3 of the length onward. With 4 barbs and length 1 they start at
            // 0.3, 0.45, 0.6 and 0.75, even ones leaning 0.2 to +across and odd ones to -across.
            const float x = f.length * (0.3f + 0.6f * static_cast<float>(b) / f.barbs);
            const float sideways = (b % 2 == 0 ? 1.0f : -1.0f) * 0.2f * f.length;
            const Vec3f start = f.root + along * x;
            set->addStrand(id++,
                           {start, start + along * (0.1f * f.length) + across * (sideways * 0.5f),
                            start + along * (0.2f * f.length) + across * sideways},
                           {}, StrandRoot{});
            ids.push_back(f.featherId);
            shafts.push_back(0.0f);
        }
    }
    // Assigned once all strands exist, with one value per strand; a strand added without both
    // push_backs would shift the later values.
    set->addStrandChannel("featherId", -1.0f) = ids;
    set->addStrandChannel("isShaft", 0.0f) = shafts;
    return set;
}

PlumeFeather recordAlongX(float length) {
    PlumeFeather f;
    f.strands = {0};
    f.normal = {0.0f, 1.0f, 0.0f};
    f.along = {1.0f, 0.0f, 0.0f};
    f.side = {0.0f, 0.0f, 1.0f};
    f.length = length;
    f.reach = length;
    return f;
}

FeatherHeightGrid slabGrid(float top, float bottom, Vec3f boxMin, Vec3f boxMax) {
    FeatherHeightGrid grid;
    grid.origin = {-16.0f, 0.0f, -1.0f};
    grid.axisU = {1.0f, 0.0f, 0.0f};
    grid.axisV = {0.0f, 0.0f, 1.0f};
    grid.axisN = {0.0f, 1.0f, 0.0f};
    grid.columns = 32;
    grid.rows = 2;
    // 64 is columns times rows, 32 * 2, and must change with them.
    grid.top.assign(64, top);
    grid.bottom.assign(64, bottom);
    grid.boxMin = boxMin;
    grid.boxMax = boxMax;
    return grid;
}

} // namespace velloran::plumetest
