#pragma once

#include <cstdint>

namespace velloran::abc {

// The four bytes of "curveBasisAndType": type, periodicity and basis, as stored.
enum class CurveType : uint8_t { Cubic = 0, Linear = 1, VariableOrder = 2 };
enum class CurvePeriodicity : uint8_t { NonPeriodic = 0, Periodic = 1 };
enum class CurveBasis : uint8_t {
    None = 0,
    Bezier = 1,
    BSpline = 2,
    CatmullRom = 3,
    Hermite = 4,
    Power = 5,
};

} // namespace velloran::abc
