/*
 * Builds a header row from a dot and a label, both given the passed parent, in a new layout.
 */
#include "app/ui/panelTitleRow.h"

#include "app/ui/colorDot.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velloran::app {

QHBoxLayout* panelTitleRow(const QColor& dot, const QString& title, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(colorDot(dot, 9, parent));
    auto* label = new QLabel(title, parent);
    label->setFont(theme::uiFont(15, 800));
    // The colour goes in as text, so a later theme change does not reach this label.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::text().name(QColor::HexRgb)));
    row->addWidget(label, 1);
    return row;
}

} // namespace velloran::app
