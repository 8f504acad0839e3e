/*
 * Shows the host's passing messages and live figures: a status line that hides itself after a
 * while, the strands and refinement readouts, and the start hint card. The build methods create
 * their widgets hidden and have to run before the methods that fill or place them. A status
 * message is styled first, then measured and placed clear of the bars and the strands readout, and
 * last shown and timed. Readouts change in place and cause a new layout only when their size
 * changes.
 */
#include "app/overlay/BrushBar.h"
#include "app/overlay/OverlayHost.h"
#include "app/overlay/cardButton.h"
#include "app/overlay/readoutRuns.h"
#include "app/overlay/statusLine.h"
#include "app/panels/Timeline.h"
#include "app/ui/GlassPanel.h"
#include "app/ui/RoundButton.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace velloran::app {

void OverlayHost::buildStatusLine() {
    statusPanel_ = new GlassPanel(this, 12);
    statusPanel_->setObjectName("statusLine");
    statusPanel_->setColor(theme::sheetFill());
    // Clicks pass through to whatever lies under the message.
    statusPanel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    statusPanel_->hide();
    auto* layout = new QHBoxLayout(statusPanel_);
    layout->setContentsMargins(14, 8, 16, 8);
    layout->setSpacing(10);
    statusDot_ = new QLabel(statusPanel_);
    statusDot_->setObjectName("statusDot");
    statusDot_->setFixedSize(8, 8);
    statusDot_->setStyleSheet(
        QStringLiteral("background: %1; border-radius: %2px;").arg(theme::red().name()).arg(4));
    // Aligned to the top so that the dot stays beside the first row when the text wraps.
    layout->addWidget(statusDot_, 0, Qt::AlignTop);
    statusLabel_ = new QLabel(statusPanel_);
    statusLabel_->setObjectName("statusLabel");
    statusLabel_->setWordWrap(true);
    statusLabel_->setTextFormat(Qt::PlainText);
    statusLabel_->setFont(theme::uiFont(13, 600));
    layout->addWidget(statusLabel_, 1);
    statusTimer_ = new QTimer(this);
    statusTimer_->setObjectName("statusTimer");
    statusTimer_->setSingleShot(true);
    // The timeout only hides the panel; the text and the error flag stay as they were.
    connect(statusTimer_, &QTimer::timeout, statusPanel_, &QWidget::hide);
}

// Text, font and style sheets are set before placeStatusLine, because its measurements depend on
// them.
void OverlayHost::setStatusText(const QString& text, bool error) {
    statusError_ = error;
    statusLabel_->setText(text);
    statusPanel_->setColor(error ? statusErrorFill(theme::sheetFill(), theme::red())
                                 : theme::sheetFill());
    const int size = error ? 13 : 12;
    const int weight = error ? 600 : 500;
    statusLabel_->setFont(theme::uiFont(size, weight));
    statusLabel_->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
                                    .arg((error ? theme::text() : theme::textSoft()).name())
                                    .arg(size)
                                    .arg(weight));
    statusDot_->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;")
                                  .arg((error ? theme::redLight() : theme::emerald()).name()));
    placeStatusLine();
    statusPanel_->show();
    statusPanel_->raise();
    // Starting a running timer restarts it, so a message that replaces another gets its own full
    // time.
    statusTimer_->start(statusDisplayMs(static_cast<int>(text.size()), error));
}

// The flag outlives the message, so the panel has to be up as well. isHidden() asks about the
// panel itself: an error still counts while only the window around it is not shown.
bool OverlayHost::showsStatusError() const { return statusError_ && !statusPanel_->isHidden(); }

void OverlayHost::placeStatusLine() {
    // The style sheet's font takes effect at polish; without this the text could be measured in
    // another font.
    statusLabel_->ensurePolished();
    const int advance = QFontMetrics(statusLabel_->font()).horizontalAdvance(statusLabel_->text());
    // The width is fixed before adjustSize, since the height of wrapped text follows from it.
    statusLabel_->setFixedWidth(statusLabelWidth(width(), advance));
    statusPanel_->adjustSize();
    // The brush bar sets the limit only in Groom and while it is shown; otherwise the line ends 90
    // above the window's bottom edge. A shown timeline can then only move it further up.
    int bottom = mode_ != Mode::Groom || !brushBar_->isVisibleTo(this)
                     ? height() - 90
                     : brushBar_->geometry().top() - 12;
    if (timelineShown_)
        bottom = std::min(bottom, timeline_->geometry().top() - 12);
    const int left = (width() - statusPanel_->width()) / 2;
    // A line of several rows reaches down beside the strands readout: it goes above it instead.
    const QRect placed(left, bottom - statusPanel_->height(), statusPanel_->width(),
                       statusPanel_->height());
    // With a bottom of 800 and a height of 60 the line spans 740 to 799. A readout it meets whose
    // top is at 780 moves the bottom to 768 and the line's top to 708.
    if (brushReadout_->isVisibleTo(this) && placed.intersects(brushReadout_->geometry()))
        bottom = brushReadout_->geometry().top() - 12;
    statusPanel_->move(left, bottom - statusPanel_->height());
}

void OverlayHost::applyReadout(ShadowText* readout, std::vector<ShadowText::Run> runs) {
    // Taken before setRuns, which changes the hint it is compared with.
    const QSize before = readout->sizeHint();
    // Steady numbers change no size: the overlay is laid out again only for a new one.
    if (readout->setRuns(std::move(runs)) && readout->sizeHint() != before)
        relayout();
}

