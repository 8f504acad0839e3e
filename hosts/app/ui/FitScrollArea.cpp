#include "app/ui/FitScrollArea.h"

#include <QScrollBar>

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
    // The panel's layout caches this area's hint: the content's new size would not reach it.
    updateGeometry();
    // For a widget that is no window adjustSize takes the hint's height alone, a wrapped line
    // short.
    panel.adjustSize();
    if (panel.hasHeightForWidth())
        panel.resize(panel.width(), panel.heightForWidth(panel.width()));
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
