// The look panel's lighting group: the preset, quality, three light rows, environment, tone map,
// background, shadows and occlusion.
#include "app/panels/LookPanel.h"

#include "app/lookdev/lightAngles.h"
#include "app/panels/detail/makeSlider.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGraphicsOpacityEffect>

#include <cmath>

namespace velloran::app {

namespace {

// Room for a light slider's caption and its widest value side by side, in the fonts the slider
// draws them with.
int lightSliderMinimumWidth(const QString& caption, const QString& widestValue) {
    // Measured from the translated caption, so the minimum width follows the length of the
    // translation.
    return QFontMetrics(theme::uiFont(13, 600)).horizontalAdvance(caption) + 6 +
           QFontMetrics(theme::monoFont(13, 500)).horizontalAdvance(widestValue) + 12;
}

// Rounds for display only: 44.6 shows as 45 degrees, and -0.4 as 0 without a minus sign because
// lround gives an integer.
QString wholeDegrees(double v) { return QString::number(std::lround(v)) + QChar(0x00B0); }

} // namespace

// Loads a setup without emitting lightingChanged; a caller that needs the signal has to announce
// the change itself.
void LookPanel::setLighting(const LightingSetup& setup) {
    lighting_ = setup;
    refreshLighting();
}

// Replaces the whole setup, so settings edited by hand before are lost. The controls are refreshed
// before the signal goes out, so receivers see panel and setup in agreement.
void LookPanel::applyLightingPreset(const QString& name) {
    lighting_ = lightingPreset(name.toStdString());
    refreshLighting();
    emit lightingChanged();
}

// The pointer to member lets one helper serve the float settings. The getter and setter reach into
// lighting_ at the time they are called, so they stay correct after setLighting or a preset
// replaces the whole setup.
ValueSlider* LookPanel::lightingSlider(QFormLayout* form, const char* name, const QString& caption,
                                       double min, double max, double step, int decimals,
                                       float LightingSetup::*field) {
    return slider(
        form, name, caption, min, max, step, decimals,
        [this, field] { return double(lighting_.*field); },
        [this, field](double v) {
            lighting_.*field = float(v);
            // A value changed by hand no longer matches the named preset, so the setup loses its
            // name.
            lighting_.name.clear();
        },
        Target::Lighting, 7);
}

void LookPanel::refreshLighting() {
    // Setting a control's value fires the same signals as a user's edit. While this flag is true
    // the handlers connected in buildLightingGroup and addLightRow write nothing, so a refresh
    // neither copies half-updated controls back into lighting_ nor emits lightingChanged.
    updating_ = true;
    showPresetName(lightingPresetCombo_, lighting_.name);
    qualityCombo_->setCurrentIndex(lighting_.quality);
    environmentCombo_->setCurrentIndex(lighting_.environment);
    toneMapCombo_->setCurrentIndex(lighting_.toneMap);
    backgroundCombo_->setCurrentIndex(lighting_.background);
    occlusionCheck_->setChecked(lighting_.ambientOcclusion);
    // The loop goes over the rows, not the lights: a setup with one light leaves the other rows
    // disabled, and lights beyond the last row stay in lighting_ without controls.
    for (std::size_t i = 0; i < lightRows_.size(); ++i) {
        const LightRow& row = lightRows_[i];
        const bool exists = i < lighting_.lights.size();
        row.row->setEnabled(exists);
        // The effect is what fades the row, so it is on exactly when the light is missing.
        // addLightRow installs one on each row, which is why the pointer is used without a check.
        row.row->graphicsEffect()->setEnabled(!exists);
        if (!exists) {
            // Only this box is reset; the sliders keep their last values, which reach no light
            // because lightRowEdited ignores an index without one.
            row.enabled->setChecked(false);
            continue;
        }
        const Light& light = lighting_.lights[i];
        // The setup stores a direction vector, so the two angles are worked out afresh on each
        // refresh.
        const LightAngles angles = lightAngles(light.direction);
        row.enabled->setChecked(light.enabled);
        row.enabled->setToolTip(QString::fromStdString(light.name));
        row.azimuth->setValue(angles.azimuth);
        row.elevation->setValue(angles.elevation);
        row.intensity->setValue(light.intensity);
        row.shadows->setChecked(light.shadows);
    }
    // These have to run while updating_ is still true, for the same reason as the controls above.
    for (const auto& refresh : lightingRefreshers_)
        refresh();
    updating_ = false;
}

// Writes back only the field whose control changed, so the light's other values stay exactly as
// loaded instead of passing through the sliders. The index check covers rows that have no light in
// the current setup.
void LookPanel::lightRowEdited(int index, const QObject* control) {
    if (updating_ || index >= static_cast<int>(lighting_.lights.size()))
        return;
    const LightRow& row = lightRows_[static_cast<std::size_t>(index)];
    Light& light = lighting_.lights[static_cast<std::size_t>(index)];
    // Azimuth and elevation share the last branch because the direction depends on both: moving
    // either slider recomputes the whole vector from the two values.
    if (control == row.enabled)
        light.enabled = row.enabled->isChecked();
    else if (control == row.shadows)
        light.shadows = row.shadows->isChecked();
    else if (control == row.intensity)
        light.intensity = float(row.intensity->value());
    else
        light.direction =
            directionFromAngles(float(row.azimuth->value()), float(row.elevation->value()));
    lighting_.name.clear();
    emit lightingChanged();
}

// Rows must be added in index order from 0, because refreshLighting and lightRowEdited use a row's
// position in lightRows_ as the index of its light.
void LookPanel::addLightRow(QFormLayout* form, int index) {
    auto* widget = new QWidget(form->parentWidget());
    widget->setObjectName(QStringLiteral("light%1").arg(index));
    // Two lines: the angles, then the intensity and the shadows box; in one line, at the
    // slot's width, the sliders would be too narrow for their captions and values.
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* angles = new QHBoxLayout;
    auto* strength = new QHBoxLayout;
    angles->setSpacing(12);
    strength->setSpacing(12);
    column->addLayout(angles);
    column->addLayout(strength);
    // The sliders draw no disabled look of their own: a row without a light fades as a whole.
    auto* fade = new QGraphicsOpacityEffect(widget);
    fade->setOpacity(0.4);
    // Starts switched off; refreshLighting turns it on for a row without a light.
    fade->setEnabled(false);
    widget->setGraphicsEffect(fade);
    // Object names count from 0 while the visible label counts from 1: the first row, labelled
    // "Light 1", holds light0Enabled and light0Azimuth.
    const auto name = [index](const char* part) {
        return QStringLiteral("light%1%2").arg(index).arg(QLatin1String(part));
    };

    LightRow row{};
    row.row = widget;
    row.enabled = new QCheckBox(widget);
    row.enabled->setObjectName(name("Enabled"));
    // A placeholder until refreshLighting puts the light's own name here.
    row.enabled->setToolTip(tr("On"));
    const QString azimuthCaption = tr("Azimuth");
    row.azimuth = detail::makeSlider(azimuthCaption, -180, 180, 5, 0, widget);
    row.azimuth->setObjectName(name("Azimuth"));
    row.azimuth->setFormatter(wholeDegrees);
    row.azimuth->setToolTip(tr("Azimuth around the vertical, degrees"));
    const QString elevationCaption = tr("Elevation");
    row.elevation = detail::makeSlider(elevationCaption, -90, 90, 5, 0, widget);
    row.elevation->setObjectName(name("Elevation"));
    row.elevation->setFormatter(wholeDegrees);
    row.elevation->setToolTip(tr("Elevation above the horizon, degrees"));
    const QString intensityCaption = tr("Intensity");
    row.intensity = detail::makeSlider(intensityCaption, 0, 50, 0.25, 2, widget);
    row.intensity->setObjectName(name("Intensity"));
    row.intensity->setFill(theme::yellow());
    row.intensity->setToolTip(tr("Intensity"));
    row.shadows = new QCheckBox(tr("shadows"), widget);
    row.shadows->setObjectName(name("Shadows"));
    row.shadows->setToolTip(
        tr("Casts a deep opacity map: hair-on-hair shadows, the scalp in them"));
    // The longest text wholeDegrees can give in these ranges. Elevation stops at -90 but uses the
    // same text, so both angle sliders reserve equal room for their values.
    const QString widestAngle = QStringLiteral("-180") + QChar(0x00B0);
    row.azimuth->setMinimumWidth(lightSliderMinimumWidth(azimuthCaption, widestAngle));
    row.elevation->setMinimumWidth(lightSliderMinimumWidth(elevationCaption, widestAngle));
    row.intensity->setMinimumWidth(
        lightSliderMinimumWidth(intensityCaption, QStringLiteral("50.00")));
    angles->addWidget(row.enabled);
    angles->addWidget(row.azimuth, 1);
    angles->addWidget(row.elevation, 1);
    // Indents the second line by the enabled box and the gap after it, so the intensity slider
    // starts below the azimuth slider.
    strength->addSpacing(row.enabled->sizeHint().width() + angles->spacing());
    strength->addWidget(row.intensity, 1);
    strength->addWidget(row.shadows);
    form->addRow(tr("Light %1").arg(index + 1), widget);
    lightRows_.push_back(row);

    // Connected last, so setting up the controls above triggers no edit. Each lambda captures its
    // own control, which is how lightRowEdited knows what changed.
    for (QCheckBox* box : {row.enabled, row.shadows})
        connect(box, &QCheckBox::toggled, this, [this, index, box] { lightRowEdited(index, box); });
    for (ValueSlider* s : {row.azimuth, row.elevation, row.intensity})
        connect(s, &ValueSlider::valueChanged, this,
                [this, index, s] { lightRowEdited(index, s); });
}

void LookPanel::buildLightingGroup(QFormLayout* form) {
    // A light row needs about 270 pixels: at the slot's 380 it goes under its label.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    QWidget* parent = form->parentWidget();
    // The items go in before the caller connects a signal; adding items to an empty combo box
    // selects the first one, which would otherwise look like a user's choice.
    const auto combo = [&](const char* name, const QString& label, const QStringList& items) {
        auto* box = new QComboBox(parent);
        box->setObjectName(QString::fromUtf8(name));
        box->addItems(items);
        form->addRow(label, box);
        return box;
    };

    QStringList presets;
    for (const std::string& preset : lightingPresetNames())
        presets.append(QString::fromStdString(preset));
    lightingPresetCombo_ = combo("lightingPreset", tr("Preset"), presets);
    // The preset names are shown untranslated because the text itself is the key passed to
    // lightingPreset. The flag check keeps a refresh that shows a preset's name from applying that
    // preset again.
    connect(lightingPresetCombo_, &QComboBox::currentTextChanged, this,
            [this](const QString& text) {
                if (!updating_)
                    applyLightingPreset(text);
            });

    qualityCombo_ = combo("quality", tr("Quality"), {tr("Interactive"), tr("Refine when idle")});
    qualityCombo_->setToolTip(
        tr("Refine: once nothing moves, the viewport keeps accumulating jittered frames "
           "(anti-aliasing, exact strand transparency, every environment light, softer shadows) "
           "until the image converges"));
    // Changing the quality keeps the preset's name, unlike changing the environment below.
    connect(qualityCombo_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (updating_)
            return;
        lighting_.quality = i;
        emit lightingChanged();
    });

