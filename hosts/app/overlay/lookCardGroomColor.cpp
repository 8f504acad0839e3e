// The top of the Material page: the hair swatches and the groom's HairColor node.
#include "app/overlay/LookCard.h"

#include "app/overlay/hairColorFormat.h"
#include "app/overlay/lookPresetsKeeping.h"
#include "app/ui/ColorEditor.h"
#include "app/ui/RoundButton.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QBoxLayout>
#include <QLabel>

#include <cmath>
#include <utility>

namespace velloran::app {

namespace {

// One entry of the swatch row. The name is passed to applyMaterialPreset and also ends the
// button's object name.
struct Swatch {
    const char* name;
    QColor fill; // invalid: the groom's own pigment, drawn as the logo
    const char* toolTip;
};

// The tool tips are only marked for translation here; tr() translates them when the buttons are
// built, so the context named in each macro must stay that of LookCard.
const Swatch hairSwatches[] = {
    {"groom", QColor(),
     QT_TRANSLATE_NOOP("velloran::app::LookCard", "The groom's own pigment (its HairColor node)")},
    {"black", QColor(27, 23, 21), QT_TRANSLATE_NOOP("velloran::app::LookCard", "Black")},
    {"brown", QColor(90, 58, 34), QT_TRANSLATE_NOOP("velloran::app::LookCard", "Brown")},
    {"blonde", QColor(217, 185, 122), QT_TRANSLATE_NOOP("velloran::app::LookCard", "Blonde")},
    {"red", QColor(156, 59, 30), QT_TRANSLATE_NOOP("velloran::app::LookCard", "Red")},
    {"white", QColor(232, 226, 214), QT_TRANSLATE_NOOP("velloran::app::LookCard", "White")},
    {"dyed", QColor(163, 107, 255), QT_TRANSLATE_NOOP("velloran::app::LookCard", "Dyed")},
};

} // namespace

// Builds the widgets in the order they appear, from the swatches down to the "More settings"
// button. The rows get no values here: updateGroomColor fills them from groomColor_ or material_
// and decides which are visible.
void LookCard::buildGroomColor(QBoxLayout* layout) {
    QWidget* page = layout->parentWidget();
    auto* swatchRow = new QWidget(page);
    auto* swatchLayout = new QHBoxLayout(swatchRow);
    swatchLayout->setContentsMargins(0, 0, 0, 0);
    swatchLayout->setSpacing(3);
    for (const Swatch& swatch : hairSwatches) {
        auto* button = new RoundButton(swatchRow);
        button->setObjectName(QStringLiteral("swatch_") + QString::fromUtf8(swatch.name));
        button->setDiameter(28);
        button->setCheckable(true);
        button->setToolTip(tr(swatch.toolTip));
        // QColor() is invalid, which marks the "groom" entry: it gets a wash and the untinted logo
        // instead of a hair colour.
        if (swatch.fill.isValid()) {
            button->setFill(swatch.fill, swatch.fill);
        } else {
            button->setFill(theme::washLight(), theme::washLight());
            button->setIcon(QStringLiteral(":/velloran/icons/ui_logo.svg"), 20);
            button->setIconUntinted(true);
        }
        button->setCheckedRing(theme::text(), 3);
        const std::string name = swatch.name;
        connect(button, &QAbstractButton::clicked, this,
                [this, name] { applyMaterialPreset(name); });
        swatchLayout->addWidget(button);
        // Both vectors grow together, because showSwatchRing pairs a button with its name by
        // index.
        swatchButtons_.push_back(button);
        swatchNames_.push_back(name);
    }
    swatchLayout->addStretch(1);
    layout->addWidget(swatchRow);

    groomMode_ = new Segmented(page);
    groomMode_->setObjectName(QStringLiteral("groomMode"));
    groomMode_->setItems({{tr("Natural"), theme::red(), theme::white(), QString()},
                          {tr("Picked color"), theme::red(), theme::white(), QString()}});
    groomMode_->setBackground(theme::washLight());
    groomMode_->setSegmentHeight(28);
    groomMode_->setPadding(3);
    groomMode_->setSegmentPadding(10);
    groomMode_->setFontSize(12);
    groomMode_->setStretch(true);
    groomMode_->setToolTip(
        tr("HairColor's mode. Natural (melanin): the pigment (melanin, redness), as real hair. "
           "Picked color (color): the color you pick, rendered as picked (white hair: white)"));
    // The guard ignores a change raised while updateGroomColor sets the current segment, and one
    // made when there is no node to edit.
    connect(groomMode_, &Segmented::changed, this, [this](int index) {
        if (updating_ || groomColor_.node.empty())
            return;
        // The index follows the order of setItems: 1 is "Picked color" and emits "color", 0 is
        // "Natural" and emits "melanin". The rows are switched before the signal goes out.
        groomColor_.picked = index == 1;
        updateGroomColor();
        emit groomModeChosen(groomColor_.picked ? "color" : "melanin");
    });
    layout->addWidget(groomMode_);

    groomColorEditor_ = groomColorRow(layout, tr("Color"), "color", &GroomColor::color);
    // The editor's parent is kept as well, because updateGroomColor shows and hides that widget
    // rather than the editor alone.
    groomColorRow_ = groomColorEditor_->parentWidget();
    // The last argument is the fallback for a graph without a HairColor node: the slider then
    // edits the viewport material, and pigmentSource 2 ("This material" in the pigment list)
    // selects the values held there as the pigment.
    groomMelanin_ = groomSlider(layout, tr("Melanin (groom)"), theme::yellow(), "melanin",
                                &GroomColor::melanin, [this](double v) {
                                    material_.melanin = float(v);
                                    material_.pigmentSource = 2;
                                });
    groomRedness_ = groomSlider(layout, tr("Redness (groom)"), theme::red(), "redness",
                                &GroomColor::redness, [this](double v) {
                                    material_.melaninRedness = float(v);
                                    material_.pigmentSource = 2;
                                });
    // Roughness is not part of the pigment, so its fallback leaves pigmentSource as it is.
    groomRoughness_ =
        groomSlider(layout, tr("Roughness (groom)"), theme::blue(), "roughness",
                    &GroomColor::roughness, [this](double v) { material_.roughness = float(v); });
    groomTipColorEditor_ =
        groomColorRow(layout, tr("Tip color"), "tipColor", &GroomColor::tipColor);
    groomTipColorRow_ = groomTipColorEditor_->parentWidget();
    // This row and the two random ones have no counterpart in the fallback material; their
    // fallback is empty, and updateGroomColor hides them when there is no node.
    groomTipStrength_ = groomSlider(layout, tr("Tip strength"), theme::yellow(), "tipStrength",
                                    &GroomColor::tipStrength, {});
    groomHueRandom_ = groomSlider(layout, tr("Hue random"), theme::red(), "hueRandom",
                                  &GroomColor::hueRandom, {});
    groomSaturationRandom_ = groomSlider(layout, tr("Saturation random"), theme::blue(),
                                         "saturationRandom", &GroomColor::saturationRandom, {});

    groomHint_ = new QLabel(page);
    groomHint_->setObjectName(QStringLiteral("groomHint"));
    groomHint_->setWordWrap(true);
    groomHint_->setFont(theme::uiFont(12, 500));
    groomHint_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::textMuted().name()));
    layout->addWidget(groomHint_);

    moreButton_ = new RoundButton(page);
    moreButton_->setObjectName(QStringLiteral("moreSettings"));
    moreButton_->setText(tr("More settings"));
    moreButton_->setDiameter(34);
    moreButton_->setRadius(12);
    moreButton_->setFontSize(13);
    moreButton_->setFontWeight(600);
    moreButton_->setFill(theme::washFaint(), theme::washFaint());
    moreButton_->setTextColors(theme::textDim(), theme::textDim());
    moreButton_->setToolTip(
        tr("Every hair material parameter, and the surfaces (the scalp, the props, the eyes)"));
    connect(moreButton_, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded_); });
    layout->addWidget(moreButton_);
}

