#pragma once

#include "exchange/alembic/M44d.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran::abc {

// The operations of a transform stack, numbered as stored.
enum class XformOpType : uint8_t {
    Scale = 0,
    Translate = 1,
    Rotate = 2,
    Matrix = 3,
    RotateX = 4,
    RotateY = 5,
    RotateZ = 6,
};

// Values an operation takes: 3 for scale and translate, axis and degrees for a rotation, 16 for
// a matrix, one angle in degrees for the rotations about X, Y and Z.
std::size_t channelCount(XformOpType type);

// One operation with its channel values (only the first channelCount are used).
struct XformOp {
    XformOpType type = XformOpType::Translate;
    uint8_t hint = 0;
    std::array<double, 16> channels{};

    // The operation's own matrix; rotations turn counter-clockwise about their axis.
    M44d matrix() const;
};

// One sample of a transform: its operation stack and whether the parent's transform applies.
struct XformSample {
    std::vector<XformOp> ops;
    bool inherits = true;

    // The stack composed so that the last operation applies to a point first; no operations
    // give the identity.
    M44d matrix() const;
};

} // namespace velloran::abc
