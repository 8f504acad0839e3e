/*
 * Splits a stroke's text at white space, strips the flag tokens from the front and turns each
 * token left into a view pixel. The first unusable token ends the reading with a message.
 */
#include "app/main/readStroke.h"

#include "app/main/RunWindow.h"

namespace velloran::app {

std::variant<ScriptedStroke, QString> readStroke(const QString& text, RunWindow& window,
                                                 QSize viewSize) {
    QStringList tokens = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ScriptedStroke stroke;
    bool world = false;
    while (!tokens.isEmpty()) {
        const QString& first = tokens.front();
        if (first == u"ctrl:")
            stroke.ctrl = true;
        else if (first == u"shift:")
            stroke.shift = true;
        else if (first == u"world:")
            world = true;
        else
            break;
        // `first` refers to the element removed here, so it must not be used after this.
        tokens.removeFirst();
    }
    for (const QString& token : tokens) {
        const QStringList parts = token.split(QLatin1Char(','), Qt::KeepEmptyParts);
        // After "world:", a two-part token is still taken as a pixel, so both forms may be mixed
        // in one stroke.
        if (world && parts.size() == 3) {
            const Vec3f point{parts[0].toFloat(), parts[1].toFloat(), parts[2].toFloat()};
            QPointF pixel;
            if (!window.projectToScreen(point, viewSize, pixel))
                return QStringLiteral("--stroke-world: %1 is behind the camera").arg(token);
            stroke.points.append(pixel);
        } else if (parts.size() == 2) {
            stroke.points.append(QPointF(parts[0].toDouble(), parts[1].toDouble()));
        } else {
            return QStringLiteral("--stroke takes \"x,y x,y ...\", got %1").arg(token);
        }
    }
    // A text without point tokens gives a stroke with no points, not a message.
    return stroke;
}

} // namespace velloran::app