void OverlayHost::setBrushReadout(std::uint64_t strands, double ms, ReadoutTime time,
                                  const QString& tag, const QColor& tagColor,
                                  std::uint64_t fullStrands, double budgetThousands) {
    applyReadout(brushReadout_,
                 brushReadoutRuns(strands, ms, time, tag, tagColor, fullStrands, budgetThousands));
    // The tool tip appears only when fewer strands are drawn than exist. With 50000 of 200000 and
    // a budget of 0 it names the preview density; a budget above 0 names the point budget instead.
    const bool thinned = fullStrands > strands;
    const QString tip =
        !thinned ? QString()
        : budgetThousands > 0.0
            ? tr("Point budget: %1. Renders and exports write all %2 strands.")
                  .arg(pointBudgetToolTip(),
                       QLocale(QLocale::English).toString(qulonglong(fullStrands)))
            : tr("The preview density thins the preview; renders and exports write all %1 "
                 "strands.")
                  .arg(QLocale(QLocale::English).toString(qulonglong(fullStrands)));
    // Called with new figures again and again, so an unchanged tip is left alone. Once the preview
    // is no longer thinned the tip becomes empty, and the readout lets the mouse through again.
    if (tip != brushReadout_->toolTip()) {
        brushReadout_->setToolTip(tip);
        // Only a readout that explains itself takes the mouse, for its tool tip.
        brushReadout_->setAttribute(Qt::WA_TransparentForMouseEvents, tip.isEmpty());
    }
}

void OverlayHost::setRefinement(bool refining, int samples, int targetSamples, double frameMs) {
    applyReadout(refineReadout_, refineReadoutRuns(refining, samples, targetSamples, frameMs));
}

void OverlayHost::buildStartHint() {
    startHintCard_ = new GlassPanel(this, 18);
    startHintCard_->setObjectName("startHint");
    startHintCard_->setColor(theme::sheetFill());
    startHintCard_->hide();
    auto* layout = new QVBoxLayout(startHintCard_);
    layout->setContentsMargins(20, 14, 20, 14);
    layout->setSpacing(8);

    // A new groom's graph grows short strands all over the scalp before it has a guide.
    auto* heading = new QLabel(tr("Next: shape the stubble with guides"), startHintCard_);
    heading->setFont(theme::uiFont(15, 800));
    heading->setStyleSheet(
        QStringLiteral("color: %1; font-size: 15px; font-weight: 800;").arg(theme::text().name()));
    layout->addWidget(heading);
    auto* body =
        new QLabel(tr("Until the scalp has guides its strands stand as short stubble. Pick "
                      "Place in the brush rail on the left, then click the scalp for a "
                      "guide or drag to lay down many; the strands around them take their "
                      "shape and length. Or start from a whole look in Presets."),
                   startHintCard_);
    body->setWordWrap(true);
    // A fixed width gives the wrapped text a definite height, which placeStartHint relies on when
    // it adjusts the card's size.
    body->setFixedWidth(380);
    body->setFont(theme::uiFont(13, 500));
    body->setStyleSheet(QStringLiteral("color: %1;").arg(theme::textSoft().name()));
    layout->addWidget(body);

    const CardButtonStyle style{32, 11, 14, 13, 700};
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    RoundButton* place =
        cardButton(startHintCard_, tr("Pick Place"), style, theme::accent(theme::emerald()),
                   theme::accentText(theme::ink()));
    place->setObjectName("startHintPlace");
    RoundButton* presets =
        cardButton(startHintCard_, tr("Presets"), style, theme::washLight(), theme::text());
    presets->setObjectName("startHintPresets");
    RoundButton* gotIt =
        cardButton(startHintCard_, tr("Got it"), style, theme::washLight(), theme::text());
    gotIt->setObjectName("startHintGotIt");
    row->addWidget(place);
    row->addWidget(presets);
    row->addStretch();
    row->addWidget(gotIt);
    layout->addLayout(row);

    // Hidden before the signal goes out, so a directly connected receiver already finds
    // startHintShown() false and may show something in its place.
    connect(place, &RoundButton::clicked, this, [this] {
        startHintCard_->hide();
        emit placeRequested();
    });
    connect(presets, &RoundButton::clicked, this, [this] {
        startHintCard_->hide();
        emit presetsRequested();
    });
    connect(gotIt, &RoundButton::clicked, startHintCard_, &QWidget::hide);
}

// Does nothing until the host is ready. Without a document name the card is hidden even when show
// is true, so a call can also take down a hint that is up.
void OverlayHost::showStartHint(bool show) {
    if (!ready_)
        return;
    startHintCard_->setVisible(show && !documentName_.isEmpty());
    if (startHintCard_->isVisibleTo(this))
        placeStartHint();
}

bool OverlayHost::startHintShown() const {
    // The null test lets this be asked before the card is built.
    return startHintCard_ && startHintCard_->isVisibleTo(this);
}

void OverlayHost::placeStartHint() {
    // Sized first, because centring needs the final width.
    startHintCard_->adjustSize();
    startHintCard_->move((width() - startHintCard_->width()) / 2, 84);
    startHintCard_->raise();
}

} // namespace velloran::app
