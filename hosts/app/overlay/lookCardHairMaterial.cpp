// "More settings", first half: every field of the viewport hair material.
#include "app/overlay/LookCard.h"

#include "app/ui/themeColors.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>

namespace velloran::app {

// Each control here edits material_, in contrast to the groom sliders, which turn to it only
// without a HairColor node. Controls wired by hand also need an entry in materialRefreshers_, or
// they would not follow a preset.
void LookCard::buildHairMaterial(QBoxLayout* layout) {
    QWidget* box = layout->parentWidget();
    header(layout, tr("Pigment"), 7, Target::Material);
    // The order of the items is the value of pigmentSource: 0 melanin channels, 1 RGB channels, 2
    // this material. Other code in LookCard writes and tests 0 and 2 directly, so a reordered list
    // must change there too.
    QComboBox* pigment =
        comboRow("pigmentSource", box,
                 {tr("Groom melanin channels"), tr("Groom RGB channels"), tr("This material")},
                 tr("Where the pigment comes from: the groom's melanin and melaninRedness "
                    "channels (as the Arnold translator reads them), its colorR/G/B channels as "
                    "Arnold's base color, or the values here"));
    connect(pigment, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (updating_)
            return;
        material_.pigmentSource = index;
        // A changed source no longer is the named preset, so the name goes.
        material_.name.clear();
        // The swatch ring and the hint on the groom page both depend on pigmentSource and have to
        // follow it.
        updateGroomColor();
        emit materialEdited();
    });
    // setCurrentIndex emits currentIndexChanged when the index differs, so refreshers must run
    // with updating_ set; otherwise the handler above would clear the preset name that was just
    // applied.
    materialRefreshers_.push_back(
        [this, pigment] { pigment->setCurrentIndex(material_.pigmentSource); });
    layout->addWidget(pigment);

    QLabel* override = header(layout, tr("Viewport override"), 7, Target::Material);
    // One arg() call with three strings fills all places at once, so a percent sign in a
    // translated text is not taken for a further place. The colour is the third argument although
    // it comes earlier in the markup.
    override->setText(
        QStringLiteral("%1 <span style=\"color:%3; font-weight:600; font-size:11px\">%2</span>")
            .arg(tr("Viewport override"), tr("viewport only"), theme::textMuted().name()));
    override->setToolTip(tr("A pigment tried in the viewport alone (the pigment source \"This "
                            "material\"): not the groom's, not saved; the sliders above edit "
                            "the groom's HairColor node"));

    using M = HairMaterial;
    // The final true is passed for melanin and redness alone, the two fields whose groom sliders
    // also switch pigmentSource to 2 when they fall back to this material.
    materialSlider(layout, "hair_melanin", tr("Melanin (viewport)"), theme::yellow(), 0, 1, 2,
                   &M::melanin, true);
    materialSlider(layout, "hair_melaninRedness", tr("Redness (viewport)"), theme::red(), 0, 1, 2,
                   &M::melaninRedness, true);
    // The same field that the groom page's roughness slider writes when there is no node; with a
    // node the two sliders edit separate records.
    materialSlider(layout, "hair_roughness", tr("Roughness (viewport)"), theme::blue(), 0.02, 1, 2,
                   &M::roughness);
    materialSlider(layout, "hair_melaninRandomize", tr("Randomize"), theme::yellow(), 0, 1, 2,
                   &M::melaninRandomize);
    materialColor(layout, "hair_dyeColor", tr("Dye (base color)"), &M::dyeColor);
    materialSlider(layout, "hair_azimuthalRoughness", tr("Azimuthal roughness"), theme::blue(), 0,
                   1, 2, &M::azimuthalRoughness);
    materialSlider(layout, "hair_ior", tr("IOR"), theme::blue(), 1, 2.5, 2, &M::ior);
    materialSlider(layout, "hair_shift", tr("Shift (degrees)"), theme::blue(), 0, 10, 1, &M::shift);
    materialSlider(layout, "hair_rWeight", tr("Specular (R)"), theme::emerald(), 0, 2, 2,
                   &M::rWeight);
    materialColor(layout, "hair_rTint", tr("Specular tint"), &M::rTint);
    materialSlider(layout, "hair_trtWeight", tr("Specular 2 (TRT)"), theme::emerald(), 0, 2, 2,
                   &M::trtWeight);
    materialColor(layout, "hair_trtTint", tr("Specular 2 tint"), &M::trtTint);
    materialSlider(layout, "hair_ttWeight", tr("Transmission (TT)"), theme::emerald(), 0, 2, 2,
                   &M::ttWeight);
    materialColor(layout, "hair_ttTint", tr("Transmission tint"), &M::ttTint);
    materialSlider(layout, "hair_diffuse", tr("Diffuse"), theme::purple(), 0, 1, 2, &M::diffuse);
    materialSlider(layout, "hair_multipleScattering", tr("Multiple scattering"), theme::purple(), 0,
                   2, 2, &M::multipleScattering);
    materialSlider(layout, "hair_widthScale", tr("Width scale"), theme::yellow(), 0.05, 4, 2,
                   &M::widthScale);
    materialSlider(layout, "hair_shadowDensity", tr("Shadow density"), theme::yellow(), 0, 4, 2,
                   &M::shadowDensity);
}

} // namespace velloran::app
