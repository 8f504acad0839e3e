// The Lighting page: presets, exposure, three light rows, environment, tone map, background.
#include "app/overlay/LookCard.h"

#include "app/lookdev/lightAngles.h"
#include "app/overlay/lookPresetsKeeping.h"
#include "app/overlay/rgbConversions.h"
#include "app/ui/ColorEditor.h"
#include "app/ui/RoundButton.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/brushList.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>

namespace velloran::app {

namespace {

// The number of rows built, whatever the setup holds. fillLightRows hides the rows without a
// light; a light beyond the third gets no row.
constexpr int lightRowCount = 3;

} // namespace

// Builds the page from top to bottom. A control wired here has two halves: a handler that stores
// an edit in lighting_ unless updating_ is set, and an entry in lightingRefreshers_ that writes
// the stored value back into the control. The light rows are filled by fillLightRows instead.
void LookCard::buildLighting(QBoxLayout* layout) {
    QWidget* page = layout->parentWidget();
    auto* grid = new QWidget(page);
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(6);
    const std::string presets[] = {"studio", "daylight", "overcast", "sunset", "rim"};
    for (int i = 0; i < 5; ++i) {
        const std::string& name = presets[i];
        auto* button = new RoundButton(grid);
        button->setObjectName(QStringLiteral("lightingPreset_") + QString::fromStdString(name));
        button->setText(theme::brushLabel(name));
        button->setDiameter(28);
        button->setPadding(9);
        button->setFontSize(11);
        button->setFontWeight(700);
        button->setFill(theme::washLight(), theme::accent(theme::yellow()));
        button->setTextColors(theme::textSoft(), theme::accentText(theme::ink()));
        button->setCheckable(true);
        // The name refers into a local array, but capturing it by value copies the string, so the
        // handler remains valid after this function returns.
        connect(button, &QAbstractButton::clicked, this,
                [this, name] { applyLightingPreset(name); });
        // Three buttons to a row: index 2 (overcast) goes to row 0, column 2, and index 3 (sunset)
        // to row 1, column 0.
        gridLayout->addWidget(button, i / 3, i % 3);
        lightingPresetButtons_.push_back(button);
        lightingPresetNames_.push_back(name);
    }
    layout->addWidget(grid);

    lightingSlider(layout, "lighting_exposure", tr("Exposure (EV)"), theme::yellow(), -4, 4, 2,
                   &LightingSetup::exposure);
    // Built in index order, because each row is appended to lightRows_ and later found there by
    // the index its handlers captured.
    for (int i = 0; i < lightRowCount; ++i)
        buildLightRow(layout, i);

    header(layout, tr("Environment"), 7, Target::Lighting);
    QComboBox* environment =
        comboRow("lighting_environment", page,
                 {tr("None"), tr("Studio"), tr("Sky"), tr("Overcast"), tr("Sunset")},
                 tr("A generated environment: its light on the hair, and the background when "
                    "chosen"));
    // The item's position is stored as the environment, from 0 for None to 4 for Sunset. The setup
    // then differs from its preset, so the name is cleared.
    connect(environment, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (updating_)
            return;
        lighting_.environment = index;
        lighting_.name.clear();
        emit lightingEdited();
    });
    // The refresher triggers the handler above when the index changes, so it relies on updating_
    // being set; without it the preset's name would be lost.
    lightingRefreshers_.push_back(
        [this, environment] { environment->setCurrentIndex(lighting_.environment); });
    layout->addWidget(environment);
    lightingSlider(layout, "lighting_environmentIntensity", tr("Intensity"), theme::blue(), 0, 4, 2,
                   &LightingSetup::environmentIntensity);
    lightingSlider(layout, "lighting_environmentRotation", tr("Rotation"), theme::blue(), -180, 180,
                   0, &LightingSetup::environmentRotation);

    header(layout, tr("Tone map"), 7, Target::Lighting);
    Segmented* toneMap = segmentedRow("lighting_toneMap", {tr("None"), tr("ACES"), tr("AgX")}, page,
                                      tr("The display transform after exposure"));
    // The preset's name is kept here: a change of tone map does not end the preset, as a change of
    // environment does.
    connect(toneMap, &Segmented::changed, this, [this](int index) {
        if (updating_)
            return;
        lighting_.toneMap = index;
        emit lightingEdited();
    });
    lightingRefreshers_.push_back([this, toneMap] { toneMap->setCurrent(lighting_.toneMap); });
    layout->addWidget(toneMap);

