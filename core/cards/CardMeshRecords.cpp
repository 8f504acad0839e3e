/*
 * Looks up node names, counts atlas cells and joins card meshes into one. The merge copies each
 * card, then rewrites the two indices that held only within its source mesh: texture owner and
 * node.
 */
#include "cards/CardMeshRecords.h"

#include <algorithm>

namespace velloran {

namespace {

// Appends a name not yet listed, so cards of different meshes with equal names share one index.
int32_t nodeIndexOf(std::vector<std::string>& names, const std::string& name) {
    const auto found = std::find(names.begin(), names.end(), name);
    if (found != names.end())
        return static_cast<int32_t>(found - names.begin());
    names.push_back(name);
    return static_cast<int32_t>(names.size() - 1);
}

} // namespace

const std::string& nodeName(const CardMesh& mesh, const CardMesh::Card& card) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    if (card.nodeIndex < 0 || static_cast<std::size_t>(card.nodeIndex) >= mesh.nodeNames.size())
        return none;
    return mesh.nodeNames[static_cast<std::size_t>(card.nodeIndex)];
}

std::size_t textureCount(const CardMesh& mesh) {
    return static_cast<std::size_t>(
        std::count_if(mesh.cards.begin(), mesh.cards.end(),
                      [](const CardMesh::Card& c) { return c.textureOwner < 0; }));
}

CardMesh mergeCardMeshes(const std::vector<std::shared_ptr<const CardMesh>>& meshes) {
    CardMesh merged;
    // Lets the first mesh taken set the spacing outright, so the default of an empty CardMesh
    // never competes for the minimum.
    bool taken = false;
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        if (!meshes[i])
            continue;
        const CardMesh& mesh = *meshes[i];
        const auto base = static_cast<int32_t>(merged.cards.size());
        for (const CardMesh::Card& source : mesh.cards) {
            CardMesh::Card card = source;
            // With 5 cards already merged, owner 2 becomes 7; a negative owner marks a cell of the
            // card's own and stays.
            if (card.textureOwner >= 0)
                card.textureOwner += base;
            // Looked up through the source mesh, as the index means nothing in the merged names.
            const std::string& name = nodeName(mesh, source);
            card.nodeIndex =
                nodeIndexOf(merged.nodeNames, name.empty() ? "#" + std::to_string(i) : name);
            merged.cards.push_back(std::move(card));
        }
        if (!taken || merged.spacing > mesh.spacing)
            merged.spacing = mesh.spacing;
        merged.atlasSize = std::max(merged.atlasSize, mesh.atlasSize);
        taken = true;
    }
    return merged;
}

} // namespace velloran
