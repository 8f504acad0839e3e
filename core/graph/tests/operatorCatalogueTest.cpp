/*
 * Checks the catalogue that maps operator types to their JSON descriptions, how it follows the
 * registry, and the connection rule for port type names. Calls share one catalogue while the
 * registry stays the same; after a type is added, the next call hands out a new one. Addresses are
 * compared for this, as equal contents alone would not prove sharing. A type added to the registry
 * by one test can be seen by tests that run after it.
 */
#include "graph/operatorCatalogue.h"

#include "GraphTestOperators.h"
#include "TestOperator.h"
#include "graph/OperatorRegistry.h"
#include "graph/operatorDescriptions.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace velloran {
namespace {

using nlohmann::json;

TEST(OperatorCatalogue, HoldsEveryDescriptionByType) {
    const OperatorCatalogue& catalogue = operatorCatalogue();
    const json all = json::parse(operatorDescriptionsJson());
    EXPECT_EQ(catalogue.size(), all.size());
    for (const json& description : all)
        EXPECT_EQ(catalogue.at(description.at("type").get<std::string>()), description);
    // Equal addresses show that the lookup returns a reference into the catalogue and makes no
    // copy.
    EXPECT_EQ(&operatorDescription("Clump"), &catalogue.at("Clump"));
    EXPECT_EQ(operatorDescription("Clump").at("version"), 1);
    // Lookup is by exact name, so clump is as unknown as empty text, and the message quotes the
    // name asked for.
    EXPECT_EQ(graphtest::thrownMessage([] { operatorDescription(""); }),
              "unknown operator type ''");
    EXPECT_EQ(graphtest::thrownMessage([] { operatorDescription("clump"); }),
              "unknown operator type 'clump'");
}

TEST(OperatorCatalogue, SeesATypeRegisteredAfterItsFirstUse) {
    // A new name on every run of the test.
    static int runs = 0;
    const std::string type = "CatalogueLate" + std::to_string(++runs);
    const OperatorCatalogue& before = operatorCatalogue();
    ASSERT_EQ(before.count(type), 0u);
    // The factory holds its own copy of the name, since it may be called after this test's local
    // string is gone.
    OperatorRegistry::instance().add(type, OperatorInfo{"look", "", "", "", false}, [type] {
        return std::make_unique<testkit::TestOperator>(type);
    });
    const OperatorCatalogue& after = operatorCatalogue();
    EXPECT_EQ(after.count(type), 1u);
    EXPECT_EQ(operatorDescription(type).at("category"), "look");
    // The catalogue handed out before stays readable.
    EXPECT_EQ(before.count(type), 0u);
    // The old catalogue kept its size, so the two references name different objects. The next
    // check shows that the new one is then reused and not built again.
    EXPECT_EQ(before.size() + 1, after.size());
    EXPECT_EQ(&operatorCatalogue(), &after);
}

TEST(OperatorCatalogue, PortTypeNamesConnectLikeTheirTypes) {
    struct Case {
        const char* output;
        const char* input;
        bool connectable;
    };
    // Guides and Curves connect both ways, while Value feeds Field but not the reverse. Hair
    // connects to Hair but not to Strands, and case counts, so Strands and strands do not match.
    const Case cases[] = {
        {"Strands", "Strands", true}, {"Value", "Field", true},   {"Field", "Value", false},
        {"Guides", "Curves", true},   {"Curves", "Guides", true}, {"Mesh", "Strands", false},
        {"Hair", "Hair", true},       {"Hair", "Strands", false}, {"Strands", "strands", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(typesConnectable(c.output, c.input), c.connectable)
            << c.output << " -> " << c.input;
}

// The first of the threads builds the catalogue when no test before did.
TEST(ConcurrentOperatorCatalogue, ThreadsShareOneCatalogue) {
    // Both vectors get their full size before a thread starts. Each thread then writes just its
    // own slots, and no storage moves while they run.
    std::vector<const OperatorCatalogue*> seen(4);
    std::vector<const json*> clumps(4);
    std::vector<std::thread> threads;
    // The index is copied into the lambda; held by reference it would change while the threads
    // read it.
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            for (int repeat = 0; repeat < 20; ++repeat) {
                seen[i] = &operatorCatalogue();
                clumps[i] = &operatorDescription("Clump");
            }
        });
    // Joining makes the slots ready to read and ends the threads before the vectors they refer to
    // are destroyed.
    for (std::thread& thread : threads)
        thread.join();
    const OperatorCatalogue* expected = &operatorCatalogue();
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], expected);
        EXPECT_EQ(clumps[i], &expected->at("Clump"));
    }
}

} // namespace
} // namespace velloran
