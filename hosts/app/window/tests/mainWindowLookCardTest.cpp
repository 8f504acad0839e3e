// The look card's answers: hair colour edits on the HairColor node as undo steps, and the
// look records copied into the look panel.
#include "app/document/GroomDocument.h"
#include "app/lookdev/LookSettings.h"
#include "app/lookdev/Surface.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/LookPanel.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "app/window/lastNodeOfType.h"
#include "propObjFixtures.h"
#include "windowFixtures.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velloran::app {
namespace {

using nlohmann::json;

// A stand-in undo text: graphChanged replaces it, a forced refresh leaves it.
const QString untouched = QStringLiteral("untouched");

// Fixture for one groom with a HairColor node named "color". The tests drive it by emitting the
// card's signals, then read the document, the undo steps and the card. The refusal lambda keeps
// this object's address, so an instance must stay where it was built.
struct HairColorWindow {
    // The document's answer to its next edit, as its own gate gives one; empty: none.
    std::string nextRefusal;
    // Declared after nextRefusal, so it is destroyed first and the text read by the refusal lambda
    // outlives the window.
    MainWindow window;
    LookCard* card = nullptr;

    // The document goes in first, because the lambda wraps the gate which that document has by
    // then.
    HairColorWindow() {
        window.setDocument(windowtest::fixtureGroom());
        card = window.views().overlay->lookCard();
        // The init-capture copies the gate already in place before the assignment replaces it, so
        // ordinary edits still get the document's own answer. The exchange empties nextRefusal as
        // it hands the text out, so one armed text refuses exactly one query and the following one
        // reaches the gate again.
        document().editRefusal = [this, gate = document().editRefusal] {
            return nextRefusal.empty() ? gate() : std::exchange(nextRefusal, std::string());
        };
    }
    GroomDocument& document() { return *window.document(); }
    json value(const std::string& param) { return document().paramValue("color", param); }
    // The position in the undo history, not its length, so it falls again after an undo. A value
    // read before an edit is also the index in undoSteps() of the first step that edit records.
    std::size_t steps() { return document().undoPosition(); }
    // Call it right before the edit under test: graphChangedRan() and refreshed() both compare
    // with what is stored here, so an earlier edit would otherwise show up in their answers.
    void markUntouched() {
        window.menuActions().undoAction->setText(untouched);
        evaluations = window.refreshReadings().evaluationsShown;
    }
    bool graphChangedRan() const { return window.menuActions().undoAction->text() != untouched; }
    bool refreshed() const { return window.refreshReadings().evaluationsShown != evaluations; }

