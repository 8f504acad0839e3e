#include "app/window/readEyeText.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace velloran::app {

std::optional<EyePlacement> readEyeText(const QString& text) {
    QString separated = text;
    separated.replace(QLatin1Char(';'), QLatin1Char(','));
    const QStringList parts = separated.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != 7)
        return std::nullopt;
    std::array<float, 7> numbers{};
    for (int i = 0; i < 7; ++i) {
        bool ok = false;
        numbers[size_t(i)] = parts[i].trimmed().toFloat(&ok);
        // toFloat reads "inf" and "nan": an eye of them would be a sphere of unusable points.
        if (!ok || !std::isfinite(numbers[size_t(i)]))
            return std::nullopt;
    }
    if (!(numbers[6] > 0.0f))
        return std::nullopt;
    return EyePlacement{
        {numbers[0], numbers[1], numbers[2]}, {numbers[3], numbers[4], numbers[5]}, numbers[6]};
}

} // namespace velloran::app
