/*
 * Turns user-facing hair settings, optionally overridden per point by maps, into the factors and
 * compliances the solver reads for each point. The inputs of a point are picked, clamped and
 * converted together in one parallel loop, so the points do not depend on one another. Conversions
 * use the length of the substep, except root stiffness, which uses the length of a constraint
 * pass.
 */
#include "simulation/PointParams.h"

#include "simulation/SimMaps.h"
#include "simulation/SimSettings.h"
#include "simulation/StepConstants.h"
#include "simulation/solverFormulas.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velloran {

namespace {

// simMappableParameters order.
enum Mapped { stretch, bend, twist, damping, drag, rootStiffness, mass, strength, mappedCount };

// Each mapped parameter's per-point values, or null where the setting applies to all points.
using MapColumns = std::array<const float*, mappedCount>;

// The returned pointers look into the maps' own arrays, so the maps must stay alive and unresized
// while the columns are read. An array of any other length is ignored as a whole, never read in
// part, and null maps leave all columns null.
MapColumns usableColumns(const SimMaps* maps, std::size_t pointCount) {
    MapColumns columns{};
    if (maps == nullptr)
        return columns;
    for (int i = 0; i < mappedCount; ++i)
        if (maps->values[i].size() == pointCount && pointCount > 0)
            columns[i] = maps->values[i].data();
    return columns;
}

} // namespace

void PointParams::clear() {
    for (std::vector<float>* array :
         {&stretchFactor, &stretchCompliance, &bend, &bendCompliance, &twistCompliance,
          &dampingFactor, &dragFactor, &rootFactor, &activeInverseMass, &inverseMass, &strength})
        array->clear();
    // Reset with the arrays, since the flag describes the strengths they held.
    partialStrength = false;
}

void buildPointParams(const SimSettings& settings, const SimMaps* maps, const StepConstants& step,
                      const std::vector<float>& rootProfile,
                      const std::vector<float>& profileRootFactor, PointParams& params) {
    // The root profile sets the point count. profileRootFactor is read with the same index, so it
    // needs at least as many entries.
    const std::size_t n = rootProfile.size();
    for (std::vector<float>* array :
         {&params.stretchFactor, &params.stretchCompliance, &params.bend, &params.bendCompliance,
          &params.twistCompliance, &params.dampingFactor, &params.dragFactor, &params.rootFactor,
          &params.activeInverseMass, &params.inverseMass, &params.strength})
        array->resize(n);
    const MapColumns columns = usableColumns(maps, n);
    // Listed in the order of Mapped, which also indexes the map columns. Moving an entry in one
    // place alone would feed one parameter's value to another.
    const std::array<float, mappedCount> settingValues{
        settings.stretchStiffness, settings.bend, settings.twist,   settings.damping, settings.drag,
        settings.rootStiffness,    settings.mass, settings.strength};
    const float dt = step.dt;
    const float c = step.complianceScale;
    parallelFor(
        0, n,
        [&](std::size_t p) {
            const auto input = [&](Mapped m) {
                return columns[m] != nullptr ? columns[m][p] : settingValues[m];
            };
            const float s = std::clamp(input(stretch), 0.0f, 1.0f);
            const float b = std::clamp(input(bend), 0.0f, 1.0f);
            const float w = std::clamp(input(twist), 0.0f, 1.0f);
            const float d = std::max(input(damping), 0.0f);
            const float a = std::max(input(drag), 0.0f);
            const float r = std::max(input(rootStiffness), 0.0f);
            // The floor keeps the divisions by mass below finite: a mass of 0 becomes 0.001 and
            // its inverse 1000.
            const float m = std::max(input(mass), 0.001f);
            const float v = std::clamp(input(strength), 0.0f, 1.0f);
            params.stretchFactor[p] = stepFactor(s, dt, kReferenceStep);
            params.stretchCompliance[p] = stretchCompliance(s) * c;
            params.bend[p] = b;
            // Zero stiffness is stored as -1, a value that marks the constraint as off, instead of
            // being converted into a compliance.
            params.bendCompliance[p] = b > 0.0f ? stiffnessCompliance(b) * c : -1.0f;
            params.twistCompliance[p] = w > 0.0f ? stiffnessCompliance(w) * c : -1.0f;
            params.dampingFactor[p] = std::exp(-20.0f * d * dt);
            // Drag is divided by mass, so heavy hair is slowed less: drag 1 and dt 0.01 keep about
            // 0.905 of the speed at mass 1 and 0.951 at mass 2.
            params.dragFactor[p] = std::exp(-10.0f * a * dt / m);
            // The product is clamped because a stiffness above 1 can exceed the range: 2 times a
            // profile of 0.7 gives 1.4 and is taken as 1.
            params.rootFactor[p] = r != 1.0f
                                       ? stepFactor(std::clamp(r * rootProfile[p], 0.0f, 1.0f),
                                                    step.iterationStep, kRootReferenceStep)
                                       : profileRootFactor[p];
            // With mass 2 both inverses are 0.5, but at strength 0 this one becomes 0 while
            // inverseMass keeps 0.5.
            params.activeInverseMass[p] = v > 0.0f ? 1.0f / m : 0.0f;
            params.inverseMass[p] = 1.0f / m;
            params.strength[p] = v;
        },
        4096);
    // Scanned after the loop has finished, so the tasks share no flag. Strengths of exactly 0 or 1
    // do not set it.
    params.partialStrength = std::any_of(params.strength.begin(), params.strength.end(),
                                         [](float v) { return v > 0.0f && v < 1.0f; });
}

} // namespace velloran