// Binds a 0 to 1 slider to one GroomColor field. The param string names the widget, selects the
// value format and identifies the edit in groomColorEdited, so it must match the name in the
// HairColor description. The member pointer lets one handler serve every such slider.
ValueSlider* LookCard::groomSlider(QBoxLayout* layout, const QString& caption, const QColor& fill,
                                   const std::string& param, float GroomColor::*field,
                                   std::function<void(double)> fallback) {
    auto* row = new ValueSlider(layout->parentWidget());
    row->setObjectName(QStringLiteral("groom_") + QString::fromStdString(param));
    row->setStacked(true);
    row->setCaption(caption);
    row->setRange(0, 1);
    row->setFill(fill);
    row->setFormatter(hairColorFormat(param));
    layout->addWidget(row);
    // The two signals share a handler and differ in the live flag: true for each change of value,
    // false once the slider is released.
    connect(row, &ValueSlider::valueChanged, this, [this, row, param, field, fallback] {
        groomSliderMoved(row, param, field, fallback, true);
    });
    connect(row, &ValueSlider::released, this, [this, row, param, field, fallback] {
        groomSliderMoved(row, param, field, fallback, false);
    });
    return row;
}

// Routes a slider's value to one of two records: the groom's HairColor values when a node exists,
// else the viewport material through the fallback. Nothing happens while updating_ is set, since
// the value then comes from the card itself.
void LookCard::groomSliderMoved(ValueSlider* slider, const std::string& param,
                                float GroomColor::*field,
                                const std::function<void(double)>& fallback, bool live) {
    if (updating_)
        return;
    if (groomColor_.node.empty()) {
        // An empty std::function throws when called, and some sliders pass one, hence the test.
        if (fallback)
            fallback(slider->value());
        markEdited(Target::Material);
        return;
    }
    // Dragging Melanin to 0.4 stores 0.4f in groomColor_.melanin, drops the material's preset
    // name, moves the ring if needed and emits ("melanin", 0.4, true).
    groomColor_.*field = float(slider->value());
    material_.name.clear();
    // Only the ring is worked out again; the slider already shows the new value, so the full
    // updateGroomColor is not needed.
    showSwatchRing();
    emit groomColorEdited(param, slider->value(), live);
}

