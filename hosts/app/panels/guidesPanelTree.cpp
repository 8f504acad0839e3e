#include "app/panels/GuidesPanel.h"

#include "app/document/GroomDocument.h"
#include "brush/groupGuideIds.h"
#include "guides/GuideHierarchy.h"
#include "session/GroomSession.h"

#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

namespace velloran::app {

void GuidesPanel::groupItemChanged(QTreeWidgetItem* item, int column) {
    if (updating || !document || column != 0 || !item)
        return;
    // The reactions end in signals whose receivers rebuild the tree, which deletes this item
    // while Qt, still inside the item's setData, goes on using it: only copies cross over to
    // a later turn of the event loop.
    const std::string group = groupOfItem(item);
    const std::string text = item->text(0).toStdString();
    const bool hidden = item->checkState(0) == Qt::Unchecked;
    QTimer::singleShot(0, this, [this, group, text, hidden, queuedUnder = documentChanges] {
        if (queuedUnder == documentChanges)
            applyRowChange(group, text, hidden);
    });
}

void GuidesPanel::applyRowChange(const std::string& group, const std::string& text, bool hidden) {
    if (!document)
        return;
    if (hidden != document->hiddenGroupNames.contains(group)) {
        document->setGroupHidden(group, hidden);
        emit displayChanged();
    }
    if (text == group || renameGroup(group, text))
        return;
    for (QTreeWidgetItemIterator it(groupTree); *it; ++it) {
        if (groupOfItem(*it) != group)
            continue;
        updating = true;
        (*it)->setText(0, QString::fromStdString(group));
        updating = false;
        return;
    }
}

void GuidesPanel::selectGroup(const std::string& name) {
    if (!document || name.empty())
        return;
    GroomSession* session = document->readableSession("the Guides panel");
    const std::shared_ptr<const GuideHierarchy> hierarchy =
        session ? session->currentHierarchy() : nullptr;
    if (!hierarchy)
        return;
    document->setSelection(groupGuideIds(*hierarchy, -1, name));
    emit displayChanged();
}

} // namespace velloran::app
