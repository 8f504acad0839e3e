/*
 * Tells from a device's type or name whether it draws on the CPU; the QRhi overload hands the
 * reported name to the name overload when the type does not settle it.
 */
#include "app/render/isSoftwareRasteriser.h"

#include <QtGui/private/qrhi_p.h>

#include <algorithm>
#include <array>

namespace velloran::app {

bool isSoftwareRasteriser(QStringView rendererName) {
    static constexpr std::array<QStringView, 7> names{u"llvmpipe",
                                                      u"lavapipe",
                                                      u"softpipe",
                                                      u"swiftshader",
                                                      u"basic render driver",
                                                      u"gdi generic",
                                                      u"apple software renderer"};
    // Matches a substring, so words around the name do no harm: "Microsoft Basic Render Driver" is
    // found by "basic render driver".
    return std::any_of(names.begin(), names.end(), [&](QStringView name) {
        return rendererName.contains(name, Qt::CaseInsensitive);
    });
}

bool isSoftwareRasteriser(const QRhi& rhi) {
    const QRhiDriverInfo info = rhi.driverInfo();
    return info.deviceType == QRhiDriverInfo::CpuDevice ||
           isSoftwareRasteriser(QString::fromUtf8(info.deviceName));
}

} // namespace velloran::app
