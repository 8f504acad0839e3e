/*
 * Builds all rows first and then hands them to the box's model, which must be a
 * QStandardItemModel, as a QComboBox has by default.
 */
#include "app/panels/detail/appendComboItems.h"

#include <QComboBox>
#include <QStandardItemModel>

namespace velloran::app::detail {

void appendComboItems(QComboBox& box, const std::vector<ComboItem>& items) {
    auto* model = qobject_cast<QStandardItemModel*>(box.model());
    Q_ASSERT(model);
    QList<QStandardItem*> rows;
    rows.reserve(qsizetype(items.size()));
    for (const ComboItem& item : items) {
        auto* row = new QStandardItem(item.text);
        if (item.data.isValid())
            row->setData(item.data, Qt::UserRole);
        if (!item.toolTip.isEmpty())
            row->setData(item.toolTip, Qt::ToolTipRole);
        // Without the enabled and selectable flags the item is greyed and cannot be picked.
        if (!item.enabled)
            row->setData(0, Qt::UserRole - 1);
        rows.push_back(row);
    }
    // The model owns the rows from here on.
    model->invisibleRootItem()->appendRows(rows);
}

} // namespace velloran::app::detail
