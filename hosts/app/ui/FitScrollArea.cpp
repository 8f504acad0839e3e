#include "app/ui/FitScrollArea.h"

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

} // namespace velloran::app
