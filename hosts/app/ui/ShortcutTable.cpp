/*
 * Holds the shortcut help as constant text and hands it out as rows that own their strings. The
 * first call of shortcutTable has buildShortcutTable copy the constant array into a static vector,
 * and later calls return that same vector. shortcutsFor filters it by host bits and keeps its
 * order. An id alone does not identify a row: "file.undo" stands once with hosts 2 and once with
 * hosts 4, so a lookup needs the id and a host mask.
 */
#include "app/ui/ShortcutTable.h"

#include <array>
#include <string_view>

namespace velloran::app {
namespace {

// One row as views of string literals, which live as long as the program; this lets the whole
// array be constexpr. The initialisers in the table go by position, and four of the fields have
// the same type, so two texts in the wrong order still compile.
struct ShortcutRowText {
    std::string_view id;
    std::string_view group;
    std::string_view keys;
    std::string_view description;
    // A sum of host bits: 7 is 1 + 2 + 4 and holds in all three hosts, 3 is 1 + 2, and 5 is 1 + 4,
    // which leaves this application (2) out.
    std::int32_t hosts;
    bool flag;
};

// Rows of one group stay together: the help page opens a heading where the group changes.
constexpr std::array<ShortcutRowText, 45> shortcutRowTexts{{
    {"file.open", "File", "Ctrl+O", "Open a groom", 2, false},
    {"file.new", "File", "Ctrl+N", "New groom on a mesh", 2, false},
    {"file.save", "File", "Ctrl+S / Ctrl+Shift+S", "Save / Save as", 2, false},
    {"file.reload", "File", "Ctrl+R",
     "Reload from the file (asks first when there are unsaved changes)", 2, false},
    {"file.export", "File", "Ctrl+E", "Export", 2, false},
    {"file.undo", "File", "Ctrl+Z / Ctrl+Y", "Undo / redo (Ctrl+Shift+Z redoes too)", 2, false},
    {"file.undo", "File", "Ctrl+Z / Ctrl+Shift+Z", "Undo / redo the groom's edits", 4, false},
    {"file.quit", "File", "Ctrl+Q", "Quit (asks first when there are unsaved changes)", 2, false},
    {"modes", "Modes", "Ctrl+1 / 2 / 3 / 4", "Groom / Look / Cards / Export mode", 2, false},
    {"brush.pick", "Brush", "B", "The brush you used last", 2, false},
    {"brush.radius", "Brush", "B + drag", "The brush radius", 7, true},
    {"brush.radiusMiddle", "Brush", "Middle-drag", "The brush radius", 3, false},
    {"brush.strength", "Brush", "M + drag", "The brush strength", 7, true},
    {"brush.strengthMiddle", "Brush", "Shift + middle-drag", "The brush strength", 3, false},
    {"brush.invert", "Brush", "Ctrl (stroke)",
     "The opposite effect (Ctrl+Length shrinks, Ctrl+Lift lays down...)", 7, false},
    {"brush.smooth", "Brush", "Shift (stroke)", "Smooth instead", 7, false},
    {"brush.solo", "Brush", "Shift + click",
     "Solo a guide and brush its group (off a guide: unfreeze all)", 7, false},
    {"brush.select", "Brush", "S", "Select guides (Shift: toggle, Ctrl: deselect)", 6, false},
    {"brush.level", "Brush", "Page Up / Page Down", "The brush level (parents / children)", 7,
     true},
    {"brush.symmetry", "Brush", "Alt+Shift+X", "Symmetry on or off", 3, true},
    {"brush.menu", "Brush", "Y + click", "The marking menu: every brush", 1, true},
    {"brush.menu", "Brush", "Y", "The pie menu: every brush", 4, false},
    {"brush.leave", "Brush", "Esc", "Leave the brush", 1, false},
    {"brush.leave", "Brush", "Esc / right-click", "Cancel the stroke; Esc again leaves the tool", 4,
     false},
    {"view.escape", "Viewport", "Esc", "Close the graph; leave the brush", 2, false},
    {"view.graph", "Viewport", "Tab", "The Graph Editor (over it: add a node)", 2, false},
    {"view.frame", "Viewport", "F", "Frame the groom", 2, false},
    {"view.orbit", "Viewport", "Alt+drag", "Orbit (with any tool)", 2, false},
    {"view.pan", "Viewport", "Alt+middle-drag / Alt+right-drag", "Pan / dolly the camera", 2,
     false},
    {"view.wheel", "Viewport", "Mouse wheel", "Dolly the camera (over the graph: zoom it)", 2,
     false},
    {"view.delete", "Viewport", "Delete", "The selected guides, node or wire", 2, false},
    {"graph.add", "Graph", "Tab", "Add a node at the cursor", 5, false},
    {"graph.duplicate", "Graph", "Ctrl+D", "Duplicate the selected nodes", 3, false},
    {"graph.group", "Graph", "Ctrl+G / Ctrl+Shift+G", "Group into a Compound / ungroup", 3, false},
    {"graph.tidy", "Graph", "Ctrl+L", "Tidy the layout", 2, false},
    {"graph.bypass", "Graph", "B", "Bypass the selected nodes (again: turn them back on)", 7,
     false},
    {"graph.view", "Graph", "V", "View the groom up to the node", 7, false},
    {"graph.frame", "Graph", "F", "Frame the selected nodes (none: the whole graph)", 3, false},
    {"graph.frameAll", "Graph", "A", "Frame the whole graph", 3, false},
    {"graph.rename", "Graph", "F2 / double-click",
     "Rename the node (a Compound: double-click opens it)", 2, false},
    {"graph.delete", "Graph", "Delete", "Delete the selected nodes or link", 3, false},
    {"graph.copy", "Graph", "Ctrl+C / Ctrl+V",
     "Copy / paste the selected nodes (their links between them too)", 2, false},
    {"graph.select", "Graph", "Ctrl+click / Shift+click / drag",
     "Toggle / add a node to the selection; drag on empty space: select in a box", 2, false},
    {"graph.navigate", "Graph", "Middle-drag / wheel", "Pan / zoom the graph", 3, false},
    {"graph.menu", "Graph", "Right-click", "The node's or the graph's menu", 3, false},
}};

// Copies the fields in the order in which ShortcutRow declares them. The array's size is written
// out, so a new row needs a higher count: one row too many does not compile, while a count that is
// too high leaves rows with empty texts and hosts 0 at the end. shortcutsFor would drop those, but
// shortcutTable would still show them.
std::vector<ShortcutRow> buildShortcutTable() {
    std::vector<ShortcutRow> rows;
    rows.reserve(shortcutRowTexts.size());
    for (const ShortcutRowText& row : shortcutRowTexts)
        rows.push_back({std::string(row.id), std::string(row.group), std::string(row.keys),
                        std::string(row.description), row.hosts, row.flag});
    return rows;
}

} // namespace

const std::vector<ShortcutRow>& shortcutTable() {
    // A function-local static: concurrent first callers wait until one of them has built it.
    static const std::vector<ShortcutRow> table = buildShortcutTable();
    // Callers share this one vector, and the reference stays valid until statics are destroyed at
    // program exit.
    return table;
}

// With mask 2, "graph.add" (hosts 5) is left out since 5 & 2 is 0, and "brush.select" (hosts 6) is
// kept since 6 & 2 is 2. A mask of several bits can return two rows with one id: mask 6 gives both
// "file.undo" rows.
std::vector<ShortcutRow> shortcutsFor(int hostMask) {
    std::vector<ShortcutRow> rows;
    for (const ShortcutRow& row : shortcutTable())
        if ((row.hosts & hostMask) != 0)
            rows.push_back(row);
    return rows;
}

} // namespace velloran::app
