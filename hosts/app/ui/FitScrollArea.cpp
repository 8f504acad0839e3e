#include "app/ui/FitScrollArea.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace velloran::app {

FitScrollArea::FitScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    if (content) {
        // After setWidget, which turns the content's background fill on: the panel behind the
        // area must show through.
        setWidget(content);
        content->setAutoFillBackground(false);
    }
}

QSize FitScrollArea::sizeHint() const {
    const QWidget* content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    return content->sizeHint() + QSize(frame, frame);
}

QSize FitScrollArea::minimumSizeHint() const {
    const QWidget* content = widget();
    return QSize((content ? content->minimumSizeHint().width() : 0) + 2 * frameWidth(), 48);
}

void FitScrollArea::fitPanel(QWidget& panel) {
    fittedPanel_ = &panel;
    // The panel's layout caches this area's hint: the content's new size would not reach it.
    updateGeometry();
    // Its width from its hint, its height for that width: adjustSize gives a widget that is no
    // window the hint's height alone, a wrapped line short. One resize, so that no passing
    // height shows the scroll bar, which would narrow the content and ask for another fit.
    QSize size = panel.sizeHint().expandedTo(panel.minimumSize()).boundedTo(panel.maximumSize());
    if (panel.hasHeightForWidth())
        size.setHeight(std::clamp(panel.heightForWidth(size.width()), panel.minimumHeight(),
                                  panel.maximumHeight()));
    panel.resize(size);
}

bool FitScrollArea::eventFilter(QObject* watched, QEvent* event) {
    const bool filtered = QScrollArea::eventFilter(watched, event);
    // The panel's height was its content's at the last fit: a line the content gained since
    // would sit behind a scroll bar.
    if (watched == widget() && event->type() == QEvent::LayoutRequest && fittedPanel_)
        fitPanel(*fittedPanel_);
    return filtered;
}

bool FitScrollArea::hasHeightForWidth() const {
    const QWidget* content = widget();
    return content && content->hasHeightForWidth();
}

int FitScrollArea::heightForWidth(int width) const {
    const QWidget* content = widget();
    if (!content)
        return QScrollArea::heightForWidth(width);
    // At the width left beside a scroll bar: the height then holds the content with the bar
    // shown or hidden, so the bar never has to come for the lines it takes itself.
    const int frame = 2 * frameWidth();
    const int bar = verticalScrollBar()->sizeHint().width();
    return content->heightForWidth(width - frame - bar) + frame;
}

} // namespace velloran::app
