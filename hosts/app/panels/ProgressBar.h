#pragma once

#include <QWidget>

namespace velloran::app {

// A thin bar 8 px high: the theme's track with an emerald fill from the left over the fraction
// of the width, never under 8 px once the fraction is above 0.
class ProgressBar : public QWidget {
    Q_OBJECT

public:
    explicit ProgressBar(QWidget* parent = nullptr);

    // Clamped to 0 to 1; repaints.
    void setFraction(double fraction);
    double fraction() const { return fraction_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_ = 0.0;
};

} // namespace velloran::app
