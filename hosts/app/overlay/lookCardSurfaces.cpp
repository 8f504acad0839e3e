// "More settings", second half: the scene's surfaces, their presets and kinds.
#include "app/overlay/LookCard.h"

#include "app/lookdev/surfaceKindMask.h"
#include "app/overlay/lookPresetsKeeping.h"
#include "app/ui/RoundButton.h"
#include "app/ui/themeColors.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>

#include <algorithm>

namespace velloran::app {

// Must run before setSurfaces() or refreshSurface(), which use the three combo boxes without a
// null test. The list chooses the record, the preset and kind boxes change it as a whole, and the
// rows below each edit one field of it.
void LookCard::buildSurfaces(QBoxLayout* layout) {
    QWidget* box = layout->parentWidget();
    // Target::Material keeps this heading out of kindRows_, so it stays when no surface is
    // selected and the surface rows are hidden.
    header(layout, tr("Surfaces"), 7, Target::Material);

    surfaceBox_ =
        comboRow("surfaceList", box, {},
                 tr("The surface edited below: the scalp, then the props and eyes as they were "
                    "loaded"));
    // Choosing another surface changes no record, so the card is only filled again and no edit is
    // emitted.
    connect(surfaceBox_, &QComboBox::currentIndexChanged, this, [this] {
        if (!updating_)
            refreshSurface();
    });
    layout->addWidget(surfaceBox_);

    QStringList presets;
    for (const std::string& name : surfaceMaterialPresetNames())
        presets << QString::fromStdString(name);
    surfacePresetBox_ =
        comboRow("surfacePreset", box, presets,
                 tr("A preset: how the surface is shaded (its texture files stay)"));
    // refreshSurface() changes this box too, for instance to no item with an empty text. Without
    // the updating_ test that would load a preset over the surface being shown.
    connect(surfacePresetBox_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        SurfaceMaterial* surface = currentSurface();
        if (updating_ || surface == nullptr)
            return;
        *surface = surfacePresetKeepingMaps(*surface, text.toStdString());
        // A preset can change every value and the kind, so the whole card is filled again before
        // the signal: whoever receives it finds the rows already in step with the record.
        refreshSurface();
        emit surfaceEdited(surfaceBox_->currentIndex(), *surface);
    });
    layout->addWidget(surfacePresetBox_);

