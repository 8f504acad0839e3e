/*
 * Turns command-line and script text into typed values, and a camera into a line of text. The two
 * assignment parsers return either the parsed parts or a message for the user, while the display
 * readers return a usable value and clear a flag on bad text. None of them touches the window, so
 * applying or reporting the result is left to the caller.
 */
#include "app/window/ScriptedInput.h"

#include "app/render/OrbitCamera.h"

#include <QCoreApplication>

#include <algorithm>

namespace velloran::app {

std::variant<ParamAssignment, QString> parseParamAssignment(const QString& text) {
    const qsizetype dot = text.indexOf(u'.');
    const qsizetype equals = text.indexOf(u'=');
    // At least one character must stand between the two marks: "a.b=1" has them at 1 and 3 and
    // passes, "a.=1" at 1 and 2 fails. A missing '=' is -1 and fails too.
    if (dot <= 0 || equals < dot + 2)
        return QCoreApplication::translate("MainWindow", "Expected node.param=value, got %1")
            .arg(text);
    ParamAssignment assignment;
    assignment.node = text.left(dot).toStdString();
    assignment.param = text.mid(dot + 1, equals - dot - 1).toStdString();
    const std::string valueText = text.mid(equals + 1).toStdString();
    // With exceptions off, bad JSON comes back as a discarded value: "0.5" becomes a number, while
    // a bare word such as wool falls back to a string.
    assignment.value = nlohmann::json::parse(valueText, nullptr, false);
    if (assignment.value.is_discarded())
        assignment.value = valueText;
    return assignment;
}

std::variant<DisplaySetting, QString> parseDisplaySetting(const QString& text) {
    const qsizetype equals = text.indexOf(u'=');
    if (equals <= 0)
        return QCoreApplication::translate("MainWindow",
                                           "Expected name=value for the display, got %1")
            .arg(text);
    return DisplaySetting{text.left(equals).trimmed().toLower(), text.mid(equals + 1).trimmed()};
}

bool readDisplaySwitch(const QString& value, bool& valid) {
    const QString word = value.toLower();
    if (word == u"1" || word == u"true" || word == u"on")
        return true;
    // The flag is only ever cleared, so one flag can gather the outcome of several readings if it
    // starts true.
    if (!(word == u"0" || word == u"false" || word == u"off"))
        valid = false;
    return false;
}

double readDisplayNumber(const QString& value, bool& valid) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        valid = false;
    return number;
}

float readClumpLodError(const QString& value, bool& valid) {
    bool ok = false;
    const float error = value.toFloat(&ok);
    if (!ok)
        valid = false;
    // Text that is not a number reads as 0 and so returns 0.01, with the flag cleared. A number
    // out of range is clamped and stays valid.
    return std::clamp(error, 0.01f, 0.45f);
}

int readGuidePoints(const QString& value, bool& valid) {
    bool ok = false;
    const int points = value.toInt(&ok, 10);
    if (!ok)
        valid = false;
    return std::clamp(points, 0, 2);
}

int strandColorMode(const QString& value) {
    static const char* const words[] = {"solid",  "colorset", "attribute",
                                        "random", "clump",    "density"};
    const QString word = value.toLower();
    // The position in the list is the result, so "clump" gives 4; the bound must match the list's
    // length.
    for (int mode = 0; mode < 6; ++mode)
        if (word == QLatin1String(words[mode]))
            return mode;
    return -1;
}

QString cameraLine(const OrbitCamera& camera) {
    // QString::number ignores the locale: the line always has a '.' decimal point.
    const auto number = [](float value) { return QString::number(double(value), 'g', 6); };
    const Vec3f eye = camera.eye();
    return QStringLiteral("camera eye %1 %2 %3 target %4 %5 %6 fov %7")
        .arg(number(eye.x), number(eye.y), number(eye.z), number(camera.target.x),
             number(camera.target.y), number(camera.target.z), number(camera.fov));
}

} // namespace velloran::app
