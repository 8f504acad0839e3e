#pragma once

#include "mesh/MeshDistanceField.h"

#include <cstdint>

namespace velloran::detail {

struct RegionSearch;

// Computes sample s of a near block as MeshDistanceField::sample does when it claims the word,
// without counting it: the word, with the sample's triangle stored when a surface was found.
// The closest-point search goes through `search` when given (null: the mesh's own).
uint64_t fieldSampleWord(const MeshDistanceField& field, const MeshDistanceField::Block& block,
                         int s, float maxDistance, int32_t hint, const RegionSearch* search);

} // namespace velloran::detail
