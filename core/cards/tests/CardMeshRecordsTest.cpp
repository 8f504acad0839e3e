/*
 * Checks how a list of card meshes is merged into one, and how textures are counted and node names
 * looked up. The meshes come from meshOf, which sets little more than texture owners, and results
 * are read back through ownersOf and nodeIndicesOf so that each case fits in a table row. Empty
 * list entries appear throughout, since they add no cards but still count as positions.
 */
#include "cards/CardMeshRecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

using MeshList = std::vector<std::shared_ptr<const CardMesh>>;

// A mesh of cards with these texture owners, all from node `name` (no node names when empty).
std::shared_ptr<const CardMesh> meshOf(std::vector<int32_t> owners, const std::string& name,
                                       float spacing = 0.004f, int32_t atlasSize = 0) {
    // The cards keep their default nodeIndex, which the cases below expect to resolve to `name`.
    auto mesh = std::make_shared<CardMesh>();
    if (!name.empty())
        mesh->nodeNames = {name};
    for (int32_t owner : owners) {
        CardMesh::Card card;
        card.textureOwner = owner;
        mesh->cards.push_back(card);
    }
    mesh->spacing = spacing;
    mesh->atlasSize = atlasSize;
    return mesh;
}

std::vector<int32_t> ownersOf(const CardMesh& mesh) {
    std::vector<int32_t> owners;
    for (const CardMesh::Card& c : mesh.cards)
        owners.push_back(c.textureOwner);
    return owners;
}

std::vector<int32_t> nodeIndicesOf(const CardMesh& mesh) {
    std::vector<int32_t> indices;
    for (const CardMesh::Card& c : mesh.cards)
        indices.push_back(c.nodeIndex);
    return indices;
}

TEST(MergeCardMeshes, GathersCardsOwnersAndNodeNames) {
    struct Case {
        const char* name;
        MeshList meshes;
        std::vector<int32_t> owners;
        std::vector<std::string> nodeNames;
        std::vector<int32_t> nodeIndices;
    };
    // In the first case the owner 0 of the second mesh becomes 0 + 3 = 3, while -1 stays -1
    // because it is not an index. In the third case the null entry holds position 1, which makes
    // the nameless mesh "#2". A node name whose mesh has no cards, such as "unused", is left out.
    const Case cases[] = {
        {"owners shift by the cards before",
         {meshOf({-1, -1, -1}, "a"), meshOf({-1, 0}, "b")},
         {-1, -1, -1, -1, 3},
         {"a", "b"},
         {0, 0, 0, 1, 1}},
        {"one entry per node name",
         {meshOf({-1}, "hair"), meshOf({-1, -1}, "hair")},
         {-1, -1, -1},
         {"hair"},
         {0, 0, 0}},
        {"a nameless mesh is named by its list position, empty entries counted",
         {meshOf({-1}, "a"), nullptr, meshOf({-1}, "")},
         {-1, -1},
         {"a", "#2"},
         {0, 1}},
        {"names in the order of their first card",
         {meshOf({}, "unused"), meshOf({-1}, "b"), meshOf({-1}, "a")},
         {-1, -1},
         {"b", "a"},
         {0, 1}},
        {"only empty entries", {nullptr, nullptr}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CardMesh merged = mergeCardMeshes(c.meshes);
        EXPECT_EQ(ownersOf(merged), c.owners);
        EXPECT_EQ(merged.nodeNames, c.nodeNames);
        EXPECT_EQ(nodeIndicesOf(merged), c.nodeIndices);
        EXPECT_TRUE(merged.positions.empty());
        EXPECT_TRUE(merged.quads.empty());
    }
}

TEST(MergeCardMeshes, KeepsTheSmallestSpacingAndLargestAtlas) {
    struct Case {
        const char* name;
        MeshList meshes;
        float spacing;
        int32_t atlasSize;
    };
    // The spacings 0.01 and 0.008 lie above the 0.004 expected for an empty list, so they show
    // that this default does not take part in the minimum. Meshes without cards still contribute,
    // both their spacing and their atlas size.
    const Case cases[] = {
        {"smallest spacing",
         {meshOf({-1}, "a", 0.01f), meshOf({-1}, "a", 0.002f), meshOf({-1}, "a", 0.004f)},
         0.002f,
         0},
        {"a single mesh's own spacing", {meshOf({-1}, "a", 0.01f)}, 0.01f, 0},
        {"largest atlas",
         {meshOf({-1}, "a", 0.004f, 1024), meshOf({}, "b", 0.004f, 4096)},
         0.004f,
         4096},
        {"meshes without cards count", {meshOf({}, "a", 0.008f)}, 0.008f, 0},
        {"only empty entries", {nullptr}, 0.004f, 0},
        {"no entries", {}, 0.004f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CardMesh merged = mergeCardMeshes(c.meshes);
        // Exact comparison works because the result is one of the input values, not a computed
        // one.
        EXPECT_EQ(merged.spacing, c.spacing);
        EXPECT_EQ(merged.atlasSize, c.atlasSize);
    }
}

TEST(MergeCardMeshes, NamesACardWithAnUnknownNodeByItsListPosition) {
    // meshOf returns a mesh that cannot be changed, so the test edits a copy.
    auto mesh = std::make_shared<CardMesh>(*meshOf({-1, -1}, "a"));
    // The mesh has a single name, so index 5 refers to none. The null entry puts the mesh at
    // position 1, hence "#1" for this card, while the first card keeps "a".
    mesh->cards[1].nodeIndex = 5;
    const CardMesh merged = mergeCardMeshes({nullptr, mesh});
    EXPECT_EQ(merged.nodeNames, (std::vector<std::string>{"a", "#1"}));
    EXPECT_EQ(nodeIndicesOf(merged), (std::vector<int32_t>{0, 1}));
}

TEST(CardMeshRecords, TextureCountAndNodeName) {
    // A card with owner -1 has a texture of its own and the others borrow one, so the count is the
    // number of -1 entries: one here, two in the next line.
    EXPECT_EQ(textureCount(*meshOf({-1, 0, 0, 0}, "a")), 1u);
    EXPECT_EQ(textureCount(*meshOf({-1, -1, 1}, "a")), 2u);
    EXPECT_EQ(textureCount(CardMesh{}), 0u);

    const auto mesh = meshOf({-1}, "hair");
    CardMesh::Card card;
    // Covers the one valid index, the first one past the end and a negative one; the last two must
    // give an empty name.
    for (int32_t index : {0, 1, -1}) {
        card.nodeIndex = index;
        EXPECT_EQ(nodeName(*mesh, card), index == 0 ? "hair" : "") << index;
    }
}

} // namespace
} // namespace velloran
