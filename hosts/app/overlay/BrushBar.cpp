/*
 * Lays out the bar that shows and edits the brush settings: a title, sliders for radius and
 * strength, and buttons for falloff, symmetry, pen pressure and the full settings. settings_ holds
 * the state; the control handlers write into it and emit edited, with true while a slider changes
 * and false once an edit is finished. Settings from outside come in through setSettings, which has
 * refresh push them into the controls. While refresh runs, syncing_ keeps the controls' own change
 * signals from being taken as user edits.
 */
#include "app/overlay/BrushBar.h"

#include "app/ui/RoundButton.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/brushColors.h"
#include "app/ui/brushList.h"
#include "app/ui/colorDot.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"
#include "app/ui/uiIconPath.h"
#include "app/ui/withShortcut.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

namespace velloran::app {

// Steps from soft (0) to linear (0.5) to hard (1) and back to 0. A value between the stops counts
// as the nearest one: 0.3 is linear and goes to 1. The limits must match those in falloffIcon, or
// a click could seem to skip or repeat a stop.
float nextFalloff(float falloff) {
    if (falloff < 0.25f)
        return 0.5f;
    if (falloff < 0.75f)
        return 1.0f;
    return 0.0f;
}

QString falloffIcon(float falloff) {
    if (falloff < 0.25f)
        return QStringLiteral("falloff_soft");
    if (falloff < 0.75f)
        return QStringLiteral("falloff_linear");
    return QStringLiteral("falloff_hard");
}

BrushBar::BrushBar(QWidget* parent) : GlassPanel(parent, 28) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(22, 12, 14, 12);
    layout->setSpacing(22);

    auto* titleBlock = new QWidget(this);
    auto* titleLayout = new QHBoxLayout(titleBlock);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(8);
    dot_ = colorDot(theme::blue(), 9, titleBlock);
    dot_->setObjectName("brushDot");
    // This text, the dot's colour and the falloff icon are only starting values; refresh at the
    // end of the constructor replaces them from settings_.
    title_ = new QLabel(tr("Comb"), titleBlock);
    title_->setObjectName("brushTitle");
    title_->setFont(theme::uiFont(14, 800));
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::text().name()));
    titleLayout->addWidget(dot_);
    titleLayout->addWidget(title_);
    layout->addWidget(titleBlock);

    radiusSlider_ = new ValueSlider(this);
    radiusSlider_->setObjectName("brushRadius");
    radiusSlider_->setCaption(tr("Radius"));
    radiusSlider_->setRange(5, 400);
    radiusSlider_->setStep(1);
    radiusSlider_->setFormatter(
        [](double value) { return QString::number(std::lround(value)) + QStringLiteral(" px"); });
    radiusSlider_->setValueWidth(46);
    radiusSlider_->setToolTip(withShortcut(tr("The brush circle in pixels"), "brush.radius"));
    layout->addWidget(radiusSlider_);

    strengthSlider_ = new ValueSlider(this);
    strengthSlider_->setObjectName("brushStrength");
    strengthSlider_->setCaption(tr("Strength"));
    strengthSlider_->setRange(0, 2);
    strengthSlider_->setStep(0.01);
    strengthSlider_->setFill(theme::yellow());
    // Strength is a factor shown as a percentage, so the top of the range reads 200%. Rounding
    // matters: 0.29 * 100 falls just below 29 in binary, and a plain cast would show 28.
    strengthSlider_->setFormatter([](double value) {
        return QString::number(std::lround(value * 100)) + QStringLiteral("%");
    });
    strengthSlider_->setValueWidth(40);
    strengthSlider_->setToolTip(withShortcut(
        tr("Comb: the fraction of the drag; others: the effect per stamp"), "brush.strength"));
    layout->addWidget(strengthSlider_);

    auto* buttonBlock = new QWidget(this);
    auto* buttonLayout = new QHBoxLayout(buttonBlock);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(8);
    layout->addWidget(buttonBlock);
    // Appends to the button row at once, so the order of the makeButton calls is the order on the
    // bar.
    const auto makeButton = [&](const char* name) {
        auto* button = new RoundButton(buttonBlock);
        button->setObjectName(name);
        button->setDiameter(32);
        button->setRadius(10);
        buttonLayout->addWidget(button);
        return button;
    };
    falloffButton_ = makeButton("brushFalloff");
    falloffButton_->setFixedWidth(40);
    falloffButton_->setIcon(uiIconPath("falloff_linear"), 22);
    falloffButton_->setFill(theme::washLight(), theme::washLight());
    falloffButton_->setToolTip(tr("Falloff: soft, linear or hard (the brush's hardness)"));

    symmetryButton_ = makeButton("brushSymmetry");
    symmetryButton_->setText(tr("Symmetry"));
    symmetryButton_->setPadding(12);
    symmetryButton_->setFontSize(13);
    symmetryButton_->setFontWeight(800);
    symmetryButton_->setFill(theme::washLight(), theme::emeraldDim());
    symmetryButton_->setTextColors(theme::textMuted(), theme::emeraldLight());
    symmetryButton_->setCheckable(true);

    penButton_ = makeButton("brushPen");
    penButton_->setFixedWidth(36);
    penButton_->setIcon(uiIconPath("pen"), 17);
    penButton_->setIconColors(theme::textMuted(), theme::text());
    penButton_->setFill(theme::washLight(), theme::washStrong());
    penButton_->setCheckable(true);
    penButton_->setToolTip(tr("Pen pressure scales the strength"));

    moreButton_ = makeButton("brushMore");
    moreButton_->setFixedWidth(36);
    moreButton_->setIcon(uiIconPath("more"), 18);
    moreButton_->setIconColors(theme::textDim(), theme::text());
    moreButton_->setFill(theme::washLight(), theme::washLight());
    moreButton_->setToolTip(tr("Every brush setting"));

    connect(radiusSlider_, &ValueSlider::valueChanged, this, [this](double value) {
        if (syncing_)
            return;
        settings_.radius = static_cast<float>(value);
        emit edited(true);
    });
    connect(radiusSlider_, &ValueSlider::released, this, [this] { emit edited(false); });
    connect(strengthSlider_, &ValueSlider::valueChanged, this, [this](double value) {
        if (syncing_)
            return;
        settings_.strength = static_cast<float>(value);
        emit edited(true);
    });
    connect(strengthSlider_, &ValueSlider::released, this, [this] { emit edited(false); });
    // Needs no syncing_ check, as refresh sets only this button's icon and that raises no click.
    connect(falloffButton_, &RoundButton::clicked, this, [this] {
        settings_.falloff = nextFalloff(settings_.falloff);
        refresh();
        emit edited(false);
    });
    connect(symmetryButton_, &RoundButton::toggled, this, [this](bool on) {
        if (syncing_)
            return;
        // Off is stored as -1, so the plane has to be kept in lastSymmetry_ first. With World Y
        // (1) on, switching off leaves lastSymmetry_ at 1 and symmetry at -1; switching on again
        // restores 1.
        if (on) {
            settings_.symmetry = lastSymmetry_;
        } else {
            if (settings_.symmetry >= 0)
                lastSymmetry_ = settings_.symmetry;
            settings_.symmetry = -1;
        }
        // Brings the tooltip up to date, as it names the plane and differs between on and off.
        refresh();
        emit edited(false);
    });
    connect(penButton_, &RoundButton::toggled, this, [this](bool on) {
        if (syncing_)
            return;
        settings_.pressure = on;
        emit edited(false);
    });
    connect(moreButton_, &RoundButton::clicked, this, &BrushBar::moreRequested);
    refresh();
}

