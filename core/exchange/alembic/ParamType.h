#pragma once

#include "exchange/alembic/Pod.h"

#include <cstdint>
#include <string_view>

namespace velloran::abc {

// The typed geometry parameters the system writes and reads. V3f, N3f and C3f hold Vec3f
// values and differ only in their interpretation; V2f holds abc::V2f.
enum class ParamType { UInt64, Int32, UInt32, Float, V2f, V3f, N3f, C3f, String };

// What a parameter type is on disk: its value type, values per element and interpretation.
struct ParamTypeInfo {
    Pod pod;
    uint8_t extent;
    std::string_view interpretation;
};

constexpr ParamTypeInfo paramTypeInfo(ParamType type) {
    switch (type) {
    case ParamType::UInt64:
        return {Pod::UInt64, 1, ""};
    case ParamType::Int32:
        return {Pod::Int32, 1, ""};
    case ParamType::UInt32:
        return {Pod::UInt32, 1, ""};
    case ParamType::Float:
        return {Pod::Float32, 1, ""};
    case ParamType::V2f:
        return {Pod::Float32, 2, "vector"};
    case ParamType::V3f:
        return {Pod::Float32, 3, "vector"};
    case ParamType::N3f:
        return {Pod::Float32, 3, "normal"};
    case ParamType::C3f:
        return {Pod::Float32, 3, "rgb"};
    case ParamType::String:
        return {Pod::String, 1, ""};
    }
    return {Pod::UInt8, 1, ""};
}

} // namespace velloran::abc
