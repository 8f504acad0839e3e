// The look panel's surfaces group: the surface list, presets, kinds and texture paths.
#include "app/panels/LookPanel.h"

#include "app/lookdev/surfaceKindMask.h"
#include "app/ui/ValueSlider.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include <algorithm>

namespace velloran::app {

// Returns null before the combo is built, with nothing selected (index -1), or for an index past
// the list. The pointer goes into surfaces_, so it dies when setSurfaces replaces that vector;
// callers fetch it anew instead of keeping it.
SurfaceMaterial* LookPanel::currentSurface() {
    if (surfaceCombo_ == nullptr)
        return nullptr;
    const int i = surfaceCombo_->currentIndex();
    if (i < 0 || i >= static_cast<int>(surfaces_.size()))
        return nullptr;
    return &surfaces_[static_cast<std::size_t>(i)].material;
}

// Call it after writing the new value, since the signal carries the material as it stands. The
// name is what refreshSurface shows as the preset, and it is dropped because hand-edited values no
// longer match that preset.
void LookPanel::markSurfaceEdited() {
    SurfaceMaterial* s = currentSurface();
    if (s == nullptr)
        return;
    s->name.clear();
    emit surfaceChanged(surfaceCombo_->currentIndex(), *s);
}

// Works on the surface at the given index, which need not be the one shown; index -1, from an
// empty combo, does nothing. The widgets are refreshed just when that surface is on screen, while
// the signal goes out either way.
void LookPanel::applySurfacePreset(int index, const QString& name) {
    if (index < 0 || index >= static_cast<int>(surfaces_.size()))
        return;
    SurfaceMaterial& entry = surfaces_[static_cast<std::size_t>(index)].material;
    SurfaceMaterial p = surfaceMaterialPreset(name.toStdString());
    // The assignment to entry replaces the whole material, so the six texture paths are carried
    // over first; otherwise picking a preset would drop the surface's own images.
    p.albedoMap = entry.albedoMap;
    p.normalMap = entry.normalMap;
    p.roughnessMap = entry.roughnessMap;
    p.metallicMap = entry.metallicMap;
    p.occlusionMap = entry.occlusionMap;
    p.specularMap = entry.specularMap;
    entry = p;
    if (index == surfaceCombo_->currentIndex())
        refreshSurface();
    emit surfaceChanged(index, p);
}

// Keeps the selection by position, not by label, so a list in a new order can leave another
// surface selected.
void LookPanel::setSurfaces(const std::vector<SurfaceEntry>& surfaces) {
    // Has to be read before clear(), which resets the index to -1.
    const int current = surfaceCombo_->currentIndex();
    surfaces_ = surfaces;
    // Clearing, filling and selecting each change the combo's index. The flag holds back the
    // refresh those signals would start, and a single one follows once list and index agree.
    updating_ = true;
    surfaceCombo_->clear();
    for (const SurfaceEntry& entry : surfaces_)
        surfaceCombo_->addItem(entry.label);
    const int last = static_cast<int>(surfaces_.size()) - 1;
    // With index 4 and three surfaces left, last is 2 and the clamp gives 2; a former -1 becomes
    // 0. The empty list is handled apart because std::clamp with an upper bound of -1 below 0 is
    // undefined.
    surfaceCombo_->setCurrentIndex(surfaces_.empty() ? -1 : std::clamp(current, 0, last));
    updating_ = false;
    refreshSurface();
}

// Copies the current surface into the widgets with updating_ set, so their change handlers don't
// take it for a user's edit. It ends by clearing the flag, not by restoring it, so a caller can't
// count on its own guard afterwards.
void LookPanel::refreshSurface() {
    updating_ = true;
    const SurfaceMaterial* s = currentSurface();
    surfacePresetCombo_->setEnabled(s != nullptr);
    kindCombo_->setEnabled(s != nullptr);
    // Stays 0 without a surface, which hides every row below.
    int mask = 0;
    if (s != nullptr) {
        showPresetName(surfacePresetCombo_, s->name);
        kindCombo_->setCurrentIndex(s->kind);
        // The refreshers run for hidden rows too, so a row is up to date when a change of kind
        // reveals it.
        for (const auto& refresh : surfaceRefreshers_)
            refresh();
        mask = surfaceKindMask(s->kind);
    } else {
        // Disabled combos show no choice rather than one no surface has.
        surfacePresetCombo_->setCurrentIndex(-1);
        kindCombo_->setCurrentIndex(-1);
    }
    for (const KindRow& row : kindRows_) {
        // One shared bit is enough: for a surface mask of 2, a row with mask 7 shows (7 & 2 = 2)
        // and a row with mask 1 hides (1 & 2 = 0).
        const bool visible = (row.mask & mask) != 0;
        row.widget->setVisible(visible);
        // The caption is a widget of its own and must be hidden with its field; a row without a
        // caption gives null here.
        if (QWidget* label = surfaceForm_->labelForField(row.widget))
            label->setVisible(visible);
    }
    updating_ = false;
}

// The member pointer picks the float to edit, and both callbacks look up the surface when they
// run. One slider therefore serves whichever surface is selected, reading 0 and writing nothing
// when there is none.
ValueSlider* LookPanel::surfaceSlider(QFormLayout* form, const char* name, const QString& caption,
                                      double min, double max, double step, int decimals,
                                      float SurfaceMaterial::*field, int kindMask) {
    return slider(
        form, name, caption, min, max, step, decimals,
        [this, field] {
            const SurfaceMaterial* s = currentSurface();
            return s != nullptr ? double(s->*field) : 0.0;
        },
        [this, field](double v) {
            if (SurfaceMaterial* s = currentSurface())
                s->*field = float(v);
        },
        Target::Surface, kindMask);
}

// Adds one slider per channel, named by suffix: "baseColor" gives baseColorR, baseColorG and
// baseColorB. Two member pointers are chained, the first to the color in the material and the
// second to its x, y or z.
void LookPanel::addColorTriple(QFormLayout* form, const char* name, const QString& caption,
                               Vec3f SurfaceMaterial::*field, int kindMask) {
    const QString suffixes[] = {tr(" R"), tr(" G"), tr(" B")};
    const char* const letters[] = {"R", "G", "B"};
    float Vec3f::*const components[] = {&Vec3f::x, &Vec3f::y, &Vec3f::z};
    for (int i = 0; i < 3; ++i) {
        float Vec3f::*component = components[i];
        const QByteArray objectName = QByteArray(name) + letters[i];
        slider(
            form, objectName.constData(), caption + suffixes[i], 0, 1, 0.05, 3,
            [this, field, component] {
                const SurfaceMaterial* s = currentSurface();
                return s != nullptr ? double((s->*field).*component) : 0.0;
            },
            [this, field, component](double v) {
                if (SurfaceMaterial* s = currentSurface())
                    (s->*field).*component = float(v);
            },
            Target::Surface, kindMask);
    }
}

// The row registers itself twice: as a refresher that reloads the text, and in kindRows_ so that
// refreshSurface can show or hide it.
QLineEdit* LookPanel::pathEdit(QFormLayout* form, const char* name, const QString& caption,
                               std::string SurfaceMaterial::*field, int kindMask) {
    auto* edit = new QLineEdit(form->parentWidget());
    edit->setObjectName(QString::fromUtf8(name));
    edit->setPlaceholderText(tr("image file (none)"));
    form->addRow(caption, edit);
    const auto stored = [this, field] {
        const SurfaceMaterial* s = currentSurface();
        return s != nullptr ? s->*field : std::string();
    };
    // editingFinished also fires when the field merely loses focus. Comparing with the stored path
    // keeps that from clearing the preset name and signalling a change; text of spaces alone trims
    // to the empty path.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, field, stored] {
        if (updating_)
            return;
        const std::string typed = edit->text().trimmed().toStdString();
        SurfaceMaterial* s = currentSurface();
        if (s == nullptr || typed == stored())
            return;
        s->*field = typed;
        markSurfaceEdited();
    });
    surfaceRefreshers_.push_back(
        [edit, stored] { edit->setText(QString::fromStdString(stored())); });
    kindRows_.push_back({edit, kindMask});
    return edit;
}

