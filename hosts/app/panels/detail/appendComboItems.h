#pragma once

#include <QString>
#include <QVariant>

#include <vector>

class QComboBox;

namespace velloran::app::detail {

// One item of a combo box: its text, its data (Qt::UserRole) and tool tip; a disabled item gets
// the item flags 0 (stored under Qt::UserRole - 1).
struct ComboItem {
    QString text;
    QVariant data;
    QString toolTip;
    bool enabled = true;
};

// Appends the items to the box's standard item model in one insertion: a box of a hundred
// settings refreshed after every graph change would otherwise announce each row on its own.
void appendComboItems(QComboBox& box, const std::vector<ComboItem>& items);

} // namespace velloran::app::detail
