/*
 * Turns theme entries into the colours widgets ask for, looking them up on every call and keeping
 * none. Many roles branch on glass(): a fixed colour for glass themes, an entry of "ui" or the
 * palette for the others. Tones between two entries come from mix, so they follow the theme.
 */
#include "app/ui/themeColors.h"

#include "app/ui/detail/themeMember.h"
#include "app/ui/detail/validOr.h"
#include "app/ui/themeLookup.h"

namespace velloran::app::theme {
namespace {

QColor paletteColor(std::string_view key) { return sectionColor(ThemeSection::palette, key); }

// The glass surfaces: one dark tint at several opacities.
constexpr QRgb glassSurface = qRgb(31, 32, 37);
// Panels and sheets lie over the graph, the rail labels and each other: at 252 the brightest text
// under one differs from its ground by under 3 of 255, too little to read.
constexpr int coveringAlpha = 252;

QColor glassFill(int alpha) {
    QColor fill = QColor::fromRgb(glassSurface);
    fill.setAlpha(alpha);
    return fill;
}

QColor whiteWash(int alpha) { return QColor(255, 255, 255, alpha); }

} // namespace

QColor red() { return paletteColor("red"); }
QColor yellow() { return paletteColor("yellow"); }
QColor blue() { return paletteColor("blue"); }
QColor emerald() { return paletteColor("emerald"); }
QColor white() { return paletteColor("white"); }
QColor purple() { return paletteColor("purple"); }

QColor emeraldDim() {
    QColor dim = emerald();
    dim.setAlpha(56);
    return dim;
}

QColor background() { return glass() ? QColor(23, 24, 27) : uiColor("background"); }
// Alpha 184 of 255 lets about 28 % of what lies behind show through.
QColor panelFill() { return glass() ? glassFill(184) : uiColor("panel"); }
QColor floatingFill() { return glass() ? glassFill(coveringAlpha) : uiColor("panel"); }
QColor sheetFill() { return glass() ? glassFill(coveringAlpha) : uiColor("panel"); }

QColor panelOutline() {
    if (glass())
        return QColor();
    // A theme that sets no "outline" gets its "border" colour instead.
    return detail::validOr(uiColor("outline"), uiColor("border"));
}

QColor text() { return glass() ? QColor(243, 241, 236) : uiColor("text"); }

QColor textSoft() {
    // A third of the way from text to textDim, and textDim() two thirds: channels of 240 and 120
    // give about 200 here and 161 there.
    return glass() ? QColor(217, 213, 205) : mix(uiColor("text"), uiColor("textDim"), 0.33);
}

QColor textDim() {
    return glass() ? QColor(184, 180, 172) : mix(uiColor("text"), uiColor("textDim"), 0.66);
}

QColor textMuted() { return glass() ? QColor(143, 139, 132) : uiColor("textDim"); }
// lighter(115) raises the HSV value by 15 %, so the light tones follow the theme's own palette.
QColor blueLight() { return glass() ? QColor(110, 164, 255) : blue().lighter(115); }
QColor emeraldLight() { return glass() ? QColor(126, 226, 184) : emerald().lighter(115); }
QColor redLight() { return glass() ? QColor(255, 122, 124) : red().lighter(115); }
QColor renderAccent() { return glass() ? QColor(229, 56, 59) : uiColor("accent"); }

QColor linkColor() {
    return glass() ? QColor(127, 178, 255) : mix(uiColor("accent"), uiColor("text"), 0.35);
}

// A glass theme leaves the colour to the caller, so its "accent" entry has no effect here.
QColor selectedFill(const QColor& fallback) { return glass() ? fallback : uiColor("accent"); }
QColor selectedText(const QColor& fallback) { return glass() ? fallback : uiColor("accentText"); }
QColor accent(const QColor& fallback) { return selectedFill(fallback); }
QColor accentText(const QColor& fallback) { return selectedText(fallback); }

QColor errorColor() {
    // Validity is tested before mixing, because mix would turn an invalid colour into a valid one.
    const QColor error = uiColor("error");
    if (!error.isValid())
        return redLight();
    // A quarter of the way to white: a channel of 200 becomes about 214.
    return glass() ? mix(error, QColor(255, 255, 255), 0.25) : error;
}

// Read without asking glass(), so a glass theme's own "raised" counts too; the grey serves themes
// that set none.
QColor raisedFill() { return detail::validOr(uiColor("raised"), QColor(58, 60, 66)); }
QColor hoverFill() { return detail::validOr(uiColor("hover"), QColor(70, 72, 79)); }
QColor warning() { return detail::validOr(uiColor("warning"), yellow()); }

QColor sliderColor(const QColor& fallback) {
    // Read from the document itself because "sliders" is an array, while uiColor takes only a
    // string.
    const nlohmann::json* ui = detail::themeMember(currentThemeJson(), "ui");
    const nlohmann::json* sliders = ui ? detail::themeMember(*ui, "sliders") : nullptr;
    // The size is tested before front(), which needs a non-empty array. Two or more colours also
    // give the fallback.
    if (!sliders || !sliders->is_array() || sliders->size() != 1 || !sliders->front().is_string())
        return fallback;
    return detail::validOr(resolveColor(sliders->front().get_ref<const std::string&>()), fallback);
}

QColor ink() { return QColor(27, 26, 23); }
QColor washFaint() { return whiteWash(15); }
QColor washLight() { return whiteWash(20); }
QColor washSoft() { return whiteWash(31); }
QColor trackColor() { return whiteWash(31); }
QColor washStrong() { return whiteWash(46); }

QColor readableText(const QColor& background) {
    // The weights add up to 1, so luma runs from 0 to 1. Pure green gives 0.587 and still takes
    // white; pure yellow gives 0.886 and takes ink. Alpha plays no part.
    const double luma =
        0.299 * background.redF() + 0.587 * background.greenF() + 0.114 * background.blueF();
    return luma > 0.6 ? ink() : QColor(255, 255, 255);
}

QColor mix(const QColor& a, const QColor& b, double t) {
    // t is not clamped; this file passes 0.25 to 0.66. An invalid colour counts as black.
    const auto channel = [t](float from, float to) { return from + (to - from) * t; };
    return QColor::fromRgbF(float(channel(a.redF(), b.redF())),
                            float(channel(a.greenF(), b.greenF())),
                            float(channel(a.blueF(), b.blueF())), 1.0f);
}

} // namespace velloran::app::theme
