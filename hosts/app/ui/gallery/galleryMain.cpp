// velloran_widget_gallery --theme <name> --out <file.png>: draws every shared widget in the
// theme and writes the picture. Exit status 0 when written, 1 when the file cannot be written,
// 2 for a bad command line or a theme that is not installed.
#include "WidgetGallery.h"

#include "app/ui/themeChoice.h"
#include "app/ui/themeFonts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QImage>
#include <QPixmap>

#include <cstdio>

namespace {

void report(const QString& message) { std::fprintf(stderr, "Velloran: %s\n", qPrintable(message)); }

} // namespace

int main(int argc, char** argv) {
    // Device pixels are logical pixels, so the picture is the same on every screen.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws every shared widget into a PNG."));
    parser.addHelpOption();
    const QCommandLineOption themeOption(QStringLiteral("theme"),
                                         QStringLiteral("The installed theme to draw in."),
                                         QStringLiteral("name"));
    const QCommandLineOption outOption(
        QStringLiteral("out"), QStringLiteral("The PNG file to write."), QStringLiteral("file"));
    parser.addOption(themeOption);
    parser.addOption(outOption);
    if (!parser.parse(application.arguments())) {
        report(parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fprintf(stdout, "%s", qPrintable(parser.helpText()));
        return 0;
    }
    if (!parser.isSet(outOption) || !parser.positionalArguments().isEmpty()) {
        report(QStringLiteral("usage: velloran_widget_gallery [--theme <name>] --out <file.png>"));
        return 2;
    }
    const QString theme = parser.isSet(themeOption)
                              ? parser.value(themeOption)
                              : velloran::app::theme::defaultThemeName.toString();
    if (!velloran::app::theme::setTheme(theme)) {
        report(QStringLiteral("No theme named %1 (%2)")
                   .arg(theme, velloran::app::theme::themeNames().join(QStringLiteral(", "))));
        return 2;
    }
    velloran::app::theme::loadFonts();

    velloran::app::WidgetGallery gallery;
    // Drawn without showing the window, so that no pointer over it changes a hover state.
    const QImage picture = gallery.grab().toImage();
    const QString path = parser.value(outOption);
    if (picture.isNull() || !picture.save(path, "PNG")) {
        report(QStringLiteral("cannot write '%1'").arg(path));
        return 1;
    }
    std::fprintf(stdout, "Velloran: wrote %s\n", qPrintable(path));
    return 0;
}