BrushBar::~BrushBar() = default;

void BrushBar::setSettings(const Settings& settings) {
    settings_ = settings;
    refresh();
}

// refresh treats 0 to 3 as valid planes, so the default case stands for 3.
QString BrushBar::planeName(int plane) const {
    switch (plane) {
    case 0:
        return tr("World X");
    case 1:
        return tr("World Y");
    case 2:
        return tr("World Z");
    default:
        return tr("Topology");
    }
}

// Makes the controls match settings_. Setting a slider or a checked state can raise the same
// signals as a user's action, so syncing_ must be set before the first setter and cleared after
// the last. Otherwise setSettings could emit edited, and a slider could write a value limited to
// its range back into settings_.
void BrushBar::refresh() {
    syncing_ = true;
    // findBrush gives null for a mode it does not know; blue and the plain title "Brush" then
    // stand in.
    const theme::BrushListEntry* brush = theme::findBrush(settings_.mode);
    const QColor kindColor = brush ? theme::brushKindColor(brush->group) : theme::blue();
    dot_->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 4px;").arg(kindColor.name()));
    title_->setText(brush ? theme::brushLabel(settings_.mode) : tr("Brush"));
    radiusSlider_->setFill(kindColor);
    radiusSlider_->setValue(settings_.radius);
    strengthSlider_->setValue(settings_.strength);
    falloffButton_->setIcon(uiIconPath(falloffIcon(settings_.falloff)), 22);
    // Values outside 0 to 3 count as off and are not remembered here. A valid plane set from
    // outside is, so the button later brings that one back.
    const bool symmetryOn = settings_.symmetry >= 0 && settings_.symmetry <= 3;
    if (symmetryOn)
        lastSymmetry_ = settings_.symmetry;
    symmetryButton_->setChecked(symmetryOn);
    symmetryButton_->setToolTip(
        symmetryOn
            ? withShortcut(tr("Symmetry: %1 (every stamp repeated mirrored; the Brush panel picks "
                              "the plane)")
                               .arg(planeName(settings_.symmetry)),
                           "brush.symmetry")
            : withShortcut(tr("Symmetry off: on, every stamp is repeated mirrored (%1)")
                               .arg(planeName(lastSymmetry_)),
                           "brush.symmetry"));
    penButton_->setChecked(settings_.pressure);
    syncing_ = false;
}

} // namespace velloran::app
