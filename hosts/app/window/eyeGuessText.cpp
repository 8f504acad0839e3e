/*
 * Places the eye by fixed fractions of the bounds. With x, y and z each from -1 to 1 the text is
 * "0.34, -0.1, 0.84, 0, 0, 1, 0.12": right of the middle, slightly below it and just behind the
 * front.
 */
#include "app/window/eyeGuessText.h"

namespace velloran::app {

QString eyeGuessText(const SceneBounds& bounds) {
    if (!bounds.valid)
        return QStringLiteral("0, 0, 1, 0, 0, 1, 0.12");
    const float width = bounds.max.x - bounds.min.x;
    const float height = bounds.max.y - bounds.min.y;
    const float depth = bounds.max.z - bounds.min.z;
    const float centreX = 0.5f * (bounds.min.x + bounds.max.x);
    const float centreY = 0.5f * (bounds.min.y + bounds.max.y);
    auto number = [](float value) { return QString::number(double(value), 'g', 4); };
    return QStringLiteral("%1, %2, %3, 0, 0, 1, %4")
        .arg(number(centreX + 0.17f * width), number(centreY - 0.05f * height),
             number(bounds.max.z - 0.08f * depth), number(0.06f * width));
}

} // namespace velloran::app
