#pragma once

#include <QString>

namespace velloran::app {

// The extension of a target's output file: the target table's, but "gltf" for the cards while
// the binary .glb is off; empty for the maps. Requires a target index 0 to 5.
QString exportFileExtension(int target, bool binaryGlb);

// folder/base for the maps, else folder/base_key.extension; the folder is left out when it is
// empty or ".". Requires a target index 0 to 5.
QString exportOutputName(const QString& folder, const QString& base, int target, bool binaryGlb);

// The path renamed from target `from` to target `to`: its folder and base name kept, every
// target suffix ("_alembic", ...) cut off the base name once in table order, then the new
// target's suffix and extension. A path named for the maps has no extension, so its whole file
// name is the base name. An empty path stays empty. Requires target indices 0 to 5.
QString rewriteExportPath(const QString& path, int from, int to, bool binaryGlb);

} // namespace velloran::app
