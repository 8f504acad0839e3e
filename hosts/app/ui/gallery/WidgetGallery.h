#pragma once

#include <QWidget>

namespace velloran::app {

// One window holding every shared widget in its usual states (checked, hovered, disabled,
// editing) over a stand-in for the 3D view, in the colours of the current theme.
class WidgetGallery : public QWidget {
    Q_OBJECT

public:
    explicit WidgetGallery(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velloran::app
