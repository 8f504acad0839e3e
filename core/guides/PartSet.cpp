/*
 * Looks up, hashes and moves part lines stored as scalp locations. Moving to another scalp may
 * lose points and whole parts, whereas the two subdivision mappings replace locations one for one
 * and keep names, counts and order. Each move returns a new set and leaves its source as it was.
 */
#include "guides/PartSet.h"

#include "mesh/BoundsFit.h"
#include "mesh/ScalpMesh.h"
#include "mesh/ScalpTransfer.h"
#include "mesh/SubdivisionPlan.h"
#include "strands/hash.h"

#include <stdexcept>

namespace velloran {

namespace {

template <class Map>
PartSet mapLocations(const PartSet& parts, const Map& map) {
    PartSet result = parts;
    for (PartSet::Part& part : result.parts)
        for (StrandRoot& point : part.points)
            point = map(point);
    return result;
}

} // namespace

const PartSet::Part* PartSet::find(const std::string& name) const {
    // With repeated names the first part wins. The pointer refers into parts, so changing that
    // vector can invalidate it.
    for (const Part& part : parts)
        if (part.name == name)
            return &part;
    return nullptr;
}

PartSet PartSet::transfer(const ScalpTransfer& transfer) const {
    if (transfer.newScalp().triangles().empty())
        throw std::invalid_argument("transfer: the new scalp has no faces");
    PartSet result;
    for (const Part& part : parts) {
        Part moved{part.name, {}};
        for (const StrandRoot& point : part.points) {
            const StrandRoot location = transfer.map(point).surface.location;
            // A negative face marks a point without a place on the new scalp.
            if (location.face >= 0)
                moved.points.push_back(location);
        }
        // A line needs two points, so a part of three that keeps just one is dropped, and later
        // parts move up an index.
        if (moved.points.size() >= 2)
            result.parts.push_back(std::move(moved));
    }
    return result;
}

PartSet PartSet::transfer(const ScalpMesh& oldScalp, const ScalpMesh& newScalp,
                          const BoundsFit& fit) const {
    return transfer(ScalpTransfer(oldScalp, newScalp, fit));
}

uint64_t partSetHash(const PartSet& parts) {
    uint64_t h = hashMix(parts.parts.size());
    for (const PartSet::Part& part : parts.parts) {
        h = hashRawBytes(h, part.name.data(), part.name.size());
        for (const StrandRoot& point : part.points) {
            // Widened before the unsigned cast, so a face of -1 becomes the largest 64-bit value.
            h = hashCombine(h, static_cast<uint64_t>(int64_t{point.face}));
            h = hashCombine(hashCombine(h, point.u), point.v);
        }
    }
    return h;
}

PartSet remapPartSet(const PartSet& parts, const SubdivisionPlan& plan) {
    return mapLocations(parts, [&](const StrandRoot& r) { return plan.refinedLocation(r); });
}

PartSet cagePartSet(const PartSet& parts, const SubdivisionPlan& plan) {
    return mapLocations(parts, [&](const StrandRoot& r) { return plan.baseLocation(r); });
}

} // namespace velloran