    for (int i = 0; i < 3; ++i)
        addLightRow(form, i);

    // The item's position is the value stored in the setup, here as in the quality, tone map and
    // background lists: choosing "Sky" stores 2. Reordering the items would change what existing
    // setups mean.
    environmentCombo_ = combo("environment", tr("Environment"),
                              {tr("None"), tr("Studio"), tr("Sky"), tr("Overcast"), tr("Sunset")});
    connect(environmentCombo_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (updating_)
            return;
        lighting_.environment = i;
        lighting_.name.clear();
        emit lightingChanged();
    });

    lightingSlider(form, "environmentIntensity", tr("Environment intensity"), 0, 10, 0.1, 2,
                   &LightingSetup::environmentIntensity);
    lightingSlider(form, "environmentRotation", tr("Environment rotation"), -180, 180, 10, 0,
                   &LightingSetup::environmentRotation);
    lightingSlider(form, "exposure", tr("Exposure (EV)"), -10, 10, 0.25, 2,
                   &LightingSetup::exposure);

    // Render settings: they leave the lighting preset named.
    toneMapCombo_ = combo("toneMap", tr("Tone map"), {tr("None"), tr("ACES"), tr("AgX")});
    connect(toneMapCombo_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (updating_)
            return;
        lighting_.toneMap = i;
        emit lightingChanged();
    });
    backgroundCombo_ = combo("background", tr("Background"),
                             {tr("Solid color"), tr("Gradient"), tr("Environment")});
    connect(backgroundCombo_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (updating_)
            return;
        lighting_.background = i;
        emit lightingChanged();
    });

    lightingSlider(form, "backgroundIntensity", tr("Background intensity"), 0, 4, 0.1, 2,
                   &LightingSetup::backgroundIntensity);
    lightingSlider(form, "shadowSoftness", tr("Shadow softness"), 0.05, 10, 0.25, 2,
                   &LightingSetup::shadowSoftness);

    occlusionCheck_ = new QCheckBox(parent);
    occlusionCheck_->setObjectName(QStringLiteral("occlusion"));
    form->addRow(tr("Ambient occlusion"), occlusionCheck_);
    // Like the tone map and background, this leaves the preset's name in place.
    connect(occlusionCheck_, &QCheckBox::toggled, this, [this](bool on) {
        if (updating_)
            return;
        lighting_.ambientOcclusion = on;
        emit lightingChanged();
    });
}

} // namespace velloran::app
