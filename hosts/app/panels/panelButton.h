#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace velloran::app {

class RoundButton;

// A push button of the side panels: a rounded pill 30 px high (corner radius 10, padding 12),
// bold 12 px text, one fill and one text colour whether checked or not.
RoundButton* panelButton(QWidget* parent, const QString& label, const QColor& fill,
                         const QColor& text);

} // namespace velloran::app
