#pragma once

#include "mesh/MarkerPair.h"
#include "reference/MarkerPoint.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace velloran {

// Two lists of points paired by index and by nothing else: old and new scalp for transfer
// markers, photo and mesh for landmarks. The sides may differ in length; points past the shorter
// side's end are unmatched. A side argument of 0 means side 0, any other value side 1.
struct MarkerPairs {
    std::array<std::vector<MarkerPoint>, 2> sides;

    // Appends the point with twin 0; returns its index.
    std::size_t add(int side, MarkerPoint point);
    // Appends first, then second, both with `twin`; returns the index of first.
    std::size_t addTwins(int side, MarkerPoint first, MarkerPoint second, int32_t twin);
    // Throws std::out_of_range "no marker point <index + 1> on that side" past the side's end.
    const MarkerPoint& at(int side, std::size_t index) const;
    // Stores the point's location and position, keeping the stored twin; checks as `at` does.
    void set(int side, std::size_t index, const MarkerPoint& point);
    // Removes the point, its twin, and their partners at the same indices on the other side;
    // returns the removed indices in ascending order. Checks the index as `at` does.
    std::vector<std::size_t> removeWithTwins(int side, std::size_t index);

    std::size_t pairCount() const;
    std::size_t unmatchedCount() const;
    bool isEmpty() const;
    // One pair per matched index, without twins.
    std::vector<MarkerPair> pairs() const;
    // "3 pairs, 2 unmatched", "1 pair", or `emptyText` when there is nothing.
    std::string summary(const std::string& emptyText) const;
    std::string summaryOrNone() const;

    friend bool operator==(const MarkerPairs&, const MarkerPairs&) = default;
};

} // namespace velloran
