#pragma once

namespace velloran {
class ScalpMesh;
struct TexelTable;
} // namespace velloran

namespace velloran::detail {

// Marks the covered texels with a missing or foreign neighbour as edge texels (coverage 2) and
// stores their eight neighbours found across the surface. Needs the table's samples and topology.
void findTexelEdges(TexelTable& table, const ScalpMesh& scalp);

} // namespace velloran::detail
