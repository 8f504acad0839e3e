/*
 * Checks which rows a surface's kind brings up, and what an edit writes to the chosen entry and
 * sends out. Kinds 0, 1 and 2 stand for the mask bits 1, 2 and 4, and expectRowsOfMask compares
 * the rows on show with such a mask. A test loads a list with setSurfaces, works a widget as a
 * user would, then reads card.surfaces() and takeSignals. Because takeSignals starts the count
 * afresh, its calls split a test into steps, and the arguments of a signal are read before it.
 */
#include "lookCardFixtures.h"

#include "app/ui/ColorEditor.h"
#include "app/ui/ValueSlider.h"

#include <QAbstractButton>
#include <QComboBox>

namespace velloran::app::looktest {
namespace {

// The rows of each kind, by object name.
const char* const everyKindRows[] = {"surface_roughness", "surface_specular"};
// Shown for kind 0 alone, hence mask 1.
const char* const defaultOnlyRows[] = {"surface_metallic"};
// Shared by kinds 0 and 1, so their mask is 1 | 2 = 3.
const char* const defaultAndSkinRows[] = {"surface_occlusion", "surface_normalStrength",
                                          "surface_detailScale", "surface_detailStrength",
                                          "surface_cavity"};
// Rows of kind 1 alone, mask 2. The first is a segmented control and the rest are sliders;
// rowShown looks them up as plain widgets, so they can share a list.
const char* const skinRows[] = {"surfaceSss",
                                "surface_sssRadius",
                                "surface_sssStrength",
                                "surface_sssTexturing",
                                "surface_sssMeanFreePathR",
                                "surface_sssMeanFreePathG",
                                "surface_sssMeanFreePathB",
                                "surface_transmission",
                                "surface_roughness2",
                                "surface_lobe2Weight"};
// Rows of kind 2 alone, mask 4. The iris and sclera colours share that mask but are checked by
// name in expectRowsOfMask.
const char* const eyeRows[] = {"surface_irisRadius",   "surface_pupilRadius", "surface_limbalWidth",
                               "surface_corneaIor",    "surface_irisDetail",  "surface_veins",
                               "surface_eyeOcclusion", "surface_tearLine",    "surface_wetness"};

class LookCardSurfaces : public LookCardTest {
protected:
    // The tests ask what is on show, so the card is expanded and laid out before they start.
    LookCardSurfaces() {
        card.setExpanded(true);
        relayout();
    }

    // Whether the row of that control is shown (a colour row: its row widget).
    bool rowShown(const char* name) {
        QWidget* control = find<QWidget>(name);
        // The object name sits on the editor itself, while it is the widget around it that makes
        // up the row, so the check moves up to the parent.
        if (qobject_cast<ColorEditor*>(control) != nullptr)
            control = control->parentWidget();
        return shown(control);
    }

