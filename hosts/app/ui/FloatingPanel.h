#pragma once

#include "app/ui/GlassPanel.h"

#include <QColor>
#include <QString>

namespace velloran::app {

// A glass panel with a header (colour dot, title, close button) above a content widget, which
// it takes over. The close button only hides the panel; its owner learns it from `closed`.
class FloatingPanel : public GlassPanel {
    Q_OBJECT

public:
    FloatingPanel(const QString& title, const QColor& dot, QWidget* content,
                  QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

signals:
    // After the close button has hidden the panel.
    void closed();

private:
    QWidget* content_;
};

} // namespace velloran::app
