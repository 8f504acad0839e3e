#pragma once

class QColor;
class QHBoxLayout;
class QString;
class QWidget;

namespace velloran::app {

// A panel's header: its colour dot and bold title, the title taking the free width so that
// what the caller adds after it sits on the right.
QHBoxLayout* panelTitleRow(const QColor& dot, const QString& title, QWidget* parent);

} // namespace velloran::app
