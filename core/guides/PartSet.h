#pragma once

#include "strands/StrandRoot.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;
class ScalpTransfer;
class SubdivisionPlan;
struct BoundsFit;

// The partings drawn on the scalp: named polylines of surface locations, in drawing order. A
// plain value; an edit makes a new set. Sets read from text may hold short parts and locations
// off the scalp: consumers skip them.
struct PartSet {
    struct Part {
        std::string name; // not unique in stored data
        std::vector<StrandRoot> points;

        friend bool operator==(const Part&, const Part&) = default;
    };

    std::vector<Part> parts;

    // The first part with exactly this name, or null.
    const Part* find(const std::string& name) const;

    // The parts on the transfer's new scalp: each valid point mapped by the transfer, points
    // that do not map dropped, parts left with fewer than two points dropped. Throws
    // std::invalid_argument "transfer: the new scalp has no faces".
    PartSet transfer(const ScalpTransfer& transfer) const;
    // The same through a transfer by this move and scale.
    PartSet transfer(const ScalpMesh& oldScalp, const ScalpMesh& newScalp,
                     const BoundsFit& fit) const;

    friend bool operator==(const PartSet&, const PartSet&) = default;
};

// Parses the "partData" section; blank text gives an empty set. Throws std::runtime_error
// "invalid part data: ..." on any error, never returning part of a set. A triangle index
// outside 32 bits reads as -1 and a null coordinate as 0.
PartSet readPartSet(const std::string& text);

// The compact section text: {"parts":[{"name":..,"points":[[triangle,u,v],..]},..],"version":1}.
// Throws the JSON library's error for a name that is not valid UTF-8.
std::string writePartSet(const PartSet& parts);

// Content hash of the names and locations (coordinates by their bit patterns).
uint64_t partSetHash(const PartSet& parts);

// Copies with every location carried from the cage onto the plan's refined surface, and back.
PartSet remapPartSet(const PartSet& parts, const SubdivisionPlan& plan);
PartSet cagePartSet(const PartSet& parts, const SubdivisionPlan& plan);

} // namespace velloran
