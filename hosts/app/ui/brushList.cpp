/*
 * Turns the tool catalogue into list entries and finds them by key. findBrush searches the shared
 * list, while brushLabel asks the catalogue itself and so also knows the tool the list leaves out.
 */
#include "app/ui/brushList.h"

#include "brush/brushToolCatalog.h"

namespace velloran::app::theme {

std::vector<BrushListEntry> makeBrushList() {
    std::vector<BrushListEntry> entries;
    for (const BrushToolInfo& tool : brushToolCatalog()) {
        if (tool.key == "select")
            continue;
        entries.push_back(
            {tool.key, tool.icon, tool.label + ": " + tool.help, static_cast<int>(tool.group)});
    }
    return entries;
}

const std::vector<BrushListEntry>& brushList() {
    // Never changed once built, so the pointers findBrush gives out stay valid.
    static const std::vector<BrushListEntry> entries = makeBrushList();
    return entries;
}

const BrushListEntry* findBrush(const std::string& mode) {
    for (const BrushListEntry& entry : brushList())
        if (entry.mode == mode)
            return &entry;
    return nullptr;
}

QString brushLabel(const std::string& mode) {
    if (const BrushToolInfo* tool = brushTool(mode))
        return QString::fromStdString(tool->label);
    // The empty check guards label[0]; an uncatalogued "foo" reads "Foo".
    QString label = QString::fromStdString(mode);
    if (!label.isEmpty())
        label[0] = label[0].toUpper();
    return label;
}

} // namespace velloran::app::theme
