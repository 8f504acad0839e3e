/*
 * Checks that built-in prototypes are found by their full, case-sensitive name and that the plate
 * shapes differ.
 */
#include "strands/builtinPrototypes.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(builtinPrototypes, LookupNeedsTheWholeExactName) {
    EXPECT_EQ(builtinPrototypes().size(), 3u);
    // Compares addresses, so the lookup must return the table's own entry and not a copy.
    for (const char* name : builtinPrototypeNames())
        EXPECT_EQ(builtinPrototype(name), &builtinPrototypes().at(name)) << name;
    // Tries a bare prefix, a missing prefix, wrong case, a near miss and an empty name; each must
    // give null.
    for (const char* name : {"velloran:", "scaleRound", "Velloran:scaleRound", "velloran:scalex",
                             "velloran:scaleround", ""})
        EXPECT_EQ(builtinPrototype(name), nullptr) << name;
}

TEST(builtinPrototypes, RoundAndShieldPlatesDifferFromTheDefault) {
    const InstancePrototype* scale = builtinPrototype("velloran:scale");
    const InstancePrototype* round = builtinPrototype("velloran:scaleRound");
    const InstancePrototype* shield = builtinPrototype("velloran:scaleShield");
    EXPECT_NE(scale->positions, round->positions);
    EXPECT_NE(round->positions, shield->positions);
    EXPECT_NE(scale->hash, shield->hash);
}

} // namespace
} // namespace velloran