void LookPanel::buildSurfacesGroup(QFormLayout* form) {
    QWidget* parent = form->parentWidget();
    surfaceCombo_ = new QComboBox(parent);
    surfaceCombo_->setObjectName(QStringLiteral("surface"));
    surfaceCombo_->setToolTip(
        tr("The surface edited below: the scalp, then the props and eyes in the order they were "
           "loaded"));
    form->addRow(tr("Surface"), surfaceCombo_);
    // setSurfaces also moves this index, and it does its own refresh afterwards.
    connect(surfaceCombo_, &QComboBox::currentIndexChanged, this, [this] {
        if (!updating_)
            refreshSurface();
    });

    surfacePresetCombo_ = new QComboBox(parent);
    surfacePresetCombo_->setObjectName(QStringLiteral("surfacePreset"));
    // Filled before the connection below, because the first item added to an empty combo becomes
    // current and would apply itself as a preset.
    for (const std::string& preset : surfaceMaterialPresetNames())
        surfacePresetCombo_->addItem(QString::fromStdString(preset));
    form->addRow(tr("Preset"), surfacePresetCombo_);
    // refreshSurface changes this text as well. Without the check, merely selecting another
    // surface could apply a preset over its values.
    connect(surfacePresetCombo_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!updating_)
            applySurfacePreset(surfaceCombo_->currentIndex(), text);
    });

    kindCombo_ = new QComboBox(parent);
    kindCombo_->setObjectName(QStringLiteral("kind"));
    // The position is the stored value: kind 0, 1 or 2 is the index of the item, so the order
    // can't change without changing what existing materials mean.
    kindCombo_->addItems({tr("Default (metal/roughness)"), tr("Skin"), tr("Eye")});
    form->addRow(tr("Kind"), kindCombo_);
    connect(kindCombo_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (updating_)
            return;
        SurfaceMaterial* s = currentSurface();
        if (s == nullptr)
            return;
        s->kind = i;
        // Clears the preset name before the refresh reads it; the refresh is needed because the
        // kind decides which rows show.
        markSurfaceEdited();
        refreshSurface();
    });

    using M = SurfaceMaterial;
    // The last argument is the row's kind mask, built from the bits 1, 2 and 4: 3 stands for
    // either of the first two, 7 for all three. The bits must agree with those surfaceKindMask
    // gives.
    addColorTriple(form, "baseColor", tr("Base color"), &M::baseColor, 3);
    surfaceSlider(form, "surfaceRoughness", tr("Roughness"), 0.02, 1, 0.05, 3, &M::roughness, 7);
    surfaceSlider(form, "metallic", tr("Metallic"), 0, 1, 0.05, 3, &M::metallic, 1);
    surfaceSlider(form, "specular", tr("Specular (F0 scale)"), 0, 1, 0.05, 3, &M::specular, 7);
    surfaceSlider(form, "occlusion", tr("Occlusion"), 0, 1, 0.1, 2, &M::occlusion, 3);
    surfaceSlider(form, "normalStrength", tr("Normal strength"), 0, 3, 0.1, 2, &M::normalStrength,
                  3);
    surfaceSlider(form, "detailScale", tr("Detail scale"), 0, 400, 5, 1, &M::detailScale, 3);
    surfaceSlider(form, "detailStrength", tr("Detail strength"), 0, 2, 0.05, 2, &M::detailStrength,
                  3);
    surfaceSlider(form, "specularMapGain", tr("Specular map gain"), 0, 8, 0.25, 2,
                  &M::specularMapGain, 3);
    surfaceSlider(form, "cavity", tr("Cavity"), 0, 1, 0.1, 2, &M::cavity, 3);
    surfaceSlider(form, "sssRadius", tr("Scatter radius"), 0.05, 5, 0.1, 2, &M::sssRadius, 2);
    surfaceSlider(form, "sssStrength", tr("Scatter strength"), 0, 1, 0.1, 2, &M::sssStrength, 2);
    surfaceSlider(form, "roughness2", tr("Roughness 2"), 0.02, 1, 0.05, 3, &M::roughness2, 2);
    surfaceSlider(form, "lobe2Weight", tr("Lobe 2 weight"), 0, 1, 0.05, 2, &M::lobe2Weight, 2);
    surfaceSlider(form, "transmission", tr("Transmission"), 0, 4, 0.1, 2, &M::transmission, 2);
    addColorTriple(form, "irisColor", tr("Iris color"), &M::irisColor, 4);
    addColorTriple(form, "scleraColor", tr("Sclera color"), &M::scleraColor, 4);
    surfaceSlider(form, "irisRadius", tr("Iris radius"), 0.2, 0.7, 0.01, 3, &M::irisRadius, 4);
    surfaceSlider(form, "pupilRadius", tr("Pupil radius"), 0.05, 0.8, 0.02, 3, &M::pupilRadius, 4);
    surfaceSlider(form, "limbalWidth", tr("Limbal width"), 0, 0.5, 0.02, 3, &M::limbalWidth, 4);
    surfaceSlider(form, "corneaIor", tr("Cornea IOR"), 1, 2, 0.01, 3, &M::corneaIor, 4);
    surfaceSlider(form, "irisDetail", tr("Iris detail"), 0, 2, 0.1, 2, &M::irisDetail, 4);
    surfaceSlider(form, "veins", tr("Veins"), 0, 2, 0.1, 2, &M::veins, 4);
    surfaceSlider(form, "eyeOcclusion", tr("Lid occlusion"), 0, 6, 0.25, 2, &M::eyeOcclusion, 4);
    surfaceSlider(form, "tearLine", tr("Tear line"), 0, 2, 0.1, 2, &M::tearLine, 4);
    surfaceSlider(form, "wetness", tr("Wetness"), 0, 2, 0.1, 2, &M::wetness, 4);
    // No path row has bit 4, so a surface whose mask is 4 shows none of them; its paths are
    // hidden, not cleared.
    pathEdit(form, "albedoMap", tr("Albedo map"), &M::albedoMap, 3);
    pathEdit(form, "normalMap", tr("Normal map"), &M::normalMap, 3);
    pathEdit(form, "roughnessMap", tr("Roughness map"), &M::roughnessMap, 3);
    pathEdit(form, "metallicMap", tr("Metallic map"), &M::metallicMap, 1);
    pathEdit(form, "occlusionMap", tr("Occlusion map"), &M::occlusionMap, 3);
    pathEdit(form, "specularMap", tr("Specular map"), &M::specularMap, 3);
}

} // namespace velloran::app