// The colour counterpart of groomSlider, but without a fallback: an edit without a node is
// dropped. The editor is returned so that the caller can fill it later and reach its row through
// the parent.
ColorEditor* LookCard::groomColorRow(QBoxLayout* layout, const QString& caption,
                                     const std::string& param, RGB GroomColor::*field) {
    ColorEditor* editor = nullptr;
    // The editor comes back through the pointer argument and is used at once, so colorRowWidget
    // has to set it.
    colorRowWidget(layout, caption, &editor);
    editor->setObjectName(QStringLiteral("groom_") + QString::fromStdString(param));
    connect(editor, &ColorEditor::edited, this, [this, editor, param, field](bool live) {
        if (updating_ || groomColor_.node.empty())
            return;
        // The field is written first and the signal carries that stored value, so the listener and
        // the card hold the same colour.
        groomColor_.*field = editor->color();
        emit groomColorPicked(param, groomColor_.*field, live);
    });
    return editor;
}

// Takes one of two paths. With a HairColor node, a hair swatch changes the groom's pigment;
// without one, or for the "groom" swatch, the viewport material itself is replaced by the preset.
// Both refresh the card before they emit, so the controls are up to date when listeners run.
void LookCard::applyMaterialPreset(const std::string& name) {
    if (!groomColor_.node.empty() && name != "groom") {
        const HairMaterial preset = hairMaterialPreset(name);
        // Only the pigment is taken from the preset; the groom's roughness, tip and random values
        // keep what they had.
        groomColor_.melanin = preset.melanin;
        groomColor_.redness = preset.melaninRedness;
        // Melanin and redness belong to the Natural mode, so the picked colour has to give way.
        // showSwatchRing also matches a hair swatch only in that mode.
        groomColor_.picked = false;
        // Source 0 is "Groom melanin channels": an earlier choice of "This material" would
        // otherwise keep the viewport values in the render.
        material_.pigmentSource = 0;
        material_.name = name;
        refresh();
        // Two signals, because both records changed: the groom's pigment and the material's source
        // and name.
        emit groomSwatchChosen(name);
        emit materialEdited();
        return;
    }
    material_ = hairPresetKeepingWidth(material_, name);
    refresh();
    emit materialEdited();
}

