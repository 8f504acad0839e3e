#pragma once

#include "exchange/alembic/MetaData.h"
#include "exchange/alembic/Pod.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace velloran::abc {

enum class PropertyKind { Compound, Scalar, Array };

// What a property header says: name, kind, value type, sample count and which samples changed.
// Samples before firstChanged equal sample 0, and nothing changes after lastChanged.
struct PropertyHeader {
    std::string name;
    PropertyKind kind = PropertyKind::Compound;
    Pod pod = Pod::UInt8;
    uint8_t extent = 1;
    MetaData metadata;
    uint32_t timeSamplingIndex = 0;
    std::size_t sampleCount = 0;
    std::size_t firstChanged = 0;
    std::size_t lastChanged = 0;
    // An array whose every sample held exactly one element (informative only).
    bool scalarLike = false;

    // Every sample equals sample 0.
    bool isConstant() const { return firstChanged == 0; }
};

} // namespace velloran::abc
