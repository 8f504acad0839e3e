// The look panel's frame, its bound slider rows and the hair material group.
#include "app/panels/LookPanel.h"

#include "app/panels/detail/makeSlider.h"
#include "app/ui/ValueSlider.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace velloran::app {

namespace {

QStringList namesOf(const std::vector<std::string>& names) {
    QStringList list;
    for (const std::string& name : names)
        list.append(QString::fromStdString(name));
    return list;
}

// Which values the render takes for the pigment and the roughness: the groom's or the ones of
// this panel, which share their names with the Look card's HairColor sliders.
QString renderedPigmentText(int pigmentSource) {
    // The number is both the record's pigmentSource and the row index of the pigment combo, so the
    // cases have to keep the order in which buildHairGroup adds its items. Index 2, This material,
    // has no case of its own and takes the default, as would a number outside the list.
    switch (pigmentSource) {
    case 0:
        return LookPanel::tr("Rendered with the groom's pigment and roughness: its HairColor node, "
                             "on the Look card, saved with the groom. The (viewport) values below "
                             "count only with Pigment: This material.");
    case 1:
        return LookPanel::tr("Rendered with the groom's colour channels and its HairColor "
                             "roughness, saved with the groom. The (viewport) values below count "
                             "only with Pigment: This material.");
    default:
        return LookPanel::tr("Rendered with the (viewport) values below: the viewport's alone, "
                             "not saved with the groom.");
    }
}

} // namespace

// Both records start as presets, so the form has values to show before any setter is called. The
// three groups are built before the refresh calls, because refreshMaterial uses the combos through
// their member pointers, which are null until then, and runs the refreshers that building
// registers.
LookPanel::LookPanel(QWidget* parent)
    : QWidget(parent), material_(hairMaterialPreset("groom")), lighting_(lightingPreset("studio")) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("lookScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* contentLayout = new QVBoxLayout(content);
    scroll->setWidget(content);

    // Boxes are stacked in the order of the calls. The form returned belongs to its box, so
    // form->parentWidget() gives the builders the box as parent for the widgets they add.
    const auto group = [&](const char* name, const QString& title) {
        auto* box = new QGroupBox(title, content);
        box->setObjectName(QString::fromUtf8(name));
        contentLayout->addWidget(box);
        return new QFormLayout(box);
    };
    QFormLayout* hairForm = group("hairGroup", tr("Hair material (aiStandardHair)"));
    surfaceForm_ = group("surfacesGroup", tr("Surfaces (scalp, props, eyes)"));
    QFormLayout* lightingForm = group("lightingGroup", tr("Lighting"));
    contentLayout->addStretch(1);

    buildHairGroup(hairForm);
    buildSurfacesGroup(surfaceForm_);
    buildLightingGroup(lightingForm);
    refreshMaterial();
    refreshLighting();
    refreshSurface();
}

LookPanel::~LookPanel() = default;

// Ties one slider to a record in both directions: the setter goes into the valueChanged handler,
// the getter into the target's list of refreshers. Neither keeps a value of its own, so replacing
// a whole record needs no more than a run of that list.
ValueSlider* LookPanel::slider(QFormLayout* form, const char* name, const QString& caption,
                               double min, double max, double step, int decimals, Getter getter,
                               Setter setter, Target target, int kindMask) {
    ValueSlider* s = detail::makeSlider(caption, min, max, step, decimals, form->parentWidget());
    s->setObjectName(QString::fromUtf8(name));
    form->addRow(s);
    connect(s, &ValueSlider::valueChanged, this,
            [this, setter = std::move(setter), target](double v) {
                // A refresh moves the sliders too. Without this test a valueChanged raised by it
                // would count as an edit, dropping the preset's name and emitting a change nobody
                // made.
                if (updating_)
                    return;
                setter(v);
                // Deselecting makes the combo emit its text change with an empty text. The flag
                // has to be up meanwhile, or the hair combo's handler would call applyHairPreset
                // with that empty name and overwrite the value just set.
                updating_ = true;
                QComboBox* combo = target == Target::Material   ? hairPresetCombo_
                                   : target == Target::Lighting ? lightingPresetCombo_
                                                                : surfacePresetCombo_;
                combo->setCurrentIndex(-1);
                updating_ = false;
                // Emitted last, with the record written and the flag down: a receiver that reads
                // material() gets the new value, and one that calls setMaterial in reply runs an
                // ordinary refresh.
                if (target == Target::Material)
                    emit materialChanged();
                else if (target == Target::Lighting)
                    emit lightingChanged();
                else
                    markSurfaceEdited();
            });
    auto& refreshers = target == Target::Material   ? materialRefreshers_
                       : target == Target::Lighting ? lightingRefreshers_
                                                    : surfaceRefreshers_;
    refreshers.push_back([s, getter = std::move(getter)] { s->setValue(getter()); });
    // The mask matters for surface rows alone. Material rows pass 7, which is not looked at here.
    if (target == Target::Surface)
        kindRows_.push_back({s, kindMask});
    return s;
}