    header(layout, tr("Background"), 7, Target::Lighting);
    Segmented* background = segmentedRow(
        "lighting_background", {tr("Solid"), tr("Gradient"), tr("Environment")}, page,
        tr("Behind the hair: a color (deep charcoal by default), a gradient of it, or the "
           "environment"));
    connect(background, &Segmented::changed, this, [this](int index) {
        if (updating_)
            return;
        lighting_.background = index;
        emit lightingEdited();
    });
    lightingRefreshers_.push_back(
        [this, background] { background->setCurrent(lighting_.background); });
    layout->addWidget(background);
    // The row works through two functions: one reads the colour as RGB, the other converts it back
    // and stores it. The setter emits nothing itself, unlike the handlers above.
    color(
        layout, "lighting_backgroundColor", tr("Background color"),
        [this] { return rgbOf(lighting_.backgroundColor); },
        [this](const RGB& c) {
            lighting_.backgroundColor = vec3fOf(c);
            lighting_.name.clear();
        },
        Target::Lighting, 7);
    lightingSlider(layout, "lighting_backgroundIntensity", tr("Background intensity"),
                   theme::blue(), 0, 4, 2, &LightingSetup::backgroundIntensity);
    lightingSlider(layout, "lighting_shadowSoftness", tr("Shadow softness"), theme::purple(), 0.05,
                   10, 2, &LightingSetup::shadowSoftness);

    auto* occlusion = new QCheckBox(tr("Ambient occlusion"), page);
    occlusion->setObjectName(QStringLiteral("lighting_ambientOcclusion"));
    occlusion->setToolTip(tr("A map from above: what the hair above hides of the sky"));
    // QCheckBox emits toggled for setChecked too, not just for a click, so the refresher below
    // would count as an edit without this guard.
    connect(occlusion, &QCheckBox::toggled, this, [this](bool on) {
        if (updating_)
            return;
        lighting_.ambientOcclusion = on;
        emit lightingEdited();
    });
    lightingRefreshers_.push_back(
        [this, occlusion] { occlusion->setChecked(lighting_.ambientOcclusion); });
    layout->addWidget(occlusion);
}

// Builds the controls of one light and connects them to editLight with the row's index. The index
// is captured rather than a pointer to the light, so the handlers still hold after a preset
// replaces the whole setup.
void LookCard::buildLightRow(QBoxLayout* layout, int index) {
    LightRow row;
    row.widget = new QWidget(layout->parentWidget());
    // Object names count from 1: index 0 gives "light1_azimuth".
    const QString prefix = QStringLiteral("light%1_").arg(index + 1);
    row.widget->setObjectName(prefix + QStringLiteral("row"));
    auto* rowLayout = new QVBoxLayout(row.widget);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    row.enabled = new QCheckBox(tr("Light %1").arg(index + 1), row.widget);
    row.enabled->setObjectName(prefix + QStringLiteral("enabled"));
    row.enabled->setFont(theme::uiFont(13, 700));
    top->addWidget(row.enabled, 1);
    row.color = new ColorEditor(row.widget);
    row.color->setObjectName(prefix + QStringLiteral("color"));
    // As wide as its field needs for "#RRGGBB" in the card's font.
    row.color->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row.color->setToolTip(tr("The light's color"));
    top->addWidget(row.color);
    rowLayout->addLayout(top);

    // This helper captures by reference and is used only within this function. The handlers it
    // connects outlive the call, so they capture by value.
    const auto lightSlider = [&](const char* part, const QString& caption, const QColor& fill,
                                 double min, double max, int decimals, bool angle) {
        auto* slider = new ValueSlider(row.widget);
        slider->setObjectName(prefix + QString::fromUtf8(part));
        slider->setStacked(true);
        slider->setCaption(caption);
        slider->setRange(min, max);
        slider->setFill(fill);
        // Fixed notation with the given decimals: 1.5 shows as "1.50" for the intensity, and the
        // angles show no decimals.
        slider->setFormatter([decimals](double v) { return QString::number(v, 'f', decimals); });
        rowLayout->addWidget(slider);
        // No refresh follows a slider edit, as the slider already shows its value. The angle flag
        // tells editLight whether the direction may be rewritten.
        connect(slider, &ValueSlider::valueChanged, this,
                [this, index, angle] { editLight(index, false, angle); });
        return slider;
    };
    row.azimuth = lightSlider("azimuth", tr("Azimuth"), theme::blue(), -180, 180, 0, true);
    row.elevation = lightSlider("elevation", tr("Elevation"), theme::blue(), -90, 90, 0, true);
    row.intensity = lightSlider("intensity", tr("Intensity"), theme::yellow(), 0, 10, 2, false);

    row.shadows = new QCheckBox(tr("Shadows (deep opacity map)"), row.widget);
    row.shadows->setObjectName(prefix + QStringLiteral("shadows"));
    row.shadows->setToolTip(
        tr("Casts a deep opacity map: hair-on-hair shadows, the scalp in them"));
    rowLayout->addWidget(row.shadows);

    connect(row.enabled, &QCheckBox::toggled, this,
            [this, index] { editLight(index, true, false); });
    connect(row.shadows, &QCheckBox::toggled, this,
            [this, index] { editLight(index, true, false); });
    // While a colour is being dragged the card is not refreshed; the final edit, with live false,
    // refreshes it.
    connect(row.color, &ColorEditor::edited, this,
            [this, index](bool live) { editLight(index, !live, false); });
    layout->addWidget(row.widget);
    // The row is copied into the vector, so all its pointers have to be set by now. The widgets
    // themselves belong to their Qt parents.
    lightRows_.push_back(row);
}

