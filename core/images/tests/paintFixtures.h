#pragma once

#include "mesh/ScalpMesh.h"

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace velloran::testkit {

// A flat nx x ny grid over the unit square at z = 0, two triangles per cell, UVs equal to x and
// y; `uvOf` replaces the UV of each corner's point when given.
std::shared_ptr<ScalpMesh> gridScalp(int nx, int ny,
                                     const std::function<ScalpMesh::Uv(const Vec3f&)>& uvOf = {});

// Two grids side by side (x in [0, 0.5] and [0.5, 1]) with separate points along their shared
// edge and swapped UVs: the left half at u in [0.5, 1], the right at [0, 0.5]. The halves meet
// on the surface at x = 0.5 but in the image at u = 0.5, along their other borders.
std::shared_ptr<ScalpMesh> twoIslandScalp(int cellsPerHalf);

// A strip folded back on itself: a lower sheet at z = 0 from x = 0 to 1, a wall at x = 1 up to
// z = `gap` and an upper sheet back from x = 1 to 0 at z = `gap`; UVs unfold it along u.
std::shared_ptr<ScalpMesh> foldedStrip(float gap);

// One quad per UV span [u0, u1] x [0, 1], each with its own points along x.
ScalpMesh uvSpanQuads(const std::vector<std::array<float, 2>>& spans);

// The message of the exception the call throws, or "nothing thrown".
template <class Exception = std::invalid_argument, class Call>
std::string thrownMessage(const Call& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.what();
    }
    return "nothing thrown";
}

} // namespace velloran::testkit