// Takes a pointer to member rather than an address, so getter and setter look the field up in
// whatever material_ holds when they run. The sliders work in double while the record keeps float,
// hence the casts both ways.
ValueSlider* LookPanel::materialSlider(QFormLayout* form, const char* name, const QString& caption,
                                       double min, double max, double step, int decimals,
                                       float HairMaterial::*field) {
    return slider(
        form, name, caption, min, max, step, decimals,
        [this, field] { return double(material_.*field); },
        [this, field](double v) {
            material_.*field = float(v);
            // An edited record is no longer the preset it came from. With the name left in place,
            // the next refreshMaterial would select that preset again beside values that differ
            // from it.
            material_.name.clear();
        },
        Target::Material, 7);
}

void LookPanel::setMaterial(const HairMaterial& material) {
    material_ = material;
    refreshMaterial();
}

void LookPanel::applyHairPreset(const QString& name) {
    // The refresh selects the preset in the combo under the updating_ flag, so a call from a
    // script does not come back here through the combo's handler. A call replaces every field,
    // edits made by slider included, and emits even when the preset was already shown.
    material_ = hairMaterialPreset(name.toStdString());
    refreshMaterial();
    emit materialChanged();
}

void LookPanel::showPresetName(QComboBox* combo, const std::string& name) {
    // findText compares the whole text, case included, and gives -1 when nothing matches, which
    // setCurrentIndex takes as no selection. Both ways of having no preset thus end in the same
    // state.
    combo->setCurrentIndex(name.empty() ? -1 : combo->findText(QString::fromStdString(name)));
}

void LookPanel::refreshMaterial() {
    // The flag is a plain bool, not a count: a refresher must not call anything that clears it, or
    // the remaining ones would run unguarded and their changes would be taken for edits.
    updating_ = true;
    showPresetName(hairPresetCombo_, material_.name);
    pigmentCombo_->setCurrentIndex(material_.pigmentSource);
    for (const auto& refresh : materialRefreshers_)
        refresh();
    updating_ = false;
}

