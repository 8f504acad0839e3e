#pragma once

#include <string>

namespace velloran {

// The title shown for a preset file's stem: '_' read as ' ', outer spaces cut, the first byte
// upper-cased ("curly_bob" gives "Curly bob"); empty when only spaces remain.
std::string presetTitle(const std::string& stem);

// Empty when a preset may be saved under the name, else the message: "a preset needs a name"
// for a blank name, "a preset's name cannot hold " + the first character no file name can hold.
std::string checkPresetName(const std::string& name);

// The words of a preset's name (split at ' ', '-' and '_') joined into one node name, every
// word after the first capitalised ("soft curls" gives "softCurls"); "look" when there is none.
std::string splitWords(const std::string& text);

} // namespace velloran
