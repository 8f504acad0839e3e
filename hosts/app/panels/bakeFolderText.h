#pragma once

#include <QString>

namespace velloran::app {

// How the Cards panel names a bake's folder: relative to the groom file's folder when it lies
// inside it ("hero_cards"), else in full; native separators. `groomPath` may be empty (a groom
// not saved yet), and then the folder is given in full.
QString bakeFolderText(const QString& bakeFolder, const QString& groomPath);

} // namespace velloran::app
