#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <string>
#include <variant>

namespace velloran::app {

struct OrbitCamera;

// Texts the command line and scripted runs hand to the main window, read into values.

// One parameter assignment "node.param=value".
struct ParamAssignment {
    std::string node;
    // May hold further '.' ("Clump1.amount" of a Compound "Group").
    std::string param;
    nlohmann::json value;
};

// Splits at the first '.' and the first '=' (neither part trimmed); the value is the text after
// the '=' read as one strict JSON value (outer white space allowed), else that text unchanged
// as a JSON string. "Expected node.param=value, got <text>" unless the node and parameter names
// are both non-empty with the '.' before the '='.
std::variant<ParamAssignment, QString> parseParamAssignment(const QString& text);

// One display setting "name=value": the name before the first '=' trimmed and lower-cased,
// the rest trimmed (it may hold further '='). "Expected name=value for the display, got
// <text>" without an '=' or with nothing before it.
struct DisplaySetting {
    QString name;
    QString value;
};
std::variant<DisplaySetting, QString> parseDisplaySetting(const QString& text);

// The readings of display values. Each gives what the control is set to and clears `valid`
// when the text does not say it: a boolean word ("1", "true", "on", "0", "false", "off" in any
// case; anything else is off), a number of the whole text in the C locale (0 when it is not),
// the clump level-of-detail error clamped to 0.01 to 0.45 and the guide-points choice to 0 to 2.
bool readDisplaySwitch(const QString& value, bool& valid);
double readDisplayNumber(const QString& value, bool& valid);
float readClumpLodError(const QString& value, bool& valid);
int readGuidePoints(const QString& value, bool& valid);
// The "Strand colors" item the word names ("solid", "colorset", "attribute", "random",
// "clump", "density" in any case); -1 for any other word.
int strandColorMode(const QString& value);

// "camera eye x y z target x y z fov f", each number in the 'g' form with six significant
// digits and a '.' whatever the locale, so a run can be repeated from it.
QString cameraLine(const OrbitCamera& camera);

} // namespace velloran::app
