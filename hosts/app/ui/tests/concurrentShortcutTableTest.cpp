/*
 * Sends eight threads into shortcutTable() together and checks that they all get the address of
 * one complete table.
 */
#include "app/ui/ShortcutTable.h"

#include <gtest/gtest.h>

#include <array>
#include <latch>
#include <thread>
#include <vector>

namespace velloran::app {
namespace {

// Run alone (as ctest runs each test), the threads make the table's first call together.
TEST(ConcurrentShortcutTable, FirstCallersAtOnceGetOneTable) {
    constexpr int threadCount = 8;
    // Each thread writes only its own slot, so the arrays need no lock; they are read after the
    // join.
    std::array<const std::vector<ShortcutRow>*, threadCount> tables{};
    std::array<std::size_t, threadCount> appRows{};
    // Holds every thread until the eighth arrives. Without it, an early thread could build the
    // table before the others start.
    std::latch start(threadCount);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < threadCount; ++t)
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                tables[t] = &shortcutTable();
                appRows[t] = shortcutsFor(shortcutHostApp).size();
            });
    }
    for (int t = 0; t < threadCount; ++t) {
        EXPECT_EQ(tables[t], &shortcutTable()) << "thread " << t;
        EXPECT_EQ(tables[t]->size(), 45u) << "thread " << t;
        EXPECT_EQ(appRows[t], 39u) << "thread " << t;
    }
}

} // namespace
} // namespace velloran::app
