#pragma once

#include <QLabel>

namespace velloran::app::detail {

// A one-line label that draws its text cut with "…" to the width it gets, rather than clipped
// mid-letter; text() stays the whole text. It asks for its whole width but makes do with none.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velloran::app::detail