    // The count at the last markUntouched(); refreshed() has no meaning before that call.
    uint64_t evaluations = 0;
};

// The signal's last argument is true while the drag is live and false on release. Live values go
// into the document and refresh the view but record nothing; the release records a single step
// from the value before the drag, here 0.35 to 0.6.
TEST(MainWindowLookCard, AMelaninDragIsOneUndoStepFromItsStart) {
    HairColorWindow w;
    ASSERT_DOUBLE_EQ(w.value("melanin").get<double>(), 0.35);
    const std::size_t before = w.steps();
    for (double live : {0.4, 0.45, 0.5, 0.55, 0.6}) {
        w.markUntouched();
        emit w.card->groomColorEdited("melanin", live, true);
        EXPECT_DOUBLE_EQ(w.value("melanin").get<double>(), live);
        EXPECT_EQ(w.steps(), before) << live;
        EXPECT_TRUE(w.refreshed()) << live;
        EXPECT_FALSE(w.graphChangedRan()) << live;
    }
    w.markUntouched();
    // The release repeats the last live value, so the document already holds 0.6. The step must
    // still be recorded, which works only if it is measured from the start of the drag and not
    // from the current value.
    emit w.card->groomColorEdited("melanin", 0.6, false);
    EXPECT_FALSE(w.window.parts().groomColorEdits.dragging());
    ASSERT_EQ(w.steps(), before + 1);
    const UndoStep& step = w.document().undoSteps()[before];
    EXPECT_EQ(step.param, "melanin");
    EXPECT_DOUBLE_EQ(step.before.get<double>(), 0.35);
    EXPECT_DOUBLE_EQ(step.after.get<double>(), 0.6);
    EXPECT_TRUE(w.graphChangedRan());
    EXPECT_NEAR(w.card->groomColor().melanin, 0.6, 1e-6);

    w.window.undo();
    EXPECT_DOUBLE_EQ(w.value("melanin").get<double>(), 0.35);
    EXPECT_EQ(w.steps(), before);
}

TEST(MainWindowLookCard, ASingleClickCommitsItsOwnStep) {
    HairColorWindow w;
    const std::size_t before = w.steps();
    w.markUntouched();
    // A release with no live edit before it: there is no drag start to go back to, yet the edit
    // must give its own step.
    emit w.card->groomColorEdited("roughness", 0.8, false);
    EXPECT_DOUBLE_EQ(w.value("roughness").get<double>(), 0.8);
    EXPECT_EQ(w.steps(), before + 1);
    EXPECT_TRUE(w.graphChangedRan());
}

// Picking a tip colour at tip strength 0 also raises the strength to 1, which takes a second step.
// A strength that is already above 0, such as 0.4, is kept, and the pick is one step.
TEST(MainWindowLookCard, APickedTipColourGivesNoTipStrengthFull) {
    const struct {
        double strength;
        double expected;
        std::size_t steps;
    } cases[] = {{0.0, 1.0, 2}, {0.4, 0.4, 1}};
    for (const auto& c : cases) {
        HairColorWindow w;
        ASSERT_EQ(w.document().setParam("color", "tipStrength", c.strength, true), "");
        // Read after the setup edit, so only the steps of the pick are counted.
        const std::size_t before = w.steps();
        emit w.card->groomColorPicked("tipColor", RGB{0.9f, 0.1f, 0.2f}, false);
        EXPECT_DOUBLE_EQ(w.value("tipStrength").get<double>(), c.expected) << c.strength;
        EXPECT_EQ(w.steps(), before + c.steps) << c.strength;
        // The picked red is the float 0.9f, about 2.4e-8 away from the double 0.9, hence a
        // tolerance and not an exact comparison.
        EXPECT_NEAR(w.value("tipColor")[0].get<double>(), 0.9, 1e-6);
    }
}

// The strength may change only on release, since a live change would alter a second parameter in
// the middle of the drag. The release then records two steps in order: the colour from its value
// before the drag, then the strength.
TEST(MainWindowLookCard, ATipColourDragLeavesTipStrengthUntilTheRelease) {
    HairColorWindow w;
    ASSERT_DOUBLE_EQ(w.value("tipStrength").get<double>(), 0.0);
    const std::size_t before = w.steps();
    const json start = w.value("tipColor");
    for (float red : {0.6f, 0.7f, 0.8f}) {
        emit w.card->groomColorPicked("tipColor", RGB{red, 0.2f, 0.2f}, true);
        EXPECT_DOUBLE_EQ(w.value("tipStrength").get<double>(), 0.0) << red;
    }
    emit w.card->groomColorPicked("tipColor", RGB{0.8f, 0.2f, 0.2f}, false);
    EXPECT_DOUBLE_EQ(w.value("tipStrength").get<double>(), 1.0);
    ASSERT_EQ(w.steps(), before + 2);
    EXPECT_EQ(w.document().undoSteps()[before].before, start);
    EXPECT_EQ(w.document().undoSteps()[before + 1].param, "tipStrength");
}

TEST(MainWindowLookCard, TheModeIsOneStepAndRefreshesAlsoWhenRefused) {
    HairColorWindow w;
    const std::size_t before = w.steps();
    w.markUntouched();
    emit w.card->groomModeChosen("color");
    EXPECT_EQ(w.value("mode"), "color");
    EXPECT_EQ(w.steps(), before + 1);
    EXPECT_TRUE(w.graphChangedRan());
    EXPECT_EQ(w.card->groomColor().node, "color");

    // Armed only after the first mode change has gone through, so it is the second one that is
    // refused.
    w.nextRefusal = "mode refused";
    w.markUntouched();
    // The refusal text is checked on stderr. The capture is closed before the expectations, so
    // their own failure output is not swallowed.
    testing::internal::CaptureStderr();
    emit w.card->groomModeChosen("melanin");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(w.value("mode"), "color");
    EXPECT_EQ(w.steps(), before + 1);
    EXPECT_NE(printed.find("Velloran: mode refused\n"), std::string::npos) << printed;
    // The graph refresh has to run although nothing changed in the document, unlike a live drag
    // edit, which skips it.
    EXPECT_TRUE(w.graphChangedRan());
}

TEST(MainWindowLookCard, TheBlondeSwatchIsOneLabelledStep) {
    HairColorWindow w;
    // Starting in "color" mode makes the swatch change the mode as well as melanin and redness, so
    // the test shows that all three fall into one step and that one undo brings the mode back.
    ASSERT_EQ(w.document().setParam("color", "mode", "color", true), "");
    const std::size_t before = w.steps();
    emit w.card->groomSwatchChosen("blonde");
    EXPECT_EQ(w.value("mode"), "melanin");
    EXPECT_NEAR(w.value("melanin").get<double>(), 0.12, 1e-6);
    EXPECT_NEAR(w.value("redness").get<double>(), 0.45, 1e-6);
    EXPECT_EQ(w.steps(), before + 1);
    EXPECT_EQ(w.document().undoSteps()[before].label, "hair color blonde");
    EXPECT_EQ(w.window.menuActions().undoAction->text(), "Undo hair color blonde");
    w.window.undo();
    EXPECT_EQ(w.value("mode"), "color");
}

// The swatches clicked, then the overlay's Undo and Redo clicked: the ring follows the groom's
// pigment back and forth with the values.
TEST(MainWindowLookCard, UndoAndRedoOfSwatchClicksMoveTheRingWithTheValues) {
    HairColorWindow w;
    // Collects every checked swatch, so comparing with a one-name list fails both when no swatch
    // is ringed and when two are.
    const auto ringed = [&] {
        std::vector<std::string> names;
        for (const char* name : {"groom", "black", "brown", "blonde", "red", "white", "dyed"})
            if (w.card->findChild<QAbstractButton*>(QStringLiteral("swatch_") + name)->isChecked())
                names.emplace_back(name);
        return names;
    };
    // A failed ASSERT here returns from the lambda only; the test itself carries on.
    const auto click = [&](const char* name) {
        auto* button = w.window.views().overlay->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    };
    // The viewport takes the groom's own pigment, which is no hair swatch's.
    ASSERT_EQ(ringed(), std::vector<std::string>{"groom"});
    click("swatch_brown");
    click("swatch_black");
    ASSERT_EQ(ringed(), std::vector<std::string>{"black"});
    // Each row continues from the one before. After the two clicks the history is 0.35, brown,
    // black: two undos walk back to 0.35 and two redos walk forward to black.
    const struct {
        const char* button;
        double melanin;
        std::vector<std::string> ringed;
    } steps[] = {
        {"undoButton", hairMaterialPreset("brown").melanin, {"brown"}},
        {"undoButton", 0.35, {"groom"}},
        {"redoButton", hairMaterialPreset("brown").melanin, {"brown"}},
        {"redoButton", hairMaterialPreset("black").melanin, {"black"}},
    };
    for (const auto& step : steps) {
        click(step.button);
        EXPECT_NEAR(w.value("melanin").get<double>(), step.melanin, 1e-6) << step.button;
        EXPECT_EQ(ringed(), step.ringed) << step.button << " to melanin " << step.melanin;
    }
}

TEST(MainWindowLookCard, WithoutANodeOrAGroomTheGroomColourControlsChangeNothing) {
    MainWindow empty;
    LookCard* card = empty.views().overlay->lookCard();
    emit card->groomColorEdited("melanin", 0.5, true);
    emit card->groomColorPicked("color", RGB{1, 0, 0}, false);
    emit card->groomModeChosen("color");
    emit card->groomSwatchChosen("blonde");
    EXPECT_FALSE(empty.parts().groomColorEdits.dragging());
    EXPECT_TRUE(empty.lastMessage().isEmpty()) << empty.lastMessage().toStdString();

    HairColorWindow w;
    ASSERT_EQ(w.document().removeNode("color"), "");
    ASSERT_EQ(lastNodeOfType(w.window.document(), "HairColor"), "");
    // Taken after the node is removed, so the removal itself does not count as a change made by
    // the card.
    const std::size_t before = w.steps();
    const json graph = w.document().graphJson;
    emit w.card->groomColorEdited("melanin", 0.5, true);
    emit w.card->groomColorEdited("melanin", 0.5, false);
    emit w.card->groomColorPicked("tipColor", RGB{1, 0, 0}, false);
    emit w.card->groomModeChosen("color");
    emit w.card->groomSwatchChosen("blonde");
    EXPECT_EQ(w.steps(), before);
    EXPECT_EQ(w.document().graphJson, graph);
    EXPECT_FALSE(w.window.parts().groomColorEdits.dragging());
}

TEST(MainWindowLookCard, ARefusedReleaseEndsTheDragWithOneStepToTheAppliedValue) {
    HairColorWindow w;
    const std::size_t before = w.steps();
    emit w.card->groomColorEdited("melanin", 0.5, true);
    emit w.card->groomColorEdited("melanin", 0.55, true);
    // Set after two accepted live edits, so the release is what gets refused. The value 0.95 never
    // lands, and the step runs from 0.35 to 0.55, the last value applied.
    w.nextRefusal = "melanin refused";
    emit w.card->groomColorEdited("melanin", 0.95, false);
    EXPECT_FALSE(w.window.parts().groomColorEdits.dragging());
    EXPECT_EQ(w.window.lastMessage(), "melanin refused");
    ASSERT_EQ(w.steps(), before + 1);
    EXPECT_DOUBLE_EQ(w.document().undoSteps()[before].before.get<double>(), 0.35);
    EXPECT_DOUBLE_EQ(w.document().undoSteps()[before].after.get<double>(), 0.55);
    EXPECT_NEAR(w.card->groomColor().melanin, 0.55, 1e-6);

    // The next drag records from its own start.
    emit w.card->groomColorEdited("melanin", 0.7, true);
    emit w.card->groomColorEdited("melanin", 0.75, false);
    ASSERT_EQ(w.steps(), before + 2);
    EXPECT_DOUBLE_EQ(w.document().undoSteps()[before + 1].before.get<double>(), 0.55);
    EXPECT_DOUBLE_EQ(w.document().undoSteps()[before + 1].after.get<double>(), 0.75);
    // Two undos pass through 0.55 back to 0.35, so the steps of both drags join without a gap.
    w.window.undo();
    w.window.undo();
    EXPECT_DOUBLE_EQ(w.value("melanin").get<double>(), 0.35);
}

TEST(MainWindowLookCard, ARefusedClickRecordsNothing) {
    HairColorWindow w;
    w.nextRefusal = "refused";
    const std::size_t before = w.steps();
    emit w.card->groomColorEdited("redness", 0.7, false);
    EXPECT_EQ(w.steps(), before);
    EXPECT_DOUBLE_EQ(w.value("redness").get<double>(), 0.2);
    EXPECT_EQ(w.window.lastMessage(), "refused");
}

// Whether the window takes a look panel's edit now, as it does whenever it is not pushing values
// into the panel itself.
bool takesLookPanelEdits(MainWindow& window) {
    LookPanel* panel = window.views().lookPanel;
    LightingSetup lighting = panel->lighting();
    // A new exposure, so the card can match only if this very edit got through. It stays changed:
    // each call leaves the lighting 0.5 higher.
    lighting.exposure += 0.5f;
    panel->setLighting(lighting);
    emit panel->lightingChanged();
    return window.views().overlay->lookCard()->lighting() == lighting;
}

TEST(MainWindowLookCard, MaterialAndLightingEditsReachTheLookPanelAndTheRenderer) {
    MainWindow window;
    LookCard* card = window.views().overlay->lookCard();
    HairMaterial material = hairMaterialPreset("black");
    material.roughness = 0.42f;
    card->setMaterial(material);
    emit card->materialEdited();
    EXPECT_EQ(window.views().lookPanel->material(), material);
    EXPECT_EQ(card->material(), material);
    EXPECT_EQ(window.views().viewport->renderer().lookdev().hairMaterial(), material);
    // Checked after the card's edit, because a window still marked as pushing values would ignore
    // the look panel from then on.
    EXPECT_TRUE(takesLookPanelEdits(window));

    LightingSetup lighting = card->lighting();
    lighting.exposure += 1.0f;
    card->setLighting(lighting);
    emit card->lightingEdited();
    EXPECT_EQ(window.views().lookPanel->lighting(), lighting);
    EXPECT_TRUE(takesLookPanelEdits(window));
}

// Index 0 is the scalp, and index n above 0 is entry n - 1 of the shown surfaces: 1 is the chair
// and 2 the eye. With three entries, 3 and -1 lie just outside on either side.
TEST(MainWindowLookCard, SurfaceEditsChangeOnlyAListedSurfaceAndResendTheList) {
    MainWindow window;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(windowtest::addSphereProp(window, folder.path(), "chair"));
    ASSERT_TRUE(window.parts().props.addEye({0, 0, 0}, {0, 0, 1}, 0.1f, "", 0));
    const SurfaceMaterial chair = window.shown().surfaces[0]->material;
    const SurfaceMaterial eye = window.shown().surfaces[1]->material;
    LookCard* card = window.views().overlay->lookCard();
    auto* list = window.views().lookPanel->findChild<QComboBox*>("surface");
    ASSERT_NE(list, nullptr);
    SurfaceMaterial shiny = surfaceMaterialPreset("clay");
    shiny.roughness = 0.05f;
    const SurfaceMaterial scalp = window.views().viewport->renderer().scalpSurface()->material;
    for (int index : {3, -1}) {
        // Emptied first, so a count of 3 afterwards proves the list was filled again even though
        // the index was turned down.
        list->clear();
        emit card->surfaceEdited(index, shiny);
        EXPECT_EQ(window.shown().surfaces[0]->material, chair) << index;
        EXPECT_EQ(window.shown().surfaces[1]->material, eye) << index;
        EXPECT_EQ(window.views().viewport->renderer().scalpSurface()->material, scalp) << index;
        EXPECT_EQ(list->count(), 3) << index;
    }
    emit card->surfaceEdited(2, shiny);
    EXPECT_EQ(window.shown().surfaces[1]->material, shiny);
    EXPECT_EQ(list->itemText(2), "eye 1");
    emit card->surfaceEdited(0, shiny);
    EXPECT_EQ(window.views().viewport->renderer().scalpSurface()->material, shiny);
    EXPECT_TRUE(takesLookPanelEdits(window));
}

} // namespace
} // namespace velloran::app
