/*
 * Turns a "name=value" text into a typed brush setting and later writes it into the tool settings.
 * One table drives both steps: reading finds a row by the lower-case name and lets the row's kind
 * parse the value, while applying finds the row by key and runs its setter. Reading touches no
 * settings, so a caller can inspect the key or value before applying. The setters trust that the
 * parsed value has the type of the row's kind, which holds for a setting that came from a
 * successful read.
 */
#include "brush/ScriptedBrushSetting.h"

#include "brush/BrushToolSettings.h"
#include "brush/detail/scriptedText.h"
#include "strands/asciiText.h"

#include <cmath>
#include <string_view>

namespace velloran {

namespace {

// Decides how a value is parsed and which type ends up in `read`: number gives a float, whole an
// int32_t, onOff a bool and text a string. A row's setter must fetch that same type.
enum class SettingValue { number, whole, onOff, text };

using Setter = void (*)(BrushToolSettings&, const ScriptedBrushSetting&);

// One table row. Reading compares `name` with the lower-cased input, so a name containing a
// capital would never match. `key` is compared exactly and may differ from the name: "maskbyscalp"
// is stored as "frontFacingOnly".
struct ScriptedSettingRow {
    const char* name; // lower case, as scripts write it in any case
    const char* key;
    SettingValue kind;
    Setter set; // null for the settings the brush session holds
};

// std::get throws std::bad_variant_access when `read` holds another type, so a row whose setter
// calls this must have the kind number.
float number(const ScriptedBrushSetting& setting) { return std::get<float>(setting.read); }
bool on(const ScriptedBrushSetting& setting) { return std::get<bool>(setting.read); }

// The names scripts have always used, keyed by the catalogue where it shows the setting.
const ScriptedSettingRow scriptedSettings[] = {
    {"mode", "mode", SettingValue::text, nullptr},
    {"radius", "radius", SettingValue::number,
     [](BrushToolSettings& s, const ScriptedBrushSetting& v) { s.radius = number(v); }},
    {"strength", "strength", SettingValue::number,
     [](BrushToolSettings& s, const ScriptedBrushSetting& v) { s.brush.strength = number(v); }},
    // Unclamped here: the falloff clamps where it is used.
    {"hardness", "hardness", SettingValue::number,
     [](BrushToolSettings& s, const ScriptedBrushSetting& v) {
         s.brush.falloff.hardness = number(v);
     }},
    {"strengthprofile", "strengthProfile", SettingValue::text,
     [](BrushToolSettings& s, const ScriptedBrushSetting& v) { s.setStrengthProfile(v.value); }},
    {"falloffprofile", "falloffProfile", SettingValue::text,
     [](BrushToolSettings& s, const ScriptedBrushSetting& v) { s.setFalloffProfile(v.value); }},
    {"symmetry", "symmetry", SettingValue::text,
     [](BrushToolSettings& s, const ScriptedBrushSetting& v) { s.setSymmetry(v.value); }},
    {"symmetrycenter", "symmetryCenter", SettingValue::number,
     [](BrushToolSettings& s, const ScriptedBrushSetting& v) {
         s.brush.symmetryCenter = number(v);
     }},
    {"level", "level", SettingValue::whole,
     [](BrushToolSettings& s, const ScriptedBrushSetting& v) {
         // The row's kind is whole, so `read` holds an int32_t here; number() would throw on it.
         s.brush.level = std::get<int32_t>(v.read);
     }},
    {"group", "group", SettingValue::text,
     [](BrushToolSettings& s, const ScriptedBrushSetting& v) { s.brush.group = v.value; }},
    {"pressure", "pressure", SettingValue::onOff,
     [](BrushToolSettings& s, const ScriptedBrushSetting& v) { s.pressure = on(v); }},
    {"maskbyscalp", "frontFacingOnly", SettingValue::onOff,
     [](BrushToolSettings& s, const ScriptedBrushSetting& v) { s.frontFacingOnly = on(v); }},
    {"selectedonly", "selectedOnly", SettingValue::onOff,
     [](BrushToolSettings& s, const ScriptedBrushSetting& v) { s.selectedOnly = on(v); }},
    {"collide", "collide", SettingValue::onOff,
     [](BrushToolSettings& s, const ScriptedBrushSetting& v) { s.brush.collide = on(v); }},
    {"stretch", "stretch", SettingValue::onOff,
     [](BrushToolSettings& s, const ScriptedBrushSetting& v) { s.brush.stretch = on(v); }},
    {"sculptdensity", "sculptDensity", SettingValue::number, nullptr},
    {"length", "length", SettingValue::number,
     [](BrushToolSettings& s, const ScriptedBrushSetting& v) { s.newGuides.length = number(v); }},
    {"spacing", "spacing", SettingValue::number,
     [](BrushToolSettings& s, const ScriptedBrushSetting& v) { s.newGuides.spacing = number(v); }},
    {"solonewguides", "soloNewGuides", SettingValue::onOff,
     [](BrushToolSettings& s, const ScriptedBrushSetting& v) {
         s.newGuides.soloNewGuides = on(v);
     }},
    {"attribute", "attribute", SettingValue::text,
     [](BrushToolSettings& s, const ScriptedBrushSetting& v) { s.brush.attribute = v.value; }},
    {"value", "value", SettingValue::number,
     [](BrushToolSettings& s, const ScriptedBrushSetting& v) { s.brush.value = number(v); }},
};

// The value as the kind takes it; false when it does not.
bool readValue(SettingValue kind, ScriptedBrushSetting& setting) {
    // Stays false unless a reader reports success. `read` is assigned even for a refused value, so
    // it means something only when this function returns true.
    bool ok = false;
    switch (kind) {
    case SettingValue::number: {
        // "nan" and "inf" would reach the brush.
        const float value = detail::readFloat(setting.value, ok);
        setting.read = value;
        return ok && std::isfinite(value);
    }
    case SettingValue::whole:
        setting.read = detail::readInt(setting.value, ok);
        return ok;
    case SettingValue::onOff: {
        // Lower-casing first lets "TRUE" and "On" match. For "yes", `read` becomes false and the
        // return value is false too, which tells a refused word from a genuine "off".
        const std::string word = toLowerAscii(setting.value);
        setting.read = word == "1" || word == "true" || word == "on";
        return std::get<bool>(setting.read) || word == "0" || word == "false" || word == "off";
    }
    case SettingValue::text:
        // Text is accepted as it stands, even when empty. Whether a profile or symmetry name is
        // known is settled when its setter runs, not here.
        setting.read = setting.value;
        return true;
    }
    return false;
}

} // namespace

// Splits at the first '=' so that the value may contain more of them: " Group = a=b " gives the
// name "group" and the value "a=b". The variant holds the setting on success and the message on
// failure.
std::variant<ScriptedBrushSetting, std::string> readScriptedBrushSetting(const std::string& text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        return "Expected name=value for the brush, got " + text;
    // The view refers to `text` without copying; both trimmed pieces are copied into strings owned
    // by the setting before the function returns.
    const std::string_view whole(text);
    ScriptedBrushSetting setting;
    setting.name = toLowerAscii(detail::trimSpaces(whole.substr(0, equals)));
    setting.value = std::string(detail::trimSpaces(whole.substr(equals + 1)));
    for (const ScriptedSettingRow& row : scriptedSettings) {
        if (setting.name != row.name)
            continue;
        setting.key = row.key;
        if (readValue(row.kind, setting))
            return setting;
        // Names are unique in the table, so a refused value ends the search and shares the message
        // of an unknown name.
        break;
    }
    return "Cannot set the brush's " + setting.name + " to " + setting.value;
}

bool applyScriptedBrushSetting(BrushToolSettings& settings, const ScriptedBrushSetting& setting) {
    for (const ScriptedSettingRow& row : scriptedSettings) {
        // Matches the key, not the name, so a setting filled in by hand needs `key` and a `read`
        // of the row's type.
        if (setting.key != row.key)
            continue;
        // A null setter marks a setting the caller has to handle itself; false tells it that
        // nothing was written.
        if (!row.set)
            return false;
        row.set(settings, setting);
        return true;
    }
    return false;
}

} // namespace velloran
