/*
 * Hands out field serials from 1 up and maps each to one of four per-thread slots; serials 1 and 5
 * share slot 1.
 */
#include "fields/detail/keptRootValue.h"

#include <atomic>

namespace velloran::detail {

namespace {

std::atomic<std::uint64_t> lastSerial{0};

constexpr std::uint64_t slotCount = 4;

thread_local KeptRootValue slots[slotCount];

} // namespace

std::uint64_t newRootValueSerial() { return lastSerial.fetch_add(1) + 1; }

KeptRootValue& rootValueSlot(std::uint64_t serial) { return slots[serial % slotCount]; }

} // namespace velloran::detail
