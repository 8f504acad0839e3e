/*
 * Looks for four CPU rasterisers anywhere in the renderer name, ignoring case, so extra text such
 * as a driver's version does not prevent a match.
 */
#include "app/render/isSoftwareRasterizer.h"

#include <array>

namespace velloran::app {

bool isSoftwareRasterizer(const QString& rendererName) {
    static constexpr std::array<QLatin1String, 4> names = {
        QLatin1String("llvmpipe"), QLatin1String("softpipe"), QLatin1String("lavapipe"),
        QLatin1String("swiftshader")};
    for (const QLatin1String name : names)
        if (rendererName.contains(name, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace velloran::app
