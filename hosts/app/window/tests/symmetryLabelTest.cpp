/*
 * Checks that topology is labelled by its own name and an axis as World plus its letter, x giving
 * World X.
 */
#include "app/window/symmetryLabel.h"

#include "../../ui/tests/qtPrinters.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(SymmetryLabel, TopologyOrTheWorldAxisInUpperCase) {
    EXPECT_EQ(symmetryLabel("topology"), "Topology");
    EXPECT_EQ(symmetryLabel("x"), "World X");
    EXPECT_EQ(symmetryLabel("z"), "World Z");
}

} // namespace
} // namespace velloran::app