// With a HairColor node the ring shows the groom's pigment, so that undo and redo move it with
// the values: the hair swatch whose pigment the node holds, else the groom swatch while the
// viewport takes the groom's own. Without a node it names the viewport material's preset.
void LookCard::showSwatchRing() {
    // Without a node this name decides alone; an edited material has an empty name, which equals
    // no swatch, so no ring is drawn.
    std::string ringed = material_.name;
    if (!groomColor_.node.empty()) {
        ringed = material_.pigmentSource == 0 ? "groom" : "";
        constexpr float near = 1e-4f;
        // A hair swatch that matches replaces the "groom" default set above. The tolerance absorbs
        // small float differences: with a preset melanin of 0.3, a node value of 0.30005 still
        // matches and 0.301 does not. Redness has to match as well.
        for (const std::string& name : swatchNames_) {
            const HairMaterial preset = hairMaterialPreset(name);
            if (name != "groom" && !groomColor_.picked &&
                std::abs(groomColor_.melanin - preset.melanin) < near &&
                std::abs(groomColor_.redness - preset.melaninRedness) < near)
                ringed = name;
        }
    }
    // The earlier value is saved rather than assumed false: updateGroomColor calls this with
    // updating_ already true, and resetting it to false would drop the caller's guard halfway
    // through.
    const bool was = std::exchange(updating_, true);
    // A click toggles a checkable button by itself, so every button's state is written here and
    // not just the ringed one's. setChecked does not emit clicked, so no preset is applied again.
    for (std::size_t i = 0; i < swatchButtons_.size(); ++i)
        swatchButtons_[i]->setChecked(swatchNames_[i] == ringed);
    updating_ = was;
}

// Copies the records into the widgets and chooses the rows to show. Melanin, redness and roughness
// serve both cases: they show groomColor_ when a node exists and material_ otherwise, matching
// where groomSliderMoved writes. Call it after any change to the node, the mode or pigmentSource.
void LookCard::updateGroomColor() {
    // Setting the widgets below can raise their change signals; with the flag up the handlers
    // return and do not write the values back as edits.
    const bool was = std::exchange(updating_, true);
    showSwatchRing();
    const bool hasNode = !groomColor_.node.empty();
    // A picked flag left over without a node counts as false, so the melanin and redness sliders
    // stay visible for the viewport material.
    const bool picked = hasNode && groomColor_.picked;
    groomMelanin_->setValue(hasNode ? groomColor_.melanin : material_.melanin);
    groomRedness_->setValue(hasNode ? groomColor_.redness : material_.melaninRedness);
    groomRoughness_->setValue(hasNode ? groomColor_.roughness : material_.roughness);
    groomMode_->setVisible(hasNode);
    groomMode_->setCurrent(picked ? 1 : 0);
    // With a node in picked mode the colour row replaces melanin and redness; roughness is shown
    // in every case.
    groomColorRow_->setVisible(picked);
    groomColorEditor_->setColor(groomColor_.color);
    groomMelanin_->setVisible(!picked);
    groomRedness_->setVisible(!picked);
    groomTipColorRow_->setVisible(hasNode);
    groomTipColorEditor_->setColor(groomColor_.tipColor);
    groomTipStrength_->setValue(groomColor_.tipStrength);
    groomHueRandom_->setValue(groomColor_.hueRandom);
    groomSaturationRandom_->setValue(groomColor_.saturationRandom);
    for (ValueSlider* row : {groomTipStrength_, groomHueRandom_, groomSaturationRandom_})
        row->setVisible(hasNode);
    // The Look Settings panel has pigment sliders of the same names: each caption says which
    // record it edits, the hint which one the render takes.
    const auto caption = [](ValueSlider* slider, const QString& text) {
        if (slider->caption() != text) // a new caption lays the card out again
            slider->setCaption(text);
    };
    caption(groomMelanin_, hasNode ? tr("Melanin (groom)") : tr("Melanin (viewport)"));
    caption(groomRedness_, hasNode ? tr("Redness (groom)") : tr("Redness (viewport)"));
    caption(groomRoughness_, hasNode ? tr("Roughness (groom)") : tr("Roughness (viewport)"));
    const QString node = QString::fromStdString(groomColor_.node);
    // The hint has three cases: no node, a node overridden by pigmentSource 2, and a node whose
    // values are used, which covers the sources 0 and 1.
    if (!hasNode)
        groomHint_->setText(tr("No HairColor node in the graph: viewport only"));
    else if (material_.pigmentSource == 2)
        groomHint_->setText(tr("The groom's %1 node, saved with it. The render uses the viewport "
                               "values instead (More settings: Pigment is This material)")
                                .arg(node));
    else
        groomHint_->setText(
            tr("The groom's %1 node, saved with it: the render uses these").arg(node));
    updating_ = was;
}

} // namespace velloran::app