    surfaceKindBox_ =
        comboRow("surfaceKind", box, {tr("Default (metal/roughness)"), tr("Skin"), tr("Eye")},
                 tr("What the surface is shaded as"));
    // The index is stored as the kind, so the order of the labels is the numbering: 0 default, 1
    // skin, 2 eye. Inserting a label in the middle would change what existing records mean.
    connect(surfaceKindBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        SurfaceMaterial* surface = currentSurface();
        if (updating_ || surface == nullptr)
            return;
        surface->kind = index;
        // A different kind is no longer the named preset. With the name empty, the refresh that
        // follows leaves the preset box without an item.
        surface->name.clear();
        refreshSurface();
        emit surfaceEdited(surfaceBox_->currentIndex(), *surface);
    });
    layout->addWidget(surfaceKindBox_);

    using S = SurfaceMaterial;
    // The last argument adds up the bits 1, 2 and 4. Base color has 3 and disappears for mask 4,
    // Roughness has 7 and stays for all three bits, and Metallic has 1 alone.
    surfaceColor(layout, "surface_baseColor", tr("Base color"), &S::baseColor, 3);
    surfaceSlider(layout, "surface_roughness", tr("Roughness"), theme::blue(), 0.02, 1, 2,
                  &S::roughness, 7);
    surfaceSlider(layout, "surface_metallic", tr("Metallic"), theme::blue(), 0, 1, 2, &S::metallic,
                  1);
    surfaceSlider(layout, "surface_specular", tr("Specular"), theme::emerald(), 0, 1, 2,
                  &S::specular, 7);
    surfaceSlider(layout, "surface_occlusion", tr("Occlusion"), theme::purple(), 0, 1, 2,
                  &S::occlusion, 3);
    surfaceSlider(layout, "surface_normalStrength", tr("Normal strength"), theme::purple(), 0, 3, 2,
                  &S::normalStrength, 3);
    surfaceSlider(layout, "surface_detailScale", tr("Detail scale"), theme::purple(), 0, 400, 0,
                  &S::detailScale, 3);
    surfaceSlider(layout, "surface_detailStrength", tr("Detail strength"), theme::purple(), 0, 2, 2,
                  &S::detailStrength, 3);
    surfaceSlider(layout, "surface_cavity", tr("Cavity"), theme::purple(), 0, 1, 2, &S::cavity, 3);

    // Target::Surface registers the heading with mask 2, so it disappears together with its rows
    // instead of standing over nothing.
    header(layout, tr("Subsurface scattering"), 2, Target::Surface);
    Segmented* sss = segmentedRow(
        "surfaceSss", {tr("Screen space"), tr("Pre-integrated")}, box,
        tr("Screen space: the irradiance blurred by the diffusion profile (Jimenez 2015). "
           "Pre-integrated: the profile looked up by curvature (Penner 2011), the fallback"));
    connect(sss, &Segmented::changed, this, [this](int index) {
        SurfaceMaterial* surface = currentSurface();
        if (updating_ || surface == nullptr)
            return;
        // The strip's order is the reverse of the stored number: the first segment, Screen space,
        // stores 1 and the second stores 0. The refresher below must turn it round the same way,
        // or the strip would jump to the other segment after each refresh.
        surface->sssMode = index == 0 ? 1 : 0;
        surface->name.clear();
        emit surfaceEdited(surfaceBox_->currentIndex(), *surface);
    });
    // A mode other than 1, or no surface at all, shows the second segment.
    surfaceRefreshers_.push_back([this, sss] {
        const SurfaceMaterial* surface = currentSurface();
        sss->setCurrent(surface != nullptr && surface->sssMode == 1 ? 0 : 1);
    });
    // segmentedRow() knows nothing of kinds, so the strip is registered by hand; otherwise it
    // would stay visible when the rest of its group is hidden.
    kindRows_.push_back({sss, 2});
    layout->addWidget(sss);
    surfaceSlider(layout, "surface_sssRadius", tr("Scatter radius"), theme::red(), 0.05, 5, 2,
                  &S::sssRadius, 2);
    surfaceSlider(layout, "surface_sssStrength", tr("Scatter strength"), theme::red(), 0, 1, 2,
                  &S::sssStrength, 2);
    surfaceSlider(layout, "surface_sssTexturing", tr("Texturing (pre-scatter)"), theme::red(), 0, 1,
                  2, &S::sssTexturing, 2);
    // These three rows write x, y and z of one vector, each leaving the other two as they are.
    meanFreePathSlider(layout, "surface_sssMeanFreePathR", tr("Mean free path R (cm)"),
                       theme::red(), &Vec3f::x);
    meanFreePathSlider(layout, "surface_sssMeanFreePathG", tr("Mean free path G (cm)"),
                       theme::emerald(), &Vec3f::y);
    meanFreePathSlider(layout, "surface_sssMeanFreePathB", tr("Mean free path B (cm)"),
                       theme::blue(), &Vec3f::z);
    surfaceSlider(layout, "surface_transmission", tr("Transmission"), theme::red(), 0, 4, 2,
                  &S::transmission, 2);
    surfaceSlider(layout, "surface_roughness2", tr("Roughness 2"), theme::blue(), 0.02, 1, 2,
                  &S::roughness2, 2);
    surfaceSlider(layout, "surface_lobe2Weight", tr("Lobe 2 weight"), theme::blue(), 0, 1, 2,
                  &S::lobe2Weight, 2);

    // From here on the rows carry mask 4 and show only when the selected kind's mask has that bit.
    surfaceColor(layout, "surface_irisColor", tr("Iris color"), &S::irisColor, 4);
    surfaceColor(layout, "surface_scleraColor", tr("Sclera color"), &S::scleraColor, 4);
    surfaceSlider(layout, "surface_irisRadius", tr("Iris radius"), theme::blue(), 0.2, 0.7, 2,
                  &S::irisRadius, 4);
    surfaceSlider(layout, "surface_pupilRadius", tr("Pupil radius"), theme::blue(), 0.05, 0.8, 2,
                  &S::pupilRadius, 4);
    surfaceSlider(layout, "surface_limbalWidth", tr("Limbal width"), theme::blue(), 0, 0.5, 2,
                  &S::limbalWidth, 4);
    surfaceSlider(layout, "surface_corneaIor", tr("Cornea IOR"), theme::blue(), 1, 2, 3,
                  &S::corneaIor, 4);
    surfaceSlider(layout, "surface_irisDetail", tr("Iris detail"), theme::purple(), 0, 2, 2,
                  &S::irisDetail, 4);
    surfaceSlider(layout, "surface_veins", tr("Veins"), theme::red(), 0, 2, 2, &S::veins, 4);
    surfaceSlider(layout, "surface_eyeOcclusion", tr("Lid occlusion"), theme::purple(), 0, 6, 2,
                  &S::eyeOcclusion, 4);
    surfaceSlider(layout, "surface_tearLine", tr("Tear line"), theme::emerald(), 0, 2, 2,
                  &S::tearLine, 4);
    surfaceSlider(layout, "surface_wetness", tr("Wetness"), theme::emerald(), 0, 2, 2, &S::wetness,
                  4);

    // The button is not in kindRows_, so it stays whatever the selection. It changes nothing
    // itself and only passes the request on through moreRequested.
    auto* more = new RoundButton(box);
    more->setObjectName(QStringLiteral("surfaceMore"));
    more->setText(tr("All settings (texture files)..."));
    more->setDiameter(30);
    more->setRadius(10);
    more->setFontSize(12);
    more->setFontWeight(600);
    more->setFill(theme::washFaint(), theme::washFaint());
    more->setTextColors(theme::textDim(), theme::textDim());
    connect(more, &QAbstractButton::clicked, this, &LookCard::moreRequested);
    layout->addWidget(more);
}

