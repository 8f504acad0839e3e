#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velloran::app {

// This application's bit in a row's host mask; the other hosts that share the core hold 1 and 4.
inline constexpr int shortcutHostApp = 2;

// One row of the shortcut table: a key or gesture and what it does, in words. It binds nothing.
struct ShortcutRow {
    std::string id;    // the action, e.g. "file.open"; repeated when the hosts differ
    std::string group; // the help page's heading: "File", "Modes", "Brush", "Viewport", "Graph"
    std::string keys;  // as a person reads them, alternatives joined by " / "
    std::string description;
    std::int32_t hosts = 0; // bit mask of the hosts in which the row holds
    bool flag = false;      // set on five rows; nothing in this application reads it
};

// The 45 rows in table order, rows of one group together. Built by the first call on any thread
// (the others wait for it), then never changed, so any thread reads it without a lock.
const std::vector<ShortcutRow>& shortcutTable();

// Copies of the rows whose hosts share a bit with the mask, in table order; none for mask 0.
std::vector<ShortcutRow> shortcutsFor(int hostMask);

} // namespace velloran::app
