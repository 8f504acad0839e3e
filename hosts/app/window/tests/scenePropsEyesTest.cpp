// Eyes from numbers and from the prompt's text: presets, numbering, refusals and their occlusion.
#include "app/lookdev/LookSettings.h"
#include "app/lookdev/Surface.h"
#include "app/lookdev/SurfaceGeometry.h"
#include "app/overlay/OverlayHost.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "mesh/ScalpMesh.h"
#include "propObjFixtures.h"
#include "windowFixtures.h"

#include "../../ui/tests/qtPrinters.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// The refused text is filled in for %1 exactly as it was typed.
const QString eyeMessage = QStringLiteral(
    "An eye takes its center, the way it looks and its radius: cx, cy, cz, fx, fy, fz, r (got %1)");

// File > Add Eye with the text typed over the prompt's guess and accepted, as a user adds one;
// false when no prompt showed.
bool addTypedEye(MainWindow& window, const QString& text) {
    // The result only says that the prompt was shown and its button clicked. A refused text gives
    // true as well, so callers have to read lastMessage() or the surfaces to learn whether an eye
    // was added.
    windowtest::chooseEntry(window, "addEye");
    auto* line = window.views().overlay->findChild<QLineEdit*>("promptLine");
    if (!line)
        return false;
    line->setText(text);
    return window.views().overlay->clickPromptButton("Add Eye");
}

TEST(MainWindowEyes, TextsOfSevenFiniteNumbersAddNumberedEyes) {
    // No groom is opened: eyes can be added to a window without a document.
    MainWindow window;
    ASSERT_TRUE(addTypedEye(window, QStringLiteral("0;0;1;0;0;1;0.1")));
    EXPECT_EQ(window.lastMessage(),
              QStringLiteral("Added an eye (Look Settings > Surfaces sets its iris)"));
    ASSERT_EQ(window.shown().surfaces.size(), 1u);
    const Surface& first = *window.shown().surfaces[0];
    EXPECT_TRUE(first.isEye);
    EXPECT_EQ(first.name, "eye 1");
    // The prompt asks for no preset, so a typed eye gets the brown one.
    EXPECT_EQ(first.material, surfaceMaterialPreset("eye brown"));
    EXPECT_EQ(first.eyeCenter, (Vec3f{0, 0, 1}));
    EXPECT_FLOAT_EQ(first.eyeRadius, 0.1f);

    // The cases are one number too few, a zero radius, values that are not finite in the radius,
    // centre and direction, and a word. Each must name its own text in the message and add
    // nothing.
    for (const char* text : {"0, 0, 1, 0, 0, 1", "0, 0, 1, 0, 0, 1, 0", "0, 0, 1, 0, 0, 1, nan",
                             "0, 0, 1, 0, 0, 1, inf", "inf, 0, 1, 0, 0, 1, 0.1",
                             "0, 0, 1, nan, 0, 1, 0.1", "0, 0, 1, 0, 0, 1, x"}) {
        ASSERT_TRUE(addTypedEye(window, QString::fromLatin1(text)));
        EXPECT_EQ(window.lastMessage(), eyeMessage.arg(text));
    }
    EXPECT_EQ(window.shown().surfaces.size(), 1u);

    // The seven refused texts used up no number, so this eye is the second.
    ASSERT_TRUE(window.parts().props.addEye(Vec3f{1, 0, 1}, Vec3f{0, 0, 1}, 0.1f, "eye blue", 0));
    EXPECT_EQ(window.shown().surfaces[1]->name, "eye 2");
    EXPECT_EQ(window.shown().surfaces[1]->material, surfaceMaterialPreset("eye blue"));
    // "skin" is not among the eye presets, so it is refused with the list of those that are. The
    // empty name used in the next test is accepted.
    EXPECT_FALSE(window.parts().props.addEye(Vec3f{1, 0, 1}, Vec3f{0, 0, 1}, 0.1f, "skin", 0));
    EXPECT_EQ(window.lastMessage(),
              QStringLiteral("No eye preset 'skin' (eye brown, eye blue, eye green)"));
    EXPECT_EQ(window.shown().surfaces.size(), 2u);
}