// Replaces the list while keeping the selected position, not the selected surface: after a reorder
// the same row number is chosen. Pointers from an earlier currentSurface() must not be used after
// this call.
void LookCard::setSurfaces(const std::vector<SurfaceEntry>& surfaces) {
    // Read before clear(), which resets the current index to -1.
    const int index = surfaceBox_->currentIndex();
    surfaces_ = surfaces;
    // Clearing and filling the box changes its index several times. The flag keeps those signals
    // from refreshing the card with a half-filled list.
    updating_ = true;
    surfaceBox_->clear();
    for (const SurfaceEntry& entry : surfaces_)
        surfaceBox_->addItem(entry.label);
    const int last = static_cast<int>(surfaces_.size()) - 1;
    // With three surfaces an old index of 4 becomes 2, and the -1 of an empty box becomes 0. An
    // empty list is handled apart, because std::clamp with an upper bound of -1 below its lower
    // bound of 0 is undefined.
    surfaceBox_->setCurrentIndex(surfaces_.empty() ? -1 : std::clamp(index, 0, last));
    updating_ = false;
    // The box's signals were held back above, so the refresh has to be called here.
    refreshSurface();
}

// Shows the selected record in all surface controls without counting as an edit. It sets updating_
// to false at the end whatever it was before, so a caller that needs the flag afterwards must set
// it again.
void LookCard::refreshSurface() {
    updating_ = true;
    const SurfaceMaterial* surface = currentSurface();
    surfacePresetBox_->setEnabled(surface != nullptr);
    surfaceKindBox_->setEnabled(surface != nullptr);
    // The mask stays 0 without a surface, which hides each row in kindRows_.
    int mask = 0;
    if (surface != nullptr) {
        // findText rather than setCurrentText: a name that is no preset shows no item instead of
        // leaving the last one shown.
        surfacePresetBox_->setCurrentIndex(
            surface->name.empty()
                ? -1
                : surfacePresetBox_->findText(QString::fromStdString(surface->name)));
        // A kind with mask 0 leaves the kind box without an item and hides the kind rows, rather
        // than showing controls that don't belong to it.
        mask = surfaceKindMask(surface->kind);
        surfaceKindBox_->setCurrentIndex(mask != 0 ? surface->kind : -1);
        for (const auto& show : surfaceRefreshers_)
            show();
    }
    // With mask 2, a row of 3 gives 3 & 2 = 2 and shows, while a row of 4 gives 0 and is hidden.
    for (const KindRow& row : kindRows_)
        row.widget->setVisible((row.mask & mask) != 0);
    updating_ = false;
    // Rows have come or gone, so the card's size hint is out of date and the parent's layout must
    // ask again.
    updateGeometry();
}

} // namespace velloran::app
