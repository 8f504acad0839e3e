#pragma once

#include <QDoubleSpinBox>

namespace velloran::app {

// A number box whose text drops trailing zeros: at most `decimals` decimals, "-0" as "0".
class TrimmedSpinBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    using QDoubleSpinBox::QDoubleSpinBox;

    QString textFromValue(double value) const override;
};

} // namespace velloran::app
