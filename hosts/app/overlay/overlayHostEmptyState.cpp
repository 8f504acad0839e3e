/*
 * Builds and places the card shown while no groom is open, keeps its list of recent files, and
 * accepts files dropped on the window. A recent button and a drop both end in the fileDropped
 * signal, so the owner opens files from either in one way. buildEmptyCard() has to run first,
 * since the other card functions use its labels and layouts. setRecentFiles() ends in
 * refreshDocumentState(), which places the card again when no document is open.
 */
#include "app/overlay/OverlayHost.h"
#include "app/overlay/cardButton.h"
#include "app/overlay/droppedFile.h"
#include "app/ui/GlassPanel.h"
#include "app/ui/RoundButton.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMimeData>
#include <QVBoxLayout>

namespace velloran::app {

namespace {

// Longer lists are cut to their first entries, so the caller should pass the most relevant paths
// first.
constexpr int recentFileLimit = 5;

} // namespace

void OverlayHost::buildEmptyCard() {
    emptyCard_ = new GlassPanel(this, 24);
    emptyCard_->setObjectName("emptyCard");
    // Hidden at first; refreshDocumentState() decides when it shows.
    emptyCard_->hide();
    auto* layout = new QVBoxLayout(emptyCard_);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(10);

    auto* heading = new QLabel(tr("No groom open"), emptyCard_);
    heading->setFont(theme::uiFont(18, 800));
    heading->setStyleSheet(
        QStringLiteral("color: %1; font-size: 18px; font-weight: 800;").arg(theme::text().name()));
    layout->addWidget(heading);
    emptyHintLabel_ = new QLabel(emptyCard_);
    emptyHintLabel_->setObjectName("emptyHint");
    emptyHintLabel_->setWordWrap(true);
    // The fixed width gives the wrapped text a definite line length, so the card's height follows
    // from the hint of the current mode.
    emptyHintLabel_->setFixedWidth(320);
    emptyHintLabel_->setFont(theme::uiFont(13, 500));
    emptyHintLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::textDim().name()));
    layout->addWidget(emptyHintLabel_);

    const CardButtonStyle style{40, 14, 16, 14, 700};
    RoundButton* open = cardButton(emptyCard_, tr("Open groom"), style,
                                   theme::accent(theme::yellow()), theme::accentText(theme::ink()));
    open->setObjectName("emptyOpen");
    open->setDimText(QStringLiteral("Ctrl+O"));
    connect(open, &RoundButton::clicked, this, &OverlayHost::openRequested);
    RoundButton* make =
        cardButton(emptyCard_, tr("New groom on mesh"), style, theme::washLight(), theme::text());
    make->setObjectName("emptyNew");
    make->setDimText(QStringLiteral("Ctrl+N"));
    connect(make, &RoundButton::clicked, this, &OverlayHost::newRequested);
    RoundButton* preset =
        cardButton(emptyCard_, tr("Start from a preset"), style, theme::washLight(), theme::text());
    preset->setObjectName("emptyPreset");
    connect(preset, &RoundButton::clicked, this, &OverlayHost::presetsRequested);
    for (RoundButton* button : {open, make, preset})
        layout->addWidget(button);

    // The block is a widget of its own so that its rows can be replaced without touching the
    // buttons above. setRecentFiles() and placeEmptyCard() reach it as the parent of recentLabel_.
    auto* recent = new QWidget(emptyCard_);
    recent->setObjectName("recentFiles");
    recentLayout_ = new QVBoxLayout(recent);
    recentLayout_->setContentsMargins(0, 6, 0, 0);
    recentLayout_->setSpacing(4);
    recentLabel_ = new QLabel(tr("Recent"), recent);
    recentLabel_->setObjectName("recentLabel");
    recentLabel_->setFont(theme::uiFont(12, 700));
    recentLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::textMuted().name()));
    // Without recent files the title would head an empty list; setRecentFiles() shows it once
    // there are some.
    recentLabel_->hide();
    recentLayout_->addWidget(recentLabel_);
    layout->addWidget(recent);
}

