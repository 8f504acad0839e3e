/*
 * Builds a glass panel from a title row, a close button and the caller's widget, and turns a click
 * on that button into a hide followed by a signal.
 */
#include "app/ui/FloatingPanel.h"

#include "app/ui/RoundButton.h"
#include "app/ui/panelTitleRow.h"
#include "app/ui/themeColors.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velloran::app {

FloatingPanel::FloatingPanel(const QString& title, const QColor& dot, QWidget* content,
                             QWidget* parent)
    : GlassPanel(parent, 20), content_(content) {
    setColor(theme::floatingFill());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(10);

    QHBoxLayout* header = panelTitleRow(dot, title, this);
    auto* close = new RoundButton(this);
    close->setObjectName(QStringLiteral("closePanel"));
    close->setIcon(QStringLiteral(":/velloran/icons/ui_close.svg"), 14);
    close->setDiameter(28);
    close->setFill(theme::washLight(), theme::washLight());
    close->setToolTip(tr("Close"));
    connect(close, &RoundButton::clicked, this, [this] {
        hide();
        emit closed();
    });
    header->addWidget(close, 0);

    layout->addLayout(header, 0);
    // A null content leaves a panel with only its header. Otherwise the panel becomes the widget's
    // parent, so Qt deletes the two together; stretch 1 against the header's 0 gives the content
    // the spare height.
    if (content_) {
        content_->setParent(this);
        layout->addWidget(content_, 1);
    }
}

} // namespace velloran::app
