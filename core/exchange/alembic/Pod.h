#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velloran::abc {

// The plain data types of stored values, numbered as they are on disk.
enum class Pod : uint8_t {
    Bool = 0,
    UInt8 = 1,
    Int8 = 2,
    UInt16 = 3,
    Int16 = 4,
    UInt32 = 5,
    Int32 = 6,
    UInt64 = 7,
    Int64 = 8,
    Float16 = 9,
    Float32 = 10,
    Float64 = 11,
    String = 12,
    WString = 13,
};

// The number of the last valid type; larger numbers on disk are refused.
constexpr uint8_t lastPodNumber = 13;

// Bytes of one value (one character or code unit for the two string types).
constexpr std::size_t podSize(Pod pod) {
    constexpr std::size_t sizes[] = {1, 1, 1, 2, 2, 4, 4, 8, 8, 2, 4, 8, 1, 4};
    return sizes[static_cast<uint8_t>(pod)];
}

// The type's name as the "podName" metadata spells it ("float32_t", "string" ...).
constexpr std::string_view podName(Pod pod) {
    constexpr std::string_view names[] = {
        "bool_t",   "uint8_t", "int8_t",    "uint16_t",  "int16_t",   "uint32_t", "int32_t",
        "uint64_t", "int64_t", "float16_t", "float32_t", "float64_t", "string",   "wstring"};
    return names[static_cast<uint8_t>(pod)];
}

constexpr bool isStringPod(Pod pod) { return pod == Pod::String || pod == Pod::WString; }

} // namespace velloran::abc