// Each text leads into the buttons below it, which is why they end in a colon or in "or". The
// switch has no default, so a compiler can warn when a mode is added without a hint.
QString OverlayHost::emptyHint(Mode mode) {
    switch (mode) {
    case Mode::Look:
        return tr("Look mode lights the groom and sets its hair material. Open a groom, or make "
                  "one on a mesh:");
    case Mode::Cards:
        return tr("Cards mode turns a groom into hair cards for game engines and bakes their "
                  "textures. Open a groom first:");
    case Mode::Export:
        return tr("Export mode writes the groom as Alembic, USD, Unreal or Unity strands, or "
                  "cards. Open a groom first:");
    case Mode::Groom:
        break;
    }
    return tr("Drop a .groom, .obj or .abc file on the window, or");
}

void OverlayHost::setRecentFiles(const QStringList& paths) {
    // mid() stops at the end of a shorter list, so no length test is needed.
    recentFiles_ = paths.mid(0, recentFileLimit);
    // A recent button's click can land here (the owner opens the file and hands the new list):
    // the old buttons leave the layout and the screen now and are deleted once it has returned.
    for (RoundButton* button : recentButtons_) {
        recentLayout_->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    recentButtons_.clear();
    recentLabel_->setVisible(!recentFiles_.isEmpty());

    // The same font size and weight as the buttons' style below, so the width measured for
    // shortening matches the drawn text.
    const QFontMetrics metrics(theme::uiFont(13, 600));
    QWidget* block = recentLabel_->parentWidget();
    for (const QString& path : recentFiles_) {
        // A long name loses its middle, which keeps its beginning and its extension readable
        // within 300 pixels. The tooltip has the full path.
        RoundButton* button =
            cardButton(block, metrics.elidedText(QFileInfo(path).fileName(), Qt::ElideMiddle, 300),
                       {32, 10, 12, 13, 600}, QColor(Qt::transparent), theme::textSoft());
        button->setObjectName("recentFile");
        button->setFill(QColor(Qt::transparent), theme::washLight());
        button->setTextColors(theme::textSoft(), theme::text());
        button->setToolTip(path);
        // The lambda holds its own copy of the path, because the click may lead to a new list
        // replacing recentFiles_ while the signal is still being handled.
        connect(button, &RoundButton::clicked, this, [this, path] { emit fileDropped(path); });
        recentLayout_->addWidget(button);
        // A child added to a parent that is already on screen stays hidden until it is shown
        // explicitly.
        button->show();
        recentButtons_.push_back(button);
    }
    refreshDocumentState();
}

// Sizes the card to its present content and centres it: a card 376 wide in a host 1000 wide goes
// to x = 312. The layouts are activated from the inside out, since the card's size depends on that
// of the recent block, and adjustSize() would otherwise work with stale hints after rows were
// added or removed.
void OverlayHost::placeEmptyCard() {
    recentLayout_->activate();
    emptyCard_->layout()->activate();
    recentLabel_->parentWidget()->updateGeometry();
    emptyCard_->adjustSize();
    emptyCard_->move((width() - emptyCard_->width()) / 2, (height() - emptyCard_->height()) / 2);
    // Raised last, so the card lies above the widgets that were stacked before it.
    emptyCard_->raise();
}

// Accepting here is what lets Qt deliver the drop later. A drag without an openable file is left
// unaccepted.
void OverlayHost::dragEnterEvent(QDragEnterEvent* event) {
    if (!firstOpenableFile(event->mimeData()->urls()).isEmpty())
        event->acceptProposedAction();
}

// Of several files only the first openable one is taken; the others are ignored.
void OverlayHost::dropEvent(QDropEvent* event) {
    const QString path = firstOpenableFile(event->mimeData()->urls());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    emit fileDropped(path);
}

} // namespace velloran::app
