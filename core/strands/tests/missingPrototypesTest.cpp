/*
 * Checks that names in a text are reported when neither the builtins nor the optional resolver
 * know them, with case telling names apart.
 */
#include "strands/missingPrototypes.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(missingPrototypes, ListsUnknownNamesOnceInOrderAfterBuiltinsAndTheResolver) {
    EXPECT_EQ(missingPrototypes("a b a", {}), (std::vector<std::string>{"a", "b"}));
    const InstancePrototype known; // not valid: known all the same
    int calls = 0;
    const PrototypeResolver knowsA = [&](const std::string& name) -> const InstancePrototype* {
        ++calls;
        return name == "a" ? &known : nullptr;
    };
    EXPECT_EQ(missingPrototypes("a b a", knowsA), std::vector<std::string>{"b"});
    // Repeats are looked up again: a, b, a makes three calls.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(missingPrototypes("velloran:scale, velloran:Scale", {}),
              std::vector<std::string>{"velloran:Scale"});
    EXPECT_EQ(missingPrototypes("", {}), std::vector<std::string>{});
    // Blanks alone are not dropped but come back as one name.
    EXPECT_EQ(missingPrototypes("   ", {}), std::vector<std::string>{"   "});
}

} // namespace
} // namespace velloran