    // Every kind row is shown exactly when its mask holds the kind's bit.
    void expectRowsOfMask(int mask) {
        // Generic because the name arrays differ in length and therefore in type. For a skin
        // surface mask is 2: defaultAndSkinRows gives 3 & 2 = 2 and must show, defaultOnlyRows
        // gives 1 & 2 = 0 and must be hidden. Mask 0 expects the rows of all three kinds to be
        // hidden.
        const auto expectAll = [&](const auto& names, int rowMask) {
            for (const char* name : names)
                EXPECT_EQ(rowShown(name), (rowMask & mask) != 0) << name << " mask " << mask;
        };
        expectAll(everyKindRows, 7);
        expectAll(defaultOnlyRows, 1);
        expectAll(defaultAndSkinRows, 3);
        expectAll(skinRows, 2);
        expectAll(eyeRows, 4);
        EXPECT_EQ(rowShown("surface_baseColor"), (mask & 3) != 0);
        EXPECT_EQ(rowShown("surface_irisColor"), (mask & 4) != 0);
        EXPECT_EQ(rowShown("surface_scleraColor"), (mask & 4) != 0);
        // The kind-free rows stay.
        for (const char* name : {"surfaceList", "surfacePreset", "surfaceKind", "surfaceMore"})
            EXPECT_TRUE(rowShown(name)) << name;
    }
};

TEST_F(LookCardSurfaces, TheKindChoosesTheRows) {
    card.setSurfaces(threeSurfaces());
    // The first entry of threeSurfaces has kind 1, so the combo, whose index is the kind, stands
    // at 1 and the mask is 2.
    ASSERT_EQ(find<QComboBox>("surfaceList")->currentIndex(), 0);
    EXPECT_EQ(find<QComboBox>("surfaceKind")->currentIndex(), 1);
    expectRowsOfMask(2);
    EXPECT_EQ(takeSignals(), SignalCounts{});

    // A change of kind counts as an edit like a slider's: one signal goes out and the preset name
    // is cleared, which leaves the preset combo at -1, Qt's index for no item.
    chooseItem(find<QComboBox>("surfaceKind"), QStringLiteral("Eye"));
    EXPECT_EQ(takeSignals(), (SignalCounts{{"surfaceEdited", 1}}));
    expectRowsOfMask(4);
    EXPECT_EQ(card.surfaces()[0].material.kind, 2);
    EXPECT_TRUE(card.surfaces()[0].material.name.empty());
    EXPECT_EQ(find<QComboBox>("surfacePreset")->currentIndex(), -1);

    chooseItem(find<QComboBox>("surfaceKind"), QStringLiteral("Default (metal/roughness)"));
    EXPECT_EQ(takeSignals(), (SignalCounts{{"surfaceEdited", 1}}));
    expectRowsOfMask(1);
}

TEST_F(LookCardSurfaces, APresetKeepsTheTextureFiles) {
    std::vector<LookCard::SurfaceEntry> surfaces = threeSurfaces();
    surfaces[0].material.albedoMap = "textures/scalp_albedo.png";
    card.setSurfaces(surfaces);
    chooseItem(find<QComboBox>("surfacePreset"), QStringLiteral("skin dark"));
    const QList<QList<QVariant>> edits = arguments("surfaceEdited");
    // Asserted because the next lines index the first emission. Its arguments are the index of the
    // surface and the whole material, not just the changed field.
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits[0][0].toInt(), 0);
    const SurfaceMaterial sent = edits[0][1].value<SurfaceMaterial>();
    EXPECT_EQ(sent.name, "skin dark");
    // The preset replaces the name while the texture path set above has to survive. What is sent
    // must also equal what the card keeps.
    EXPECT_EQ(sent.albedoMap, "textures/scalp_albedo.png");
    EXPECT_EQ(sent, card.surfaces()[0].material);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"surfaceEdited", 1}}));
    EXPECT_EQ(find<QComboBox>("surfacePreset")->currentText(), QStringLiteral("skin dark"));
}

TEST_F(LookCardSurfaces, ARowEditClearsThePresetAndShowsNoPreset) {
    std::vector<LookCard::SurfaceEntry> surfaces = threeSurfaces();
    card.setSurfaces(surfaces);
    ASSERT_EQ(find<QComboBox>("surfacePreset")->currentText(), QStringLiteral("scalp"));
    ValueSlider* cavity = slider("surface_cavity");
    // How many values a drag passes through is up to the slider, so a spy counts them and the card
    // must send one surfaceEdited for each. At least one is required, or the checks below would
    // test nothing.
    QSignalSpy moves(cavity, &ValueSlider::valueChanged);
    drag(cavity, 0.2, 0.4, 2);
    ASSERT_GE(moves.size(), 1);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"surfaceEdited", int(moves.size())}}));
    EXPECT_TRUE(card.surfaces()[0].material.name.empty());
    EXPECT_NEAR(card.surfaces()[0].material.cavity, 0.4, 0.01);
    EXPECT_EQ(find<QComboBox>("surfacePreset")->currentIndex(), -1);

    // White is 1 in each channel in sRGB and in linear light alike, so an exact comparison holds
    // whichever the typed text is taken to mean.
    typeColor(find<ColorEditor>("surface_baseColor"), QStringLiteral("#ffffff"));
    EXPECT_EQ(takeSignals(), (SignalCounts{{"surfaceEdited", 1}}));
    EXPECT_EQ(card.surfaces()[0].material.baseColor, (Vec3f{1.0f, 1.0f, 1.0f}));
    // The other surfaces are untouched.
    EXPECT_EQ(card.surfaces()[1].material, surfaces[1].material);
}

TEST_F(LookCardSurfaces, TheSubsurfaceSegmentWritesTheMode) {
    card.setSurfaces(threeSurfaces());
    auto* sss = find<Segmented>("surfaceSss");
    ASSERT_EQ(card.surfaces()[0].material.sssMode, 1);
    EXPECT_EQ(sss->current(), 0);
    // Segment 1 writes mode 0 and segment 0 writes mode 1. After both presses the mode is what it
    // was at the start, yet the preset name stays cleared, since an edit drops it without
    // comparing values.
    pressSegment(sss, 1);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"surfaceEdited", 1}}));
    EXPECT_EQ(card.surfaces()[0].material.sssMode, 0);
    pressSegment(sss, 0);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"surfaceEdited", 1}}));
    EXPECT_EQ(card.surfaces()[0].material.sssMode, 1);
    EXPECT_TRUE(card.surfaces()[0].material.name.empty());
}