// Stores a whole row in its light, whichever control was moved. The angles are the exception and
// are converted only when angleEdited is set; refreshAfter asks for a refresh of the card before
// the signal.
void LookCard::editLight(int index, bool refreshAfter, bool angleEdited) {
    // A row can exist without a light: with two lights, index 2 stops here instead of reading past
    // the end.
    if (updating_ || index >= static_cast<int>(lighting_.lights.size()))
        return;
    const LightRow& row = lightRows_[static_cast<std::size_t>(index)];
    Light& light = lighting_.lights[static_cast<std::size_t>(index)];
    // Every control is read, so a colour edit stores the shown intensity and check marks too. The
    // row must therefore have been filled from this light beforehand.
    light.enabled = row.enabled->isChecked();
    // The angles shown are whole degrees: read back for another edit, they would move the light.
    if (angleEdited)
        light.direction =
            directionFromAngles(float(row.azimuth->value()), float(row.elevation->value()));
    light.intensity = float(row.intensity->value());
    light.color = vec3fOf(row.color->color());
    light.shadows = row.shadows->isChecked();
    lighting_.name.clear();
    if (refreshAfter)
        refresh();
    emit lightingEdited();
}

// Copies the lights into their rows. It does not set updating_ itself, so the caller has to:
// otherwise the first setChecked that changes a box would run editLight, which would overwrite the
// light with the values still in the other controls.
void LookCard::fillLightRows() {
    for (std::size_t i = 0; i < lightRows_.size(); ++i) {
        const LightRow& row = lightRows_[i];
        // With two lights, rows 0 and 1 are shown and row 2 is hidden. The check below then skips
        // it, as there is no light to read.
        row.widget->setVisible(i < lighting_.lights.size());
        if (i >= lighting_.lights.size())
            continue;
        const Light& light = lighting_.lights[i];
        // The light stores a direction only; azimuth and elevation are worked out anew at each
        // fill.
        const LightAngles angles = lightAngles(light.direction);
        row.enabled->setChecked(light.enabled);
        row.enabled->setText(light.name.empty() ? tr("Light %1").arg(i + 1)
                                                : theme::brushLabel(light.name));
        row.azimuth->setValue(angles.azimuth);
        row.elevation->setValue(angles.elevation);
        row.intensity->setValue(light.intensity);
        row.color->setColor(rgbOf(light.color));
        row.shadows->setChecked(light.shadows);
    }
}

// The current setup is passed in along with the name and then replaced by the result. The refresh
// comes before the signal, so listeners find the card showing the new setup.
void LookCard::applyLightingPreset(const std::string& name) {
    lighting_ = lightingPresetKeepingRender(lighting_, name);
    refresh();
    emit lightingEdited();
}

} // namespace velloran::app
