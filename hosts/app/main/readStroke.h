#pragma once

#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>

#include <variant>

namespace velloran::app {

class RunWindow;

// A stroke of the command line in pixels of the view.
struct ScriptedStroke {
    QList<QPointF> points;
    bool ctrl = false;
    bool shift = false;
};

// The stroke of a --stroke or --stroke-world text: leading "ctrl:", "shift:" and "world:"
// tokens set their flags, "x,y" tokens are pixels and, after "world:", "x,y,z" tokens are
// world points projected to the view through the window. Otherwise the message (without its
// "Velloran: " prefix) that ends the run with exit code 2: a malformed token or a world point
// behind the camera.
std::variant<ScriptedStroke, QString> readStroke(const QString& text, RunWindow& window,
                                                 QSize viewSize);

} // namespace velloran::app
