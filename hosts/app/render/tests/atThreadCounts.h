#pragma once

#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace velloran::app {

// Runs check() at 1, 2 and 8 threads, each pass traced with its count; the default pool is back
// afterwards, also when a fatal failure ends the test.
template <class Check>
void atThreadCounts(const Check& check) {
    struct DefaultPoolAfter {
        ~DefaultPoolAfter() { setThreadCount(0); }
    } restore;
    for (const std::size_t threads : {1, 2, 8}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        setThreadCount(threads);
        check();
    }
}

} // namespace velloran::app
