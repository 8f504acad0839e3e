#include "app/ui/FloatingPanel.h"

#include "app/ui/RoundButton.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velloran::app {

FloatingPanel::FloatingPanel(const QString& title, const QColor& dot, QWidget* content,
                             QWidget* parent)
    : GlassPanel(parent, 20), content_(content) {
    setColor(theme::floatingFill());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* dotLabel = new QLabel(this);
    dotLabel->setFixedSize(9, 9);
    dotLabel->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 4px;").arg(dot.name(QColor::HexRgb)));
    header->addWidget(dotLabel, 0);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setFont(theme::uiFont(15, 800));
    titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(theme::text().name(QColor::HexRgb)));
    header->addWidget(titleLabel, 1);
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
    if (content_) {
        content_->setParent(this);
        layout->addWidget(content_, 1);
    }
}

} // namespace velloran::app
