/*
 * Works out the status line's display time, label width and error colour from its arguments alone.
 */
#include "app/overlay/statusLine.h"

#include <algorithm>

namespace velloran::app {

int statusDisplayMs(int length, bool error) {
    // An error of 100 characters stays 45 * 100 + 2500 = 7000 ms; one of 20 comes to 3400 and is
    // raised to 4500.
    return error ? std::clamp(45 * length + 2500, 4500, 10000)
                 : std::clamp(30 * length + 1500, 2500, 4500);
}

int statusLabelWidth(int hostWidth, int textAdvance) {
    // A host 1000 wide allows 560 - 48 = 512; a very narrow one still gets 160 - 48 = 112, even if
    // that exceeds the host.
    const int widest = std::max(160, std::min(hostWidth - 48, 560)) - 48;
    return std::min(widest, std::max(textAdvance + 4, 40));
}

QColor statusErrorFill(const QColor& sheet, const QColor& red) {
    const auto toward = [](float from, float to) { return from + (to - from) * 0.3f; };
    QColor fill;
    // The alpha is not mixed toward red; it is the sheet's own, raised to at least 0.92.
    fill.setRgbF(toward(sheet.redF(), red.redF()), toward(sheet.greenF(), red.greenF()),
                 toward(sheet.blueF(), red.blueF()), std::max(sheet.alphaF(), 0.92f));
    return fill;
}

} // namespace velloran::app
