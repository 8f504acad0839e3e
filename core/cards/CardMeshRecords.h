#pragma once

#include "strands/CardMesh.h"

#include <memory>
#include <string>
#include <vector>

namespace velloran {

// The card's entry of the mesh's node names; the empty string when its nodeIndex is out of range.
const std::string& nodeName(const CardMesh& mesh, const CardMesh::Card& card);

// The number of cards with a cell of their own (textureOwner below 0): the atlas's cell count.
std::size_t textureCount(const CardMesh& mesh);

// One mesh holding the cards of every mesh in the list, in order, with texture owners shifted
// to the merged indices and node names gathered by exact name ("#<list index>" for a card
// without one). The smallest spacing and the largest atlasSize of the meshes taken; empty
// entries are skipped. The buffers are left empty.
CardMesh mergeCardMeshes(const std::vector<std::shared_ptr<const CardMesh>>& meshes);

} // namespace velloran
