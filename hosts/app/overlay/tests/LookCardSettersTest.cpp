/*
 * Fills a record with values that differ from one another, hands it to one of the card's setters,
 * then checks that the widgets show those values and that no signal went out. Tables pair a
 * widget's object name with a pointer to the member it shows, so the same rows serve to write the
 * record and to read the widgets back. Choices, checkboxes and names that fit no table are set and
 * compared by hand. The getter must also return a record equal to the one passed in. The last test
 * counts signals once over a whole run of page, size and list setters.
 */
#include "lookCardFixtures.h"

#include "app/lookdev/lightAngles.h"
#include "app/overlay/rgbConversions.h"
#include "app/ui/ColorEditor.h"
#include "app/ui/RoundButton.h"
#include "app/ui/ValueSlider.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>

namespace velloran::app::looktest {
namespace {

// Ties the object name of a slider to the float member it shows. The pointer is applied as
// record.*row.field, so one table can both fill a record and check it.
template <class Record>
struct FloatRow {
    const char* name;
    float Record::*field;
};
// The same pairing for a Vec3f member shown by a ColorEditor. It is a type of its own because the
// widget and the comparison differ: vec3fOf of the editor's colour must match exactly, while a
// slider's value is compared as a float with a small tolerance.
template <class Record>
struct ColorRow {
    const char* name;
    Vec3f Record::*field;
};

// Table order decides which value a field gets: the 14 rows take 0.11 to 0.37 and the colour table
// goes on from 0.39. A slider without a row here is neither filled with a distinct value nor
// checked by expectShown.
const FloatRow<HairMaterial> hairFloatRows[] = {
    {"hair_melanin", &HairMaterial::melanin},
    {"hair_melaninRedness", &HairMaterial::melaninRedness},
    {"hair_roughness", &HairMaterial::roughness},
    {"hair_melaninRandomize", &HairMaterial::melaninRandomize},
    {"hair_azimuthalRoughness", &HairMaterial::azimuthalRoughness},
    {"hair_ior", &HairMaterial::ior},
    {"hair_shift", &HairMaterial::shift},
    {"hair_rWeight", &HairMaterial::rWeight},
    {"hair_trtWeight", &HairMaterial::trtWeight},
    {"hair_ttWeight", &HairMaterial::ttWeight},
    {"hair_diffuse", &HairMaterial::diffuse},
    {"hair_multipleScattering", &HairMaterial::multipleScattering},
    {"hair_widthScale", &HairMaterial::widthScale},
    {"hair_shadowDensity", &HairMaterial::shadowDensity},
};
const ColorRow<HairMaterial> hairColorRows[] = {
    {"hair_dyeColor", &HairMaterial::dyeColor},
    {"hair_rTint", &HairMaterial::rTint},
    {"hair_trtTint", &HairMaterial::trtTint},
    {"hair_ttTint", &HairMaterial::ttTint},
};
// The name is the widget's, so its prefix need not match the record: resolutionScale is a member
// of LightingSetup while its slider is called render_resolutionScale.
const FloatRow<LightingSetup> lightingFloatRows[] = {
    {"lighting_exposure", &LightingSetup::exposure},
    {"lighting_environmentIntensity", &LightingSetup::environmentIntensity},
    {"lighting_environmentRotation", &LightingSetup::environmentRotation},
    {"lighting_backgroundIntensity", &LightingSetup::backgroundIntensity},
    {"lighting_shadowSoftness", &LightingSetup::shadowSoftness},
    {"render_resolutionScale", &LightingSetup::resolutionScale},
};
// These 23 rows mix fields that belong to different kinds of surface. The test gives the surface
// one kind and still expects each slider to hold its field, so rows hidden for that kind must be
// filled too.
const FloatRow<SurfaceMaterial> surfaceFloatRows[] = {
    {"surface_roughness", &SurfaceMaterial::roughness},
    {"surface_metallic", &SurfaceMaterial::metallic},
    {"surface_specular", &SurfaceMaterial::specular},
    {"surface_occlusion", &SurfaceMaterial::occlusion},
    {"surface_normalStrength", &SurfaceMaterial::normalStrength},
    {"surface_detailScale", &SurfaceMaterial::detailScale},
    {"surface_detailStrength", &SurfaceMaterial::detailStrength},
    {"surface_cavity", &SurfaceMaterial::cavity},
    {"surface_sssRadius", &SurfaceMaterial::sssRadius},
    {"surface_sssStrength", &SurfaceMaterial::sssStrength},
    {"surface_sssTexturing", &SurfaceMaterial::sssTexturing},
    {"surface_transmission", &SurfaceMaterial::transmission},
    {"surface_roughness2", &SurfaceMaterial::roughness2},
    {"surface_lobe2Weight", &SurfaceMaterial::lobe2Weight},
    {"surface_irisRadius", &SurfaceMaterial::irisRadius},
    {"surface_pupilRadius", &SurfaceMaterial::pupilRadius},
    {"surface_limbalWidth", &SurfaceMaterial::limbalWidth},
    {"surface_corneaIor", &SurfaceMaterial::corneaIor},
    {"surface_irisDetail", &SurfaceMaterial::irisDetail},
    {"surface_veins", &SurfaceMaterial::veins},
    {"surface_eyeOcclusion", &SurfaceMaterial::eyeOcclusion},
    {"surface_tearLine", &SurfaceMaterial::tearLine},
    {"surface_wetness", &SurfaceMaterial::wetness},
};
const ColorRow<SurfaceMaterial> surfaceColorRows[] = {
    {"surface_baseColor", &SurfaceMaterial::baseColor},
    {"surface_irisColor", &SurfaceMaterial::irisColor},
    {"surface_scleraColor", &SurfaceMaterial::scleraColor},
};

// Distinct values, none a default: 0.11, 0.13, 0.15, ... (colours three at a time).
class Distinct {
public:
    // Adds before it returns, so the first result is 0.11 although value_ starts at 0.09. The step
    // of 0.02 is far wider than the tolerance of EXPECT_FLOAT_EQ, so two fields wired to each
    // other's sliders cannot pass.
    float next() { return value_ += 0.02f; }
    // Braces run the three calls from left to right, so x, y and z rise in that order. As
    // arguments in parentheses their order would be unspecified.
    Vec3f nextColor() { return Vec3f{next(), next(), next()}; }

private:
    float value_ = 0.09f;
};

class LookCardSetters : public LookCardTest {
protected:
    // The rows come in as const auto& so that a C array keeps its length and an initializer_list
    // works as well. The cast brings a slider's value to the precision of the record before they
    // are compared, and row.name in the message tells which widget failed.
    template <class Record>
    void expectShown(const Record& record, const auto& floats, const auto& colors) {
        for (const auto& row : floats)
            EXPECT_FLOAT_EQ(float(slider(row.name)->value()), record.*row.field) << row.name;
        for (const auto& row : colors)
            EXPECT_EQ(vec3fOf(find<ColorEditor>(row.name)->color()), record.*row.field) << row.name;
    }
};

TEST_F(LookCardSetters, SetMaterialShowsEveryFieldAndEmitsNothing) {
    HairMaterial material;
    Distinct values;
    for (const auto& row : hairFloatRows)
        material.*row.field = values.next();
    for (const auto& row : hairColorRows)
        material.*row.field = values.nextColor();
    material.pigmentSource = 1;
    material.name = "custom";
    card.setMaterial(material);
    // A signal here would hand the value just received back to the owner as though the user had
    // edited it.
    EXPECT_EQ(takeSignals(), SignalCounts{});
    // Comparing whole records also covers fields that no widget check reads, such as the name, and
    // shows that filling the sliders did not write a rounded value back.
    EXPECT_EQ(card.material(), material);
    expectShown(material, hairFloatRows, hairColorRows);
    EXPECT_EQ(find<QComboBox>("pigmentSource")->currentIndex(), 1);
    // Without a node the pigment sliders show the material.
    EXPECT_FLOAT_EQ(float(slider("groom_melanin")->value()), material.melanin);
    EXPECT_FLOAT_EQ(float(slider("groom_redness")->value()), material.melaninRedness);
    EXPECT_FLOAT_EQ(float(slider("groom_roughness")->value()), material.roughness);
    // With the name "custom" and made-up values no swatch may be checked. The temporary string
    // lives until the end of the full expression, which is long enough for the lookup.
    for (const char* name : {"groom", "black", "brown", "blonde", "red", "white", "dyed"})
        EXPECT_FALSE(find<QAbstractButton>((std::string("swatch_") + name).c_str())->isChecked());
}

TEST_F(LookCardSetters, SetLightingShowsEveryFieldAndEmitsNothing) {
    LightingSetup setup;
    Distinct values;
    for (const auto& row : lightingFloatRows)
        setup.*row.field = values.next();
    // Follows the six floats, which end at 0.21, so the background takes 0.23, 0.25 and 0.27 and
    // the three lights go on from 0.29.
    setup.backgroundColor = values.nextColor();
    setup.environment = 4;
    setup.toneMap = 0;
    setup.background = 2;
    setup.quality = 0;
    setup.refineSamples = 37;
    setup.interactiveQuality = 1;
    setup.ambientOcclusion = false;
    setup.name = "daylight";
    setup.lights = {makeLight("one", 10, 20, values.nextColor(), 3, false),
                    makeLight("two", -100, -30, values.nextColor(), 4, true),
                    makeLight("three", 170, 60, values.nextColor(), 5, false)};
    setup.lights[1].enabled = false;
    card.setLighting(setup);
    EXPECT_EQ(takeSignals(), SignalCounts{});
    EXPECT_EQ(card.lighting(), setup);
    // The colours need a single row, so the list is written in place. Its type is spelled out
    // because a bare braced list cannot be deduced for an auto parameter.
    expectShown(setup, lightingFloatRows,
                std::initializer_list<ColorRow<LightingSetup>>{
                    {"lighting_backgroundColor", &LightingSetup::backgroundColor}});
    EXPECT_EQ(slider("render_refineSamples")->value(), 37);
    EXPECT_EQ(find<QComboBox>("lighting_environment")->currentIndex(), 4);
    EXPECT_EQ(find<Segmented>("lighting_toneMap")->current(), 0);
    EXPECT_EQ(find<Segmented>("lighting_background")->current(), 2);
    EXPECT_EQ(find<Segmented>("render_quality")->current(), 0);
    EXPECT_EQ(find<Segmented>("render_interactiveQuality")->current(), 1);
    EXPECT_FALSE(find<QCheckBox>("lighting_ambientOcclusion")->isChecked());
    // The checked preset follows the stored name: the numbers here come from Distinct, and
    // "daylight" must still be the one that is lit.
    EXPECT_TRUE(find<QAbstractButton>("lightingPreset_daylight")->isChecked());
    EXPECT_FALSE(find<QAbstractButton>("lightingPreset_studio")->isChecked());
    for (int i = 0; i < 3; ++i) {
        const Light& light = setup.lights[std::size_t(i)];
        // The vector counts from 0 and the object names from 1, so lights[0] is shown by
        // light1_enabled and lights[2] by light3_enabled.
        const std::string prefix = "light" + std::to_string(i + 1) + "_";
        // A light is compared through its direction, so the expected azimuth and elevation are
        // computed from that rather than taken from the numbers given to makeLight, which may
        // differ by rounding.
        const LightAngles angles = lightAngles(light.direction);
        EXPECT_EQ(find<QCheckBox>((prefix + "enabled").c_str())->isChecked(), light.enabled);
        EXPECT_EQ(find<QCheckBox>((prefix + "shadows").c_str())->isChecked(), light.shadows);
        EXPECT_FLOAT_EQ(float(slider((prefix + "azimuth").c_str())->value()), angles.azimuth);
        EXPECT_FLOAT_EQ(float(slider((prefix + "elevation").c_str())->value()), angles.elevation);
        EXPECT_FLOAT_EQ(float(slider((prefix + "intensity").c_str())->value()), light.intensity);
        EXPECT_EQ(vec3fOf(find<ColorEditor>((prefix + "color").c_str())->color()), light.color);
    }
}

TEST_F(LookCardSetters, SetSurfacesShowsEveryFieldAndEmitsNothing) {
    SurfaceMaterial surface;
    Distinct values;
    for (const auto& row : surfaceFloatRows)
        surface.*row.field = values.next();
    for (const auto& row : surfaceColorRows)
        surface.*row.field = values.nextColor();
    // Kept out of the colour table because three sliders show it, one for each of x, y and z.
    // After 23 floats and three colours it takes 0.75, 0.77 and 0.79.
    surface.sssMeanFreePath = values.nextColor();
    surface.sssMode = 0;
    surface.kind = 1;
    surface.name = "skin light";
    surface.albedoMap = "albedo.png";
    card.setSurfaces({{QStringLiteral("Scalp"), surface}});
    EXPECT_EQ(takeSignals(), SignalCounts{});
    EXPECT_EQ(card.surfaces()[0].material, surface);
    expectShown(surface, surfaceFloatRows, surfaceColorRows);
    EXPECT_FLOAT_EQ(float(slider("surface_sssMeanFreePathR")->value()), surface.sssMeanFreePath.x);
    EXPECT_FLOAT_EQ(float(slider("surface_sssMeanFreePathG")->value()), surface.sssMeanFreePath.y);
    EXPECT_FLOAT_EQ(float(slider("surface_sssMeanFreePathB")->value()), surface.sssMeanFreePath.z);
    // The segments run against the field: mode 0 is segment 1, and mode 1 is segment 0.
    EXPECT_EQ(find<Segmented>("surfaceSss")->current(), 1);
    EXPECT_EQ(find<QComboBox>("surfaceKind")->currentIndex(), 1);
    EXPECT_EQ(find<QComboBox>("surfacePreset")->currentText(), QStringLiteral("skin light"));
    EXPECT_EQ(find<QComboBox>("surfaceList")->currentText(), QStringLiteral("Scalp"));
}

TEST_F(LookCardSetters, SetGroomColorShowsEveryFieldAndEmitsNothing) {
    GroomColor color;
    // With a node named, the three pigment sliders must show this record instead of the hair
    // material.
    color.node = "hairColor2";
    color.melanin = 0.61f;
    color.redness = 0.62f;
    color.roughness = 0.63f;
    color.picked = true;
    color.color = {0.1f, 0.2f, 0.3f};
    color.tipColor = {0.4f, 0.5f, 0.6f};
    color.tipStrength = 0.64f;
    color.hueRandom = 0.65f;
    color.saturationRandom = 0.66f;
    card.setGroomColor(color);
    EXPECT_EQ(takeSignals(), SignalCounts{});
    EXPECT_EQ(card.groomColor(), color);
    EXPECT_FLOAT_EQ(float(slider("groom_melanin")->value()), color.melanin);
    EXPECT_FLOAT_EQ(float(slider("groom_redness")->value()), color.redness);
    EXPECT_FLOAT_EQ(float(slider("groom_roughness")->value()), color.roughness);
    EXPECT_FLOAT_EQ(float(slider("groom_tipStrength")->value()), color.tipStrength);
    EXPECT_FLOAT_EQ(float(slider("groom_hueRandom")->value()), color.hueRandom);
    EXPECT_FLOAT_EQ(float(slider("groom_saturationRandom")->value()), color.saturationRandom);
    // These colours are compared with the editor's colour as they are, without the vec3fOf that
    // the Vec3f members need.
    EXPECT_EQ(find<ColorEditor>("groom_color")->color(), color.color);
    EXPECT_EQ(find<ColorEditor>("groom_tipColor")->color(), color.tipColor);
    EXPECT_EQ(find<Segmented>("groomMode")->current(), 1);
}

TEST_F(LookCardSetters, TheFrameSettersEmitNothing) {
    // Page, expansion, height and list are each set and then taken back to 0, false or empty.
    // Signals are counted once at the end, so one sent in either direction fails the test, and the
    // button must have its collapsed text again.
    card.setPage(2);
    card.setExpanded(true);
    card.setMaxHeight(300);
    card.setPage(0);
    card.setExpanded(false);
    card.setMaxHeight(0);
    card.setSurfaces(threeSurfaces());
    card.setSurfaces({});
    EXPECT_EQ(takeSignals(), SignalCounts{});
    EXPECT_EQ(find<RoundButton>("moreSettings")->text(), QStringLiteral("More settings"));
}

} // namespace
} // namespace velloran::app::looktest
