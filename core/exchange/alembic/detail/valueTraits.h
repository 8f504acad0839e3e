#pragma once

#include "exchange/alembic/Pod.h"
#include "exchange/alembic/V2f.h"
#include "exchange/alembic/detail/failRead.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <string>

namespace velloran::abc::detail {

// The stored type of each value type the layer reads and writes: its POD and how many stored
// values make one T.
template <class T>
struct ValueTraits;

template <Pod P, std::size_t N>
struct PodTraits {
    static constexpr Pod pod = P;
    static constexpr std::size_t components = N;
    static constexpr bool accepts(Pod stored) { return stored == P; }
};

template <>
struct ValueTraits<uint8_t> : PodTraits<Pod::UInt8, 1> {
    static constexpr bool accepts(Pod stored) {
        return stored == Pod::UInt8 || stored == Pod::Bool;
    }
};
template <>
struct ValueTraits<int8_t> : PodTraits<Pod::Int8, 1> {};
template <>
struct ValueTraits<int32_t> : PodTraits<Pod::Int32, 1> {};
template <>
struct ValueTraits<uint32_t> : PodTraits<Pod::UInt32, 1> {};
template <>
struct ValueTraits<uint64_t> : PodTraits<Pod::UInt64, 1> {};
template <>
struct ValueTraits<float> : PodTraits<Pod::Float32, 1> {};
template <>
struct ValueTraits<double> : PodTraits<Pod::Float64, 1> {};
template <>
struct ValueTraits<V2f> : PodTraits<Pod::Float32, 2> {};
template <>
struct ValueTraits<Vec3f> : PodTraits<Pod::Float32, 3> {};
template <>
struct ValueTraits<std::string> : PodTraits<Pod::String, 1> {};

// Fails unless values stored as (pod, extent) read as T: the POD matches and the extent is T's
// component count (exactly, or a multiple of it when `exact` is false). `name()` gives the
// property's name for the message, built only on failure.
template <class T, class Name>
void checkValueType(const std::string& path, const Name& name, Pod pod, std::size_t extent,
                    bool exact) {
    using Traits = ValueTraits<T>;
    const bool extentFits = exact ? extent == Traits::components : extent % Traits::components == 0;
    if (!Traits::accepts(pod) || !extentFits)
        failValueType(path, name(), pod, extent, Traits::pod, Traits::components);
}

static_assert(sizeof(V2f) == 8 && sizeof(Vec3f) == 12, "values are copied as stored");

} // namespace velloran::abc::detail
