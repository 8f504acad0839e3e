/*
 * Edits one colour, held linear in color_, through a swatch and a hex text field that both show it
 * in sRGB. Typed text and dialog colours go through setSrgb, which converts, stores, redraws and
 * then emits `edited`; setColor and refused text only redraw. A cancelled dialog puts the stored
 * value back directly, without a conversion.
 */
#include "app/ui/ColorEditor.h"

#include "app/ui/RoundButton.h"
#include "app/ui/themeFonts.h"
#include "images/sampleEncodings.h"

#include <QColorDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace velloran::app {

namespace {

// The "#RRGGBB" field, as wide as its widest colour in the font and style it is drawn with,
// which the host's style sheet may set after the field was made.
class HexField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    QSize sizeHint() const override { return fitted(QLineEdit::sizeHint()); }
    // Widened like the size hint, or a tight layout could squeeze the field until the text is cut.
    QSize minimumSizeHint() const override { return fitted(QLineEdit::minimumSizeHint()); }

private:
    QSize fitted(const QSize& hint) const {
        // Applies a pending style sheet first, since font() could otherwise still give the old
        // font.
        ensurePolished();
        const QFontMetrics metrics(font());
        // Digits differ in width in a proportional font; six of the widest hold any colour.
        QChar widest = QLatin1Char('0');
        for (const QChar digit : QStringLiteral("0123456789ABCDEF"))
            if (metrics.horizontalAdvance(digit) > metrics.horizontalAdvance(widest))
                widest = digit;
        // Measured as QLineEdit measures its hint: the text and its cursor pixel, 2 px a side,
        // the margins, then the style's frame and padding around them.
        const QMargins margins = textMargins() + contentsMargins();
        // With "#" and the widest digit both 7 px wide, this is 49 + 1 + 4 = 54 px before the
        // margins.
        const int text = metrics.horizontalAdvance(QLatin1Char('#') + QString(6, widest)) + 1 + 4 +
                         margins.left() + margins.right();
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QSize framed = style()->sizeFromContents(QStyle::CT_LineEdit, &option,
                                                       QSize(text, hint.height()), this);
        // The height is the line edit's own hint, which already counts the frame; the framed
        // height would count it twice.
        return {framed.width(), hint.height()};
    }
};

} // namespace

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
    text_ = new HexField(this);
    text_->setObjectName(QStringLiteral("colorText"));
    // "#" and six digits.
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
    // Alpha is dropped. #808080 is about 0.502 in sRGB and is stored as about 0.216.
    color_ = {srgbToLinear(color.redF()), srgbToLinear(color.greenF()),
              srgbToLinear(color.blueF())};
    // Redrawn before the signal, so that a listener finds the swatch and text already up to date.
    refresh();
    emit edited(live);
}

QColor ColorEditor::shownColor() const {
    return QColor::fromRgbF(linearToSrgb(color_[0]), linearToSrgb(color_[1]),
                            linearToSrgb(color_[2]), 1.0f);
}

void ColorEditor::refresh() {
    // While this is set, textEdited returns at once, so text written here cannot come back as an
    // edit.
    updating_ = true;
    const QColor shown = shownColor();
    swatch_->setFill(shown, shown);
    text_->setText(shown.name(QColor::HexRgb).toUpper());
    updating_ = false;
}

void ColorEditor::textEdited() {
    if (updating_)
        return;
    // Also takes colour names such as "red" and the short form "#abc"; refresh then writes them
    // out in full.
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
    // Set before the signals are connected, so that opening the dialog emits no edit.
    dialog->setCurrentColor(shownColor());
    // The linear value itself, so that cancelling restores it without 8-bit rounding.
    const std::array<float, 3> before = color_;
    connect(dialog, &QColorDialog::currentColorChanged, this,
            [this](const QColor& color) { setSrgb(color, true); });
    connect(dialog, &QColorDialog::colorSelected, this,
            [this](const QColor& color) { setSrgb(color, false); });
    // The colours passing by were already stored and emitted, so a cancel has to emit the old one
    // as a finished change.
    connect(dialog, &QDialog::rejected, this, [this, before] {
        color_ = before;
        refresh();
        emit edited(false);
    });
    // Returns at once while the dialog stays open; hence the heap allocation, the deletion on
    // close and `before` captured by value.
    dialog->open();
}

} // namespace velloran::app