TEST(MainWindowEyes, AnEyeIsOccludedByThePropsOnlyAndTheCameraStays) {
    QTemporaryDir folder;
    const QString head = QDir(folder.path()).filePath("head.obj");
    windowtest::writeTextFile(head.toStdString(),
                              windowtest::sphereObj("head", {0, 1, 0}, 1.0f, 8, 16));
    MainWindow window;
    ASSERT_TRUE(window.parts().props.addProp(head, "", 4));
    ASSERT_TRUE(window.parts().props.addEye(Vec3f{0.3f, 1, 0.9f}, Vec3f{0, 0, 1}, 0.12f, "", 0));
    // Copies taken before the second eye is added, to show afterwards that the head's values and
    // revision were not touched.
    const std::vector<float> headOcclusion = window.shown().surfaces[0]->occlusion;
    const uint64_t headRevision = window.shown().surfaces[0]->revision;
    const OrbitCamera camera = window.views().viewport->camera();

    // By now the scene holds the head and another eye. The expected occlusion below names the
    // head's mesh alone, so the first eye must not darken the second.
    ASSERT_TRUE(
        window.parts().props.addEye(Vec3f{-0.3f, 1, 0.9f}, Vec3f{0, 0, 1}, 0.12f, "eye green", 16));
    const Surface& eye = *window.shown().surfaces[2];
    EXPECT_EQ(eye.occlusion,
              vertexOcclusion(*eye.mesh, {window.shown().surfaces[0]->mesh}, 16, 4.0f * 0.12f));
    // The eye's centre is about 0.95 from the centre of the head, whose radius is 1. With a radius
    // of 0.12 the eye reaches from about 0.83 to 1.07, so part of it is inside; 1 stands for a
    // point that nothing occludes.
    EXPECT_NE(eye.occlusion, std::vector<float>(eye.mesh->points().size(), 1.0f))
        << "sunk into the head: partly occluded";
    EXPECT_EQ(window.shown().surfaces[0]->occlusion, headOcclusion);
    EXPECT_EQ(window.shown().surfaces[0]->revision, headRevision);
    // Adding an eye must not reframe the view the user has set up.
    EXPECT_EQ(window.views().viewport->camera().target, camera.target);
    EXPECT_EQ(window.views().viewport->camera().distance, camera.distance);
}

// Looks through the labels of the whole overlay for one with exactly this text.
bool promptHasLabel(const MainWindow& window, const QString& text) {
    for (const QLabel* label : window.views().overlay->findChildren<QLabel*>())
        if (label->text() == text)
            return true;
    return false;
}

TEST(MainWindowEyes, ThePromptGuessesFromTheSceneAndAddsTheAcceptedLine) {
    MainWindow window;
    windowtest::chooseEntry(window, "addEye");
    ASSERT_TRUE(window.views().overlay->promptShown()) << "shown in scripted runs too";
    EXPECT_TRUE(promptHasLabel(window, "Add an eye"));
    auto* line = window.views().overlay->findChild<QLineEdit*>("promptLine");
    ASSERT_TRUE(line);
    // With an empty scene the guess is a fixed eye in front of the origin, looking along +z.
    EXPECT_EQ(line->text(), QStringLiteral("0, 0, 1, 0, 0, 1, 0.12"));
    EXPECT_TRUE(window.shown().surfaces.empty()) << "nothing until accepted";
    window.views().overlay->hidePrompt();

    QTemporaryDir folder;
    const QString head = QDir(folder.path()).filePath("head.obj");
    // A head gives the guess something to follow. The point expected below is about 0.91 from the
    // head's centre, so an eye of radius 0.12 there breaks through the surface at 1.
    windowtest::writeTextFile(head.toStdString(),
                              windowtest::sphereObj("head", {0, 1, 0}, 1.0f, 8, 16));
    ASSERT_TRUE(window.parts().props.addProp(head, "", 0));
    windowtest::chooseEntry(window, "addEye");
    // The line is looked up again, as the earlier pointer belongs to the prompt that was hidden.
    line = window.views().overlay->findChild<QLineEdit*>("promptLine");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), QStringLiteral("0.34, 0.9, 0.84, 0, 0, 1, 0.12"));
    line->setText("0.2; 1; 0.9; 0; 0; 1; 0.1");
    ASSERT_TRUE(window.views().overlay->clickPromptButton("Add Eye"));
    ASSERT_EQ(window.shown().surfaces.size(), 2u);
    // The head is surface 0, so the accepted eye comes after it, at the typed centre and not at
    // the guessed one.
    EXPECT_EQ(window.shown().surfaces[1]->eyeCenter, (Vec3f{0.2f, 1, 0.9f}));
}

} // namespace
} // namespace velloran::app
