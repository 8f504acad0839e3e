#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <vector>

namespace velloran::app {

// A label of coloured text runs, each with an optional status dot before it and an optional
// pill behind it; runs without a pill get a soft drop shadow. Its accessible name is the runs'
// texts joined by spaces. It takes no mouse events unless its owner lets it, for a tool tip.
class ShadowText : public QWidget {
    Q_OBJECT

public:
    struct Run {
        QString text;
        QFont font;
        QColor color;
        QColor dotColor;  // a 7 px dot before the text; invalid: none
        QColor pillColor; // a rounded pill behind the text; invalid: none, a shadow instead
        int gap = 0;      // space before the run

        bool operator==(const Run&) const = default;
    };

    explicit ShadowText(QWidget* parent = nullptr);

    // False, and nothing repainted, when the runs equal the current ones.
    bool setRuns(std::vector<Run> runs);
    const std::vector<Run>& runs() const { return runs_; }
    void setShadow(bool shadow);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Run> runs_;
    bool shadow_ = true;
};

} // namespace velloran::app
