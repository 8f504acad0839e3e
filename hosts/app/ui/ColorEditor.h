#pragma once

#include <QColor>
#include <QWidget>

#include <array>

class QLineEdit;

namespace velloran::app {

class RoundButton;

// The one-line colour field: a swatch that opens the colour dialog and a "#RRGGBB" field, whose
// size hints hold any such text whole in the font and style it is drawn with. The colour is
// stored linear (unclamped) and shown in sRGB. User changes emit `edited`; setColor emits
// nothing.
class ColorEditor : public QWidget {
    Q_OBJECT

public:
    explicit ColorEditor(QWidget* parent = nullptr);

    void setColor(const std::array<float, 3>& color);
    std::array<float, 3> color() const { return color_; }
    // Stores the linear colour of an sRGB one and emits `edited` with `live`.
    void setSrgb(const QColor& color, bool live);
    // The colour in sRGB, clamped, opaque.
    QColor shownColor() const;

signals:
    // True for the colours passing by while the dialog is open, false for a finished change.
    void edited(bool live);

private:
    void refresh();
    void textEdited();
    void openDialog();

    std::array<float, 3> color_{1.0f, 1.0f, 1.0f};
    RoundButton* swatch_ = nullptr;
    QLineEdit* text_ = nullptr;
    bool updating_ = false;
};

} // namespace velloran::app
