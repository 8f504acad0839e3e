#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace velloran {

struct BrushToolSettings;

// One brush setting a script or the command line gives as "name=value", read: the setting, by
// the brush setting catalogue's key where the catalogue has it, and its value as it takes it.
struct ScriptedBrushSetting {
    // The catalogue's key ("frontFacingOnly" for the name "maskbyscalp"), else the setting's own
    // ("mode", "hardness", "symmetryCenter", "level", "group", "sculptDensity", "length",
    // "attribute", "value").
    std::string key;
    // As written: the name trimmed and in lower case, the value trimmed.
    std::string name;
    std::string value;
    // The value as the setting takes it: a finite number, a whole number, on or off, or the text.
    std::variant<std::string, float, int32_t, bool> read;
};

// Reads "name=value": the name before the first '=' in any case, the rest the value, both
// trimmed. Otherwise the message: "Expected name=value for the brush, got <text>" without an '='
// or with nothing before it; "Cannot set the brush's <name> to <value>" for a name of no setting
// or a value the setting cannot take (a number must be finite; a switch takes 1, true, on, 0,
// false or off in any case).
std::variant<ScriptedBrushSetting, std::string> readScriptedBrushSetting(const std::string& text);

// Sets it in the settings; false, changing nothing, for "mode" and "sculptDensity", which the
// host's brush session holds, and for a key of no setting. Throws std::invalid_argument for a
// profile or a symmetry the settings refuse.
bool applyScriptedBrushSetting(BrushToolSettings& settings, const ScriptedBrushSetting& setting);

} // namespace velloran