void LookPanel::buildHairGroup(QFormLayout* form) {
    QWidget* parent = form->parentWidget();
    hairPresetCombo_ = new QComboBox(parent);
    hairPresetCombo_->setObjectName(QStringLiteral("hairPreset"));
    // Filling an empty combo makes its first item current and emits the text change. The items are
    // therefore added before the handler is connected; the other way round, building the panel
    // would apply the first preset over the record set in the constructor.
    hairPresetCombo_->addItems(namesOf(hairMaterialPresetNames()));
    form->addRow(tr("Preset"), hairPresetCombo_);
    connect(hairPresetCombo_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!updating_)
            applyHairPreset(text);
    });

    pigmentCombo_ = new QComboBox(parent);
    pigmentCombo_->setObjectName(QStringLiteral("pigment"));
    // The position is what the record stores: choosing the second item writes pigmentSource 1. A
    // new item inserted before the others would change the meaning of records that already hold a
    // number.
    pigmentCombo_->addItems(
        {tr("Groom melanin channels"), tr("Groom RGB channels"), tr("This material")});
    pigmentCombo_->setToolTip(
        tr("Where the pigment comes from: the groom's melanin and melaninRedness channels (as the "
           "Arnold translator reads them), its colorR/G/B channels as Arnold's base color, or the "
           "values below"));
    form->addRow(tr("Pigment"), pigmentCombo_);
    auto* pigmentNote = new QLabel(parent);
    pigmentNote->setObjectName(QStringLiteral("pigmentNote"));
    pigmentNote->setWordWrap(true);
    form->addRow(pigmentNote);
    // The combo's handler returns early during a refresh, so the note needs a refresher of its own
    // to follow a pushed record or a preset.
    materialRefreshers_.push_back([this, pigmentNote] {
        pigmentNote->setText(renderedPigmentText(material_.pigmentSource));
    });
    connect(pigmentCombo_, &QComboBox::currentIndexChanged, this, [this, pigmentNote](int i) {
        if (updating_)
            return;
        material_.pigmentSource = i;
        material_.name.clear();
        pigmentNote->setText(renderedPigmentText(i));
        emit materialChanged();
    });

    materialSlider(form, "melanin", tr("Melanin (viewport)"), 0, 1, 0.05, 3,
                   &HairMaterial::melanin);
    materialSlider(form, "melaninRedness", tr("Melanin redness (viewport)"), 0, 1, 0.05, 3,
                   &HairMaterial::melaninRedness);
    materialSlider(form, "melaninRandomize", tr("Melanin randomize"), 0, 1, 0.05, 3,
                   &HairMaterial::melaninRandomize);
    const QString components[] = {tr("Base color R"), tr("Base color G"), tr("Base color B")};
    const char* componentNames[] = {"dyeColorR", "dyeColorG", "dyeColorB"};
    // The three arrays run in parallel: i = 1 joins the object name dyeColorG, the caption for G
    // and Vec3f::y. These rows call slider directly because materialSlider takes a float member of
    // HairMaterial itself, not one nested in its dyeColor.
    float Vec3f::*const fields[] = {&Vec3f::x, &Vec3f::y, &Vec3f::z};
    for (int i = 0; i < 3; ++i) {
        // Copied into a local so that the lambdas can capture it by value; they are called long
        // after the loop and its arrays are gone.
        float Vec3f::*component = fields[i];
        slider(
            form, componentNames[i], components[i], 0, 1, 0.05, 3,
            [this, component] { return double(material_.dyeColor.*component); },
            [this, component](double v) {
                material_.dyeColor.*component = float(v);
                material_.name.clear();
            },
            Target::Material, 7);
    }
    materialSlider(form, "roughness", tr("Roughness (viewport)"), 0.02, 1, 0.05, 3,
                   &HairMaterial::roughness);
    materialSlider(form, "azimuthalRoughness", tr("Roughness azimuthal"), 0, 1, 0.05, 3,
                   &HairMaterial::azimuthalRoughness);
    materialSlider(form, "ior", tr("IOR"), 1, 2.5, 0.01, 3, &HairMaterial::ior);
    materialSlider(form, "shift", tr("Shift (degrees)"), 0, 10, 0.5, 2, &HairMaterial::shift);
    materialSlider(form, "rWeight", tr("Specular (R)"), 0, 2, 0.1, 3, &HairMaterial::rWeight);
    materialSlider(form, "trtWeight", tr("Specular 2 (TRT)"), 0, 2, 0.1, 3,
                   &HairMaterial::trtWeight);
    materialSlider(form, "ttWeight", tr("Transmission (TT)"), 0, 2, 0.1, 3,
                   &HairMaterial::ttWeight);
    materialSlider(form, "diffuse", tr("Diffuse"), 0, 1, 0.05, 3, &HairMaterial::diffuse);
    materialSlider(form, "multipleScattering", tr("Multiple scattering"), 0, 2, 0.1, 3,
                   &HairMaterial::multipleScattering);
    materialSlider(form, "widthScale", tr("Width scale"), 0.05, 20, 0.25, 3,
                   &HairMaterial::widthScale);
    materialSlider(form, "shadowDensity", tr("Shadow density"), 0, 4, 0.1, 3,
                   &HairMaterial::shadowDensity);
}

} // namespace velloran::app
