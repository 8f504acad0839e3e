/*
 * Registers the embedded fonts once and builds the interface and monospace fonts on top of them.
 * Each font request goes through loadFonts first, so the first one pays for the registration.
 */
#include "app/ui/themeFonts.h"

#include <QFontDatabase>

namespace velloran::app::theme {
namespace {

struct FontRegistration {
    // Kept apart from the result, so a failed registration is not tried again at every font
    // request.
    bool attempted = false;
    bool registered = false;
};

QFont fontOfFamily(const QString& family, QFont::StyleHint hint, int pixelSize, int weight) {
    loadFonts();
    QFont font(family, -1, -1, false);
    // Families are tried in order, so the symbol font serves only the glyphs the first one lacks.
    font.setFamilies({family, symbolFamily()});
    font.setStyleHint(hint);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

bool loadFonts() {
    static FontRegistration fonts;
    if (fonts.attempted)
        return fonts.registered;
    fonts.attempted = true;
    const int ui =
        QFontDatabase::addApplicationFont(QStringLiteral(":/velloran/fonts/Figtree[wght].ttf"));
    const int mono = QFontDatabase::addApplicationFont(
        QStringLiteral(":/velloran/fonts/JetBrainsMono[wght].ttf"));
    const int symbols =
        QFontDatabase::addApplicationFont(QStringLiteral(":/velloran/fonts/VelloranSymbols.ttf"));
    // addApplicationFont answers -1 on failure. All three calls have run by now, so one failed
    // font does not keep the others from being registered.
    fonts.registered = ui >= 0 && mono >= 0 && symbols >= 0;
    return fonts.registered;
}

QString uiFamily() { return QStringLiteral("Figtree"); }
QString monoFamily() { return QStringLiteral("JetBrains Mono"); }
QString symbolFamily() { return QStringLiteral("Velloran Symbols"); }

QFont uiFont(int pixelSize, int weight) {
    return fontOfFamily(uiFamily(), QFont::SansSerif, pixelSize, weight);
}

QFont monoFont(int pixelSize, int weight) {
    return fontOfFamily(monoFamily(), QFont::Monospace, pixelSize, weight);
}

} // namespace velloran::app::theme
