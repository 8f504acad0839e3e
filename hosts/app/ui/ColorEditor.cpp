#include "app/ui/ColorEditor.h"

#include "app/ui/RoundButton.h"
#include "app/ui/themeFonts.h"
#include "images/sampleEncodings.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLineEdit>

namespace velloran::app {

ColorEditor::ColorEditor(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    swatch_ = new RoundButton(this);
    swatch_->setObjectName(QStringLiteral("colorSwatch"));
    swatch_->setDiameter(26);
    swatch_->setRadius(9);
    swatch_->setFixedWidth(36);
    swatch_->setToolTip(QStringLiteral("Pick the color (shown in sRGB, stored linear)"));
    layout->addWidget(swatch_, 0);
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("colorText"));
    text_->setMaxLength(7);
    text_->setFont(theme::monoFont(12, 500));
    text_->setToolTip(QStringLiteral("The color as #RRGGBB (sRGB)"));
    layout->addWidget(text_, 1);
    connect(text_, &QLineEdit::editingFinished, this, &ColorEditor::textEdited);
    connect(swatch_, &RoundButton::clicked, this, &ColorEditor::openDialog);
    refresh();
}

void ColorEditor::setColor(const std::array<float, 3>& color) {
    color_ = color;
    refresh();
}

void ColorEditor::setSrgb(const QColor& color, bool live) {
    color_ = {srgbToLinear(color.redF()), srgbToLinear(color.greenF()),
              srgbToLinear(color.blueF())};
    refresh();
    emit edited(live);
}

QColor ColorEditor::shownColor() const {
    return QColor::fromRgbF(linearToSrgb(color_[0]), linearToSrgb(color_[1]),
                            linearToSrgb(color_[2]), 1.0f);
}

void ColorEditor::refresh() {
    updating_ = true;
    const QColor shown = shownColor();
    swatch_->setFill(shown, shown);
    text_->setText(shown.name(QColor::HexRgb).toUpper());
    updating_ = false;
}

void ColorEditor::textEdited() {
    if (updating_)
        return;
    const QColor typed = QColor::fromString(text_->text().trimmed());
    // The field finishes again on losing focus; the colour as shown is no edit.
    if (typed.isValid() && typed.name() != shownColor().name())
        setSrgb(typed, false);
    else
        refresh();
}

void ColorEditor::openDialog() {
    auto* dialog = new QColorDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    dialog->setCurrentColor(shownColor());
    const std::array<float, 3> before = color_;
    connect(dialog, &QColorDialog::currentColorChanged, this,
            [this](const QColor& color) { setSrgb(color, true); });
    connect(dialog, &QColorDialog::colorSelected, this,
            [this](const QColor& color) { setSrgb(color, false); });
    connect(dialog, &QDialog::rejected, this, [this, before] {
        color_ = before;
        refresh();
        emit edited(false);
    });
    dialog->open();
}

} // namespace velloran::app
