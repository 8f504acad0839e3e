#pragma once

#include <QString>

namespace velloran::app {

// The name the image dialog suggests: the groom file's complete base name ("groom" for a groom
// never saved) with ".png".
QString imageSaveName(const QString& groomPath);

} // namespace velloran::app
