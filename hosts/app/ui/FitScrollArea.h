#pragma once

#include <QPointer>
#include <QScrollArea>

namespace velloran::app {

// A frameless, transparent vertical scroll area whose size hints follow its content: never
// narrower than the content, it may shrink to 48 px in height and then scrolls.
class FitScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit FitScrollArea(QWidget* content, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The content's height at a width: word-wrapped labels take more lines when narrower.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // Sizes `panel`, which holds this area, to the content after it changed: its width from
    // its hint, its height what its wrapped lines take at that width. From then on the panel is
    // fitted again whenever the content asks for a new layout (a font polished on show, a text
    // set without a fit).
    void fitPanel(QWidget& panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> fittedPanel_;
};

} // namespace velloran::app
