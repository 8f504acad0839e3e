#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace velloran::app {

// The local path of the first URL naming a groom, OBJ or Alembic file (by its suffix after the
// last dot, in any case); empty when none does. Remote URLs never count.
QString firstOpenableFile(const QList<QUrl>& urls);

} // namespace velloran::app
