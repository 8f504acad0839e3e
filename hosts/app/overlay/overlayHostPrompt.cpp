#include "app/overlay/OverlayHost.h"
#include "app/overlay/cardButton.h"
#include "app/ui/GlassPanel.h"
#include "app/ui/RoundButton.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace velloran::app {

void OverlayHost::buildPromptCard() {
    promptPanel_ = new GlassPanel(this, 18);
    promptPanel_->setObjectName("prompt");
    promptPanel_->setColor(theme::sheetFill());
    promptPanel_->hide();
}

int OverlayHost::showPrompt(const QString& title, const QString& text,
                            std::vector<PromptButton> buttons) {
    // The old content may hold the button whose click is running this: it leaves the card's
    // layout and the screen now and is deleted once that click has returned.
    // Hidden while rebuilt, so that showing it shows every new child even over a shown prompt.
    promptPanel_->hide();
    delete promptPanel_->layout();
    const QList<QWidget*> old =
        promptPanel_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* widget : old) {
        widget->hide();
        widget->setParent(nullptr);
        widget->deleteLater();
    }

    auto* layout = new QVBoxLayout(promptPanel_);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    auto* titleLabel = new QLabel(title, promptPanel_);
    titleLabel->setObjectName("promptTitle");
    titleLabel->setFont(theme::uiFont(16, 800));
    titleLabel->setStyleSheet(
        QStringLiteral("color: %1; font-size: 16px; font-weight: 800;").arg(theme::text().name()));
    layout->addWidget(titleLabel);
    auto* textLabel = new QLabel(text, promptPanel_);
    textLabel->setObjectName("promptText");
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setWordWrap(true);
    textLabel->setFont(theme::uiFont(13, 500));
    textLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 500;")
                                 .arg(theme::textSoft().name()));
    layout->addWidget(textLabel);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(8);
    row->addStretch();
    const CardButtonStyle style{36, 12, 16, 13, 700};
    RoundButton* focus = nullptr;
    for (PromptButton& answer : buttons) {
        RoundButton* button =
            answer.primary
                ? cardButton(promptPanel_, answer.label, style, theme::accent(theme::yellow()),
                             theme::accentText(theme::ink()))
                : cardButton(promptPanel_, answer.label, style, theme::washLight(), theme::text());
        button->setFocusPolicy(Qt::StrongFocus);
        connect(button, &RoundButton::clicked, this, [this, action = std::move(answer.action)] {
            promptPanel_->hide();
            if (action) {
                const QPointer<OverlayHost> alive(this);
                action();
                if (!alive)
                    return;
            }
            // Brought back after the answer, which may close the window or ask the next question.
            if (!promptShown())
                bringCoversBack();
        });
        row->addWidget(button);
        if (answer.primary)
            focus = button;
    }
    layout->addLayout(row);
    placePrompt();
    promptPanel_->show();
    promptPanel_->raise();
    bringPromptForward();
    if (focus)
        focus->setFocus();
    return ++promptNumber_;
}

void OverlayHost::showTextPrompt(const QString& title, const QString& text, const QString& initial,
                                 const QString& acceptLabel,
                                 std::function<void(const QString&)> done) {
    auto* line = new QLineEdit(initial);
    line->setObjectName("promptLine");
    const QFont mono = theme::monoFont(13, 500);
    line->setFont(mono);
    // The host's style sheet names the interface family for every widget: this one keeps its own.
    line->setStyleSheet(QStringLiteral("font-family: \"%1\"; font-size: 13px; font-weight: 500;")
                            .arg(mono.family()));
    auto holder = std::make_shared<std::function<void(const QString&)>>(std::move(done));
    std::vector<PromptButton> buttons;
    buttons.push_back({tr("Cancel"), false, {}});
    buttons.push_back({acceptLabel, true, [line, holder] {
                           if (*holder)
                               (*holder)(line->text().trimmed());
                       }});
    showPrompt(title, text, std::move(buttons));
    line->setParent(promptPanel_);
    static_cast<QVBoxLayout*>(promptPanel_->layout())->insertWidget(2, line);
    connect(line, &QLineEdit::returnPressed, this,
            [this, acceptLabel] { clickPromptButton(acceptLabel); });
    line->installEventFilter(this);
    // Shown first: the card's layout leaves out hidden widgets when it measures the card.
    line->show();
    placePrompt();
    line->setFocus();
    line->selectAll();
}

bool OverlayHost::promptShown() const { return promptPanel_->isVisibleTo(this); }

bool OverlayHost::promptShown(int prompt) const { return promptShown() && prompt == promptNumber_; }

bool OverlayHost::clickPromptButton(const QString& label) {
    if (!promptShown())
        return false;
    for (RoundButton* button : promptPanel_->findChildren<RoundButton*>())
        if (button->text() == label) {
            button->click();
            return true;
        }
    return false;
}

void OverlayHost::hidePrompt() {
    promptPanel_->hide();
    bringCoversBack();
}

void OverlayHost::hidePrompt(int prompt) {
    if (promptShown(prompt))
        hidePrompt();
}

// The window manager keeps a window's dialogs and tool windows above it, whichever has the
// focus: raised alone, the window would still show its question under them.
void OverlayHost::bringPromptForward() {
    QWidget* shown = window();
    if (!shown->isVisible())
        return;
    shown->raise();
    shown->activateWindow();
    const QRect prompt(promptPanel_->mapToGlobal(QPoint(0, 0)), promptPanel_->size());
    for (QWidget* other : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = other->windowType();
        if ((type != Qt::Dialog && type != Qt::Tool) || !other->isVisible() || other->isModal() ||
            !other->parentWidget() || other->parentWidget()->window() != shown ||
            !other->frameGeometry().intersects(prompt))
            continue;
        other->hide();
        promptCovers_.emplace_back(other);
    }
}

void OverlayHost::bringCoversBack() {
    const std::vector<QPointer<QWidget>> covers = std::exchange(promptCovers_, {});
    if (!window()->isVisible())
        return;
    for (QWidget* cover : covers)
        if (cover)
            cover->show();
}

void OverlayHost::placePrompt() {
    // Style sheets apply at polish: measured before, the field would squeeze the buttons.
    for (QWidget* child : promptPanel_->findChildren<QWidget*>())
        child->ensurePolished();
    const int W = width();
    const int w = std::max(200, std::min(W - 48, 440));
    promptPanel_->setFixedWidth(w);
    // The wrapped text sets the height at this width.
    promptPanel_->resize(w, promptPanel_->hasHeightForWidth() ? promptPanel_->heightForWidth(w)
                                                              : promptPanel_->sizeHint().height());
    promptPanel_->move((W - promptPanel_->width()) / 2,
                       std::max((height() - promptPanel_->height()) / 2 - 40, 72));
}

} // namespace velloran::app
