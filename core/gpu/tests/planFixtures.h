#pragma once

#include "gpu/LookKind.h"
#include "gpu/LookPlan.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
class StrandSet;
}

namespace velloran::gpu::test {

// Strands of these point counts going up +z from roots along x (ids 1, 2, ...): point j of
// strand i at (i, 0, j / 2).
std::shared_ptr<const StrandSet> strandsOf(const std::vector<uint64_t>& pointCounts);

// `count` strands of `points` points each.
std::shared_ptr<const StrandSet> uniformStrands(uint64_t count, uint64_t points);

// strandsOf with the listed strands hidden ("_preview" 2).
std::shared_ptr<const StrandSet> withHidden(const std::vector<uint64_t>& pointCounts,
                                            const std::vector<uint64_t>& hidden);

// A node of the kind reading `input` (-1: the uploaded strands), lowered from graph node
// `graphNode`.
LookNode nodeOf(LookKind kind, int64_t input = -1, uint32_t graphNode = 0);

// The nodes with one empty inputs record each.
LookPlan planOf(std::vector<LookNode> nodes);

// Each node reads the one before it and comes from a graph node of its own (ids 1, 2, ...).
LookPlan chainOf(std::initializer_list<LookKind> kinds);

// Mapped values of every node constant, with that stamp.
MappedValues constantFields(std::size_t nodes, uint64_t stamp);

// One mapped slot in mode 1 (per strand) or 2 (per point) holding the values.
MappedParam mappedValues(uint32_t mode, std::vector<float> values);

// The text of the std::runtime_error the action throws; "nothing thrown" otherwise.
std::string thrownBy(const std::function<void()>& action);

// The kernel mask of kernel k alone.
constexpr uint64_t kernelBit(int k) { return uint64_t{1} << k; }

template <class T>
std::shared_ptr<const T> shared(T value) {
    return std::make_shared<const T>(std::move(value));
}

} // namespace velloran::gpu::test