TEST_F(LookCardSurfaces, SetSurfacesKeepsTheIndexInRange) {
    std::vector<LookCard::SurfaceEntry> many;
    // Six entries make index 5 valid for now and too high for the list of three that follows.
    for (int i = 0; i < 6; ++i)
        many.push_back({QStringLiteral("Prop %1").arg(i), SurfaceMaterial{}});
    card.setSurfaces(many);
    EXPECT_EQ(find<QComboBox>("surfaceList")->currentIndex(), 0); // a first list
    chooseItem(find<QComboBox>("surfaceList"), QStringLiteral("Prop 5"));
    EXPECT_EQ(takeSignals(), SignalCounts{}); // choosing a surface edits nothing
    card.setSurfaces(threeSurfaces());
    // The chosen index is brought down to the last entry, min(5, 3 - 1) = 2, rather than reset to
    // 0. That entry has kind 2, so the rows of mask 4 must follow it.
    EXPECT_EQ(find<QComboBox>("surfaceList")->currentIndex(), 2);
    EXPECT_EQ(find<QComboBox>("surfaceKind")->currentIndex(), 2);
    expectRowsOfMask(4);
    EXPECT_EQ(takeSignals(), SignalCounts{});
}

TEST_F(LookCardSurfaces, AnEmptyListDisablesTheCombosAndIgnoresEdits) {
    card.setSurfaces(threeSurfaces());
    card.setSurfaces({});
    // Without an entry there is no current item and no kind, so the two combos that edit an entry
    // are disabled and mask 0 applies.
    EXPECT_EQ(find<QComboBox>("surfaceList")->currentIndex(), -1);
    EXPECT_FALSE(find<QComboBox>("surfacePreset")->isEnabled());
    EXPECT_FALSE(find<QComboBox>("surfaceKind")->isEnabled());
    expectRowsOfMask(0);
    // Hidden rows still take events: none of them may write or emit.
    typeValue(slider("surface_roughness"), 0.9);
    typeColor(find<ColorEditor>("surface_irisColor"), QStringLiteral("#ff0000"));
    pressSegment(find<Segmented>("surfaceSss"), 1);
    EXPECT_EQ(takeSignals(), SignalCounts{});
    EXPECT_TRUE(card.surfaces().empty());
}

TEST_F(LookCardSurfaces, AKindOutsideTheThreeShowsOnlyTheKindFreeRows) {
    // 7 and 3 lie above the three kinds and -1 below them. The record must come back with the kind
    // it was given: a setter that corrected it would change the data without a signal.
    for (const int kind : {7, -1, 3}) {
        std::vector<LookCard::SurfaceEntry> surfaces = threeSurfaces();
        surfaces[0].material.kind = kind;
        card.setSurfaces(surfaces);
        EXPECT_EQ(find<QComboBox>("surfaceKind")->currentIndex(), -1) << kind;
        expectRowsOfMask(0);
        EXPECT_EQ(card.surfaces()[0].material.kind, kind);
        // Choosing a kind mends the record.
        chooseItem(find<QComboBox>("surfaceKind"), QStringLiteral("Skin"));
        EXPECT_EQ(card.surfaces()[0].material.kind, 1);
        expectRowsOfMask(2);
        // Taken at the end of the pass, so the count covers the setter as well as the choice, and
        // the next kind starts from zero.
        EXPECT_EQ(takeSignals(), (SignalCounts{{"surfaceEdited", 1}})) << kind;
    }
}

TEST_F(LookCardSurfaces, AllSettingsAsksForTheLookPanel) {
    card.setSurfaces(threeSurfaces());
    // The press is a request to the owner, so it sends moreRequested and leaves the record alone.
    // threeSurfaces gives equal entries at each call, so a fresh list serves as the expected
    // value.
    find<QAbstractButton>("surfaceMore")->click();
    EXPECT_EQ(takeSignals(), (SignalCounts{{"moreRequested", 1}}));
    EXPECT_EQ(card.surfaces()[0].material, threeSurfaces()[0].material);
}

} // namespace
} // namespace velloran::app::looktest
