/*
 * Folds a parameter value into a running 64-bit hash: the variant's index goes in first, then the
 * held content. Ramps and map references go to their own helpers, which take the running hash and
 * return the updated one. The order of these calls is part of the result, so reordering or adding
 * one changes the hash of unchanged values.
 */
#include "graph/ParamValue.h"

#include "strands/hash.h"

namespace velloran {

namespace {

// Widens through int64_t so that a negative number is sign-extended: -1 enters as 64 one bits
// whatever the width of int.
uint64_t hashSigned(uint64_t h, int value) {
    return hashCombine(h, static_cast<uint64_t>(static_cast<int64_t>(value)));
}

uint64_t hashMapRef(uint64_t h, const MapRef& map) {
    h = hashSigned(h, static_cast<int>(map.kind));
    h = hashString(h, map.source);
    h = hashSigned(h, map.component);
    h = hashRawBytes(h, &map.min, sizeof map.min);
    h = hashRawBytes(h, &map.max, sizeof map.max);
    // The count goes in ahead of the entries, which are then folded in list order, so the same
    // pairs in another order are folded differently.
    h = hashCombine(h, static_cast<uint64_t>(map.entries.size()));
    for (const auto& [name, number] : map.entries) {
        h = hashString(h, name);
        h = hashRawBytes(h, &number, sizeof number);
    }
    return h;
}

uint64_t hashRamp(uint64_t h, const Ramp& ramp) {
    // Packs two facts into one number: 3 keys give 6 when the ramp is not linear and 7 when it is.
    h = hashCombine(h, static_cast<uint64_t>(2 * ramp.keys.size() + (ramp.linear ? 1 : 0)));
    for (const auto& key : ramp.keys) {
        h = hashRawBytes(h, &key.position, sizeof key.position);
        h = hashRawBytes(h, &key.value, sizeof key.value);
    }
    return h;
}

} // namespace

uint64_t hashParamValue(uint64_t h, const ParamValue& value) {
    // Keeps equal-looking values of different kinds apart: false enters as index 0 and the integer
    // 0 as index 1.
    h = hashCombine(h, static_cast<uint64_t>(value.index()));
    return std::visit(
        [h](const auto& held) -> uint64_t {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, bool>) {
                const uint8_t byte = held ? 1 : 0;
                return hashCombine(h, static_cast<uint64_t>(byte));
            } else if constexpr (std::is_same_v<T, long long> || std::is_same_v<T, double>) {
                return hashRawBytes(h, &held, sizeof held);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return hashString(h, held);
            } else if constexpr (std::is_same_v<T, Vec3f>) {
                return hashRawBytes(h, &held, sizeof held);
            } else if constexpr (std::is_same_v<T, Ramp>) {
                return hashRamp(h, held);
            } else {
                return hashMapRef(h, held);
            }
        },
        value);
}

} // namespace velloran
