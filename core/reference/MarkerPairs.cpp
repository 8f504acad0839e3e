/*
 * Edits and reads two point lists that are matched by index alone. Because of that, a removal
 * takes the same indices out of both lists, while an addition touches one side and may leave
 * points unmatched. The twin id is a second link, between two points of the same side, and removal
 * follows it too.
 */
#include "reference/MarkerPairs.h"

#include <algorithm>
#include <stdexcept>

namespace velloran {
namespace {

std::size_t sideIndex(int side) { return side == 0 ? 0 : 1; }

MarkerSide markerSide(const MarkerPoint& point) { return {point.location, point.position}; }

} // namespace

std::size_t MarkerPairs::add(int side, MarkerPoint point) {
    std::vector<MarkerPoint>& points = sides[sideIndex(side)];
    // The caller's copy may still carry an id; keeping it would tie this point to others when they
    // are removed.
    point.twin = 0;
    points.push_back(point);
    return points.size() - 1;
}

std::size_t MarkerPairs::addTwins(int side, MarkerPoint first, MarkerPoint second, int32_t twin) {
    std::vector<MarkerPoint>& points = sides[sideIndex(side)];
    first.twin = twin;
    second.twin = twin;
    points.push_back(first);
    points.push_back(second);
    return points.size() - 2;
}

const MarkerPoint& MarkerPairs::at(int side, std::size_t index) const {
    const std::vector<MarkerPoint>& points = sides[sideIndex(side)];
    if (index >= points.size())
        throw std::out_of_range("no marker point " + std::to_string(index + 1) + " on that side");
    return points[index];
}

void MarkerPairs::set(int side, std::size_t index, const MarkerPoint& point) {
    // Only the range check is wanted here; the stored point is then fetched again for writing.
    at(side, index);
    MarkerPoint& stored = sides[sideIndex(side)][index];
    stored.location = point.location;
    stored.position = point.position;
}

std::vector<std::size_t> MarkerPairs::removeWithTwins(int side, std::size_t index) {
    // The id is copied out, so it stays valid while the lists shrink.
    const int32_t twin = at(side, index).twin;
    const std::vector<MarkerPoint>& points = sides[sideIndex(side)];
    // Indices are collected in rising order and erased from the highest down, so no erasure shifts
    // one still to come. For twin ids 0, 5, 0, 5 and index 1 this holds 1 and 3; 3 goes first.
    // Another side of only two points loses just index 1. Id 0 is never matched, or removing one
    // lone point would take all of them.
    std::vector<std::size_t> removed;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (i == index || (twin != 0 && points[i].twin == twin))
            removed.push_back(i);
    // The same indices leave both sides, so the remaining points stay paired.
    for (std::vector<MarkerPoint>& list : sides)
        for (auto it = removed.rbegin(); it != removed.rend(); ++it)
            if (*it < list.size())
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(*it));
    return removed;
}

std::size_t MarkerPairs::pairCount() const { return std::min(sides[0].size(), sides[1].size()); }

std::size_t MarkerPairs::unmatchedCount() const {
    // The longer side less the shorter: 5 and 3 points give 2 unmatched.
    return std::max(sides[0].size(), sides[1].size()) - pairCount();
}

bool MarkerPairs::isEmpty() const { return sides[0].empty() && sides[1].empty(); }

std::vector<MarkerPair> MarkerPairs::pairs() const {
    std::vector<MarkerPair> result;
    result.reserve(pairCount());
    for (std::size_t i = 0; i < pairCount(); ++i)
        result.push_back({markerSide(sides[0][i]), markerSide(sides[1][i])});
    return result;
}

std::string MarkerPairs::summary(const std::string& emptyText) const {
    const std::size_t pairs = pairCount();
    const std::size_t unmatched = unmatchedCount();
    // Both counts must be zero: two points on one side alone give "0 pairs, 2 unmatched".
    if (pairs == 0 && unmatched == 0)
        return emptyText;
    std::string text = std::to_string(pairs) + (pairs == 1 ? " pair" : " pairs");
    if (unmatched > 0)
        text += ", " + std::to_string(unmatched) + " unmatched";
    return text;
}

std::string MarkerPairs::summaryOrNone() const { return summary("No markers"); }

} // namespace velloran
