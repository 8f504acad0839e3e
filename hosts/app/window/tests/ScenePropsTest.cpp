// Props read from generated OBJ files: presets, refusals, occlusion and the graph's named meshes,
// and the scripted material settings of the last surface.
#include "app/document/GroomDocument.h"
#include "app/lookdev/LookSettings.h"
#include "app/lookdev/Surface.h"
#include "app/lookdev/SurfaceGeometry.h"
#include "app/meshfile/MeshFileError.h"
#include "app/meshfile/readPropObj.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "mesh/ScalpMesh.h"
#include "propObjFixtures.h"
#include "session/EvaluationResult.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"
#include "windowFixtures.h"

#include "../../ui/tests/qtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QRectF>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <memory>
#include <string>

namespace velloran::app {
namespace {

// Each test gets its own window and two sphere files. The head is centred at y 1 with radius 1, so
// it spans y 0 to 2; the hat is centred at 2.2 with radius 0.8 and spans 1.4 to 3.0. The two
// overlap by 0.6, which the occlusion tests rely on for a dark underside.
class MainWindowProps : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with paths
        // into a folder that was never made.
        ASSERT_TRUE(folder.isValid());
        headPath = file("head.obj");
        windowtest::writeTextFile(headPath.toStdString(),
                                  windowtest::sphereObj("head", {0, 1, 0}, 1.0f, 8, 16));
        hatPath = file("hat.obj");
        windowtest::writeTextFile(hatPath.toStdString(),
                                  windowtest::sphereObj("hat", {0, 2.2f, 0}, 0.8f, 6, 12));
    }

    QString file(const char* name) const { return QDir(folder.path()).filePath(name); }

    // Declared before the window, so it is destroyed after it: the files are still on disk for as
    // long as the window lives.
    QTemporaryDir folder;
    QString headPath;
    QString hatPath;
    MainWindow window;
};

// How far a prop's occluders reach: half the scene's diagonal.
float halfDiagonal(const SceneBounds& bounds) {
    // A scene 2 units wide on each axis gives 0.5 * sqrt(12), about 1.73. Call it after the last
    // prop is added, since the bounds grow with the scene.
    const Vec3f extent = bounds.max - bounds.min;
    return 0.5f * std::sqrt(extent.x * extent.x + extent.y * extent.y + extent.z * extent.z);
}

// The reader's own message for the path.
QString readerMessage(const QString& path) {
    // Runs the reader directly, so the tests compare against its real wording and need no copy of
    // it. If the file does read, a failure is recorded and an empty text returned, and the calling
    // test carries on.
    try {
        readPropObj(path.toStdString(), SurfaceMaterial());
    } catch (const MeshFileError& error) {
        return QString::fromUtf8(error.what());
    }
    ADD_FAILURE() << "the reader read " << path.toStdString();
    return {};
}

TEST_F(MainWindowProps, PresetsAreExactAndCheckedBeforeTheFileIsRead) {
    ASSERT_TRUE(window.parts().props.addProp(headPath, "", 0))
        << window.lastMessage().toStdString();
    SurfaceMaterial clay = surfaceMaterialPreset("clay");
    // An empty preset name gives clay's values but leaves the material nameless, so the name has
    // to go before the two can be equal.
    clay.name.clear();
    EXPECT_EQ(window.shown().surfaces.back()->material, clay);

    // Preset names are matched with their case: "Skin" is refused although "skin" is in the list.
    const QString presetMessage = QStringLiteral(
        "No surface preset 'Skin' (clay, scalp, plastic, metal, skin, skin light, skin dark)");
    // The missing file must give the same message as the readable one. If the file were opened
    // first, its read error would show up here instead.
    for (const QString& path : {headPath, file("missing.obj")}) {
        EXPECT_FALSE(window.parts().props.addProp(path, "Skin", 0));
        EXPECT_EQ(window.lastMessage(), presetMessage) << path.toStdString();
    }
    ASSERT_TRUE(window.parts().props.addProp(headPath, "skin", 0));
    EXPECT_EQ(window.shown().surfaces.back()->material, surfaceMaterialPreset("skin"));
    EXPECT_EQ(window.shown().surfaces.back()->material.name, "skin");
    // Two adds succeeded and two were refused, so a count of two shows the refusals left no
    // surface behind.
    EXPECT_EQ(window.shown().surfaces.size(), 2u);
}

TEST_F(MainWindowProps, AnUnreadableFileReportsTheReadersTextAndAddsNothing) {
    const QString broken = file("broken.obj");
    // The face names vertex 7 while the file holds only two vertices, so the file opens but cannot
    // be read as a mesh.
    windowtest::writeTextFile(broken.toStdString(), "v 0 0 0\nv 1 0 0\nf 1 2 7\n");
    for (const QString& path : {file("missing.obj"), broken}) {
        EXPECT_FALSE(window.parts().props.addProp(path, "", 8));
        // The two-argument form of arg fills both places in one pass, so a percent sign in the
        // path or in the reader's text is not taken for a place marker.
        EXPECT_EQ(window.lastMessage(),
                  QStringLiteral("Cannot load the prop %1: %2").arg(path, readerMessage(path)));
        EXPECT_TRUE(window.shown().surfaces.empty());
    }
}

TEST_F(MainWindowProps, ALoadedPropIsCountedAndFramed) {
    ASSERT_TRUE(window.parts().props.addProp(headPath, "", 0));
    EXPECT_EQ(window.lastMessage(), QStringLiteral("Loaded the prop %1 (%2 triangles)")
                                        .arg(headPath)
                                        .arg(windowtest::sphereObjTriangles(8, 16)));
    EXPECT_EQ(window.shown().surfaces.back()->name, "head");
    EXPECT_EQ(window.shown().surfaces.back()->mesh->triangles().size(),
              size_t(windowtest::sphereObjTriangles(8, 16)));
    // Nothing else in the scene: the camera looks at the head's middle.
    EXPECT_NEAR(window.views().viewport->camera().target.y, 1.0f, 1e-4f);
    // The last argument of addProp is the number of occlusion rays. With 0 the list stays empty;
    // it is not filled with unoccluded values.
    EXPECT_TRUE(window.shown().surfaces.back()->occlusion.empty()) << "no rays";
}

// Qt's place markers in a file name are the name's own text, not places for the count.
TEST_F(MainWindowProps, AFileNameWithPlaceMarkersIsShownAsItIs) {
    // With two chained arg calls the first would put this name into the message and the second
    // would then put the triangle count at the name's own %1, as the lowest marker left.
    const QString marked = file("a%1b %2.obj");
    windowtest::writeTextFile(marked.toStdString(),
                              windowtest::sphereObj("marked", {0, 1, 0}, 1.0f, 8, 16));
    ASSERT_TRUE(window.parts().props.addProp(marked, "", 0)) << window.lastMessage().toStdString();
    // Joined with plus signs, so the expected text does not itself go through marker replacement.
    EXPECT_EQ(window.lastMessage(), "Loaded the prop " + marked + " (" +
                                        QString::number(windowtest::sphereObjTriangles(8, 16)) +
                                        " triangles)");
}

TEST_F(MainWindowProps, APropBelowTheGroomIsFramedWithTheEvaluatedHair) {
    // The fixture's hair rises a whole unit above its flat scalp; the head hangs below it.
    window.setDocument(windowtest::fixtureGroom());
    // Read straight after setDocument, with no event loop in between: without background work the
    // groom is already evaluated when the call returns.
    const std::shared_ptr<const StrandSet> hair = window.document()->session().lastResult().strands;
    ASSERT_TRUE(hair && hair->strandCount() > 0) << window.lastMessage().toStdString();
    const QString below = file("below.obj");
    // The sphere spans y -1.22 to 0.02, so its top just breaks through the scalp at 0 and nearly
    // all of it hangs below.
    windowtest::writeTextFile(below.toStdString(),
                              windowtest::sphereObj("below", {0.5f, -0.6f, 0.5f}, 0.62f, 8, 16));
    ASSERT_TRUE(window.parts().props.addProp(below, "", 0)) << window.lastMessage().toStdString();

    const StrandSet::Extent extent = hair->extent();
    ASSERT_GT(extent.max.y, 0.5f) << "the hair stands above the scalp";
    const SceneBounds bounds = window.sceneBounds();
    // The bounds must hold the hair on five sides. The sixth, the lowest y, belongs to the head
    // and is checked on its own below.
    EXPECT_LE(bounds.min.x, extent.min.x);
    EXPECT_LE(bounds.min.z, extent.min.z);
    EXPECT_GE(bounds.max.x, extent.max.x);
    EXPECT_GE(bounds.max.y, extent.max.y);
    EXPECT_GE(bounds.max.z, extent.max.z);
    EXPECT_NEAR(bounds.min.y, -1.22f, 1e-3f) << "the head's bottom";

    const QSize view(800, 600);
    // Two opposite corners at the top of the hair's box. A camera framed on the prop alone could
    // leave them outside the 800 by 600 view.
    for (const Vec3f& tip : {extent.max, Vec3f{extent.min.x, extent.max.y, extent.min.z}}) {
        QPointF pixel;
        ASSERT_TRUE(window.projectToScreen(tip, view, pixel));
        EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(view)).contains(pixel))
            << "the hair's top corner " << tip.x << ", " << tip.y << ", " << tip.z
            << " projects to " << pixel.x() << ", " << pixel.y();
    }
}

TEST_F(MainWindowProps, EveryAddRecomputesEveryPropsOcclusionButNotTheEyes) {
    // Added with 0 rays on purpose: the head starts without occlusion, so values found on it later
    // can only come from the hat's add.
    ASSERT_TRUE(window.parts().props.addProp(headPath, "", 0));
    ASSERT_TRUE(
        window.parts().props.addEye(Vec3f{0.3f, 1.0f, 0.95f}, Vec3f{0, 0, 1}, 0.12f, "", 4));
    const std::shared_ptr<Surface> head = window.shown().surfaces[0];
    const std::shared_ptr<Surface> eye = window.shown().surfaces[1];
    // A copy, not a reference, because the surface stays live and a recast would change both sides
    // of the comparison.
    const std::vector<float> eyeOcclusion = eye->occlusion;
    const uint64_t headRevision = head->revision;
    const uint64_t eyeRevision = eye->revision;
    EXPECT_TRUE(head->occlusion.empty()) << "an eye does not shade the props";

    // The new prop's ray count applies to the earlier props too: the head came in with 0 rays and
    // is now cast with 8.
    ASSERT_TRUE(window.parts().props.addProp(hatPath, "", 8));
    const std::shared_ptr<Surface> hat = window.shown().surfaces[2];
    // The eye's mesh is among the occluders here, although adding the eye did not start a cast for
    // the head.
    const std::vector<std::shared_ptr<const ScalpMesh>> all{head->mesh, eye->mesh, hat->mesh};
    const float distance = halfDiagonal(window.sceneBounds());
    EXPECT_EQ(head->occlusion, vertexOcclusion(*head->mesh, all, 8, distance));
    EXPECT_EQ(hat->occlusion, vertexOcclusion(*hat->mesh, all, 8, distance));
    // Exactly one step: the recast has to be noticed as a change of the surface, and must not be
    // counted twice.
    EXPECT_EQ(head->revision, headRevision + 1);
    EXPECT_EQ(eye->occlusion, eyeOcclusion);
    EXPECT_EQ(eye->revision, eyeRevision);
    // The hat sits on the head: its underside is occluded, the whole is not.
    float darkest = 1.0f;
    for (float value : hat->occlusion)
        darkest = std::min(darkest, value);
    // The hat's lowest point, y 1.4, lies inside the head, whose top is at 2.0, so some vertex
    // must be clearly darker than the open value of 1.
    EXPECT_LT(darkest, 0.9f);
}

// In the window the rays are cast on a worker: each add returns before any value lands, and the
// casts land in order with the values a cast made at once gives.
TEST_F(MainWindowProps, InTheWindowOcclusionIsCastOnAWorkerAndLandsInOrder) {
    // From here on casts go to a worker, and their results land only when this thread runs its
    // event loop. The checks before the wait can therefore expect empty lists without racing the
    // worker.
    window.setBackgroundWork(true);
    ASSERT_TRUE(window.parts().props.addProp(headPath, "", 8));
    const std::shared_ptr<Surface> head = window.shown().surfaces[0];
    EXPECT_TRUE(head->occlusion.empty()) << "cast on the user-interface thread";
    EXPECT_TRUE(window.lender().occlusion().busy());
    ASSERT_TRUE(
        window.parts().props.addEye(Vec3f{0.3f, 1.0f, 0.95f}, Vec3f{0, 0, 1}, 0.12f, "", 4));
    ASSERT_TRUE(window.parts().props.addProp(hatPath, "", 8));
    const std::shared_ptr<Surface> eye = window.shown().surfaces[1];
    const std::shared_ptr<Surface> hat = window.shown().surfaces[2];
    EXPECT_TRUE(eye->occlusion.empty());
    EXPECT_TRUE(hat->occlusion.empty());

    // The macro keeps processing events while it waits, which is what lets the finished casts
    // land; a plain sleep would block them.
    QTRY_VERIFY_WITH_TIMEOUT(!window.lender().occlusion().busy(), 60000);
    const std::vector<std::shared_ptr<const ScalpMesh>> all{head->mesh, eye->mesh, hat->mesh};
    const float distance = halfDiagonal(window.sceneBounds());
    // The head's last cast, with the hat, lands after its first.
    EXPECT_EQ(head->occlusion, vertexOcclusion(*head->mesh, all, 8, distance));
    EXPECT_EQ(hat->occlusion, vertexOcclusion(*hat->mesh, all, 8, distance));
    // The eye is shaded by the head alone, because the hat came after it and a later prop does not
    // recast an eye. Its rays reach 4 * 0.12 = 0.48, not half the scene's diagonal.
    EXPECT_EQ(eye->occlusion, vertexOcclusion(*eye->mesh, {head->mesh}, 4, 4.0f * 0.12f));
}

TEST_F(MainWindowProps, AWindowClosedWhileCastingWaitsForItsWorkerAndLandsNothing) {
    auto closing = std::make_unique<MainWindow>();
    closing->setBackgroundWork(true);
    ASSERT_TRUE(closing->parts().props.addProp(headPath, "", 64));
    // This shared pointer keeps the surface alive after its window is gone, so the last check can
    // still look at it.
    const std::shared_ptr<Surface> head = closing->shown().surfaces[0];
    closing.reset();
    // Delivers whatever the worker posted before the window went away. A result that still landed
    // would fill the head's list here.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(head->occlusion.empty());
}

TEST_F(MainWindowProps, APropReplacesTheScenesMeshOfItsNameAndAnEyeDoesNot) {
    auto sceneMesh = [](float x) {
        return std::make_shared<const ScalpMesh>(
            std::vector<Vec3f>{{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}},
            std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    };
    const std::shared_ptr<const ScalpMesh> sceneHead = sceneMesh(5);
    const std::shared_ptr<const ScalpMesh> sceneEye = sceneMesh(7);
    window.setDocument(
        windowtest::fixtureGroom({}, true, {{"head", sceneHead}, {"eye 1", sceneEye}}));
    // A reference into the session's groom, so the checks after the adds see the current meshes
    // without fetching them again.
    const NamedMeshes& named = window.document()->session().groom().colliders;
    ASSERT_EQ(named.at("head"), sceneHead);

    ASSERT_TRUE(window.parts().props.addProp(headPath, "", 0));
    ASSERT_TRUE(window.parts().props.addEye(Vec3f{0, 1, 1}, Vec3f{0, 0, 1}, 0.1f, "", 0));
    EXPECT_EQ(named.at("head"), window.shown().surfaces[0]->mesh) << "the prop's own mesh, shared";
    // The eye added above gets the name "eye 1", the same as this scene mesh, and still must not
    // take its place.
    EXPECT_EQ(named.at("eye 1"), sceneEye);
    EXPECT_EQ(window.shown().surfaces[1]->name, "eye 1");
}

TEST_F(MainWindowProps, ASettingChangesOnlyTheLastSurfaceInAnyLocale) {
    ASSERT_TRUE(window.parts().props.addProp(headPath, "skin", 0));
    ASSERT_TRUE(window.parts().props.addProp(hatPath, "metal", 0));
    const SurfaceMaterial head = window.shown().surfaces[0]->material;
    // Copied into a string because setlocale returns a pointer to storage that the next setlocale
    // call may overwrite.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // German writes 0,3 for 0.3, so a number parser that follows the locale would stop at the
    // point and read 0.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        if (!std::setlocale(LC_ALL, locale)) {
            ADD_FAILURE() << "no locale " << locale;
            continue;
        }
        // Starts each round from the full preset. Otherwise the second locale would find roughness
        // 0.3 and the empty name already left by the first.
        window.shown().surfaces[1]->material = surfaceMaterialPreset("metal");
        EXPECT_TRUE(window.parts().props.setPropSetting("roughness=0.3"))
            << window.lastMessage().toStdString();
        EXPECT_FLOAT_EQ(window.shown().surfaces[1]->material.roughness, 0.3f) << locale;
        // An edited material no longer matches its preset, so a setting also clears the preset's
        // name.
        EXPECT_EQ(window.shown().surfaces[1]->material.name, "") << locale;
        EXPECT_EQ(window.shown().surfaces[0]->material, head) << locale;
    }
    // The locale belongs to the whole process, so it has to be put back for the tests that run
    // after this one.
    std::setlocale(LC_ALL, previous.c_str());
}

TEST_F(MainWindowProps, SettingsOfEveryKindAndTheirRefusals) {
    ASSERT_TRUE(window.parts().props.addProp(headPath, "skin", 0));
    // A reference is enough here because nothing is added to the window afterwards, so this stays
    // the last surface, the one that settings act on.
    Surface& head = *window.shown().surfaces.back();

    ASSERT_TRUE(window.parts().props.setPropSetting("baseColor.g=0.5"));
    SurfaceMaterial expected = surfaceMaterialPreset("skin");
    // The letter g of baseColor.g is the colour's second component, stored as y; the other
    // components must keep the preset's values.
    expected.baseColor.y = 0.5f;
    expected.name.clear();
    EXPECT_EQ(head.material, expected);
    // Settings with a fixed set of choices take a word and store its number: eye becomes 2 and
    // preintegrated becomes 0.
    ASSERT_TRUE(window.parts().props.setPropSetting("kind=eye"));
    EXPECT_EQ(head.material.kind, 2);
    ASSERT_TRUE(window.parts().props.setPropSetting("sssMode=preintegrated"));
    EXPECT_EQ(head.material.sssMode, 0);

    const SurfaceMaterial kept = head.material;
    // Each text has a name and an equals sign but fails on one detail: wrong case, spaces,
    // trailing characters, no value, an infinite value or an unknown colour component. The
    // material must stay as it was.
    for (const char* text : {"Roughness=0.3", "roughness = 0.3", "roughness=0.3x",
                             "roughness=", "roughness=inf", "kind=Eye", "baseColor.a=1"}) {
        EXPECT_FALSE(window.parts().props.setPropSetting(text));
        EXPECT_EQ(window.lastMessage(), QStringLiteral("Cannot set %1 on head").arg(text));
        EXPECT_EQ(head.material, kept) << text;
    }
    // With no name before the equals sign, or no equals sign at all, the message explains the
    // expected form and names no surface.
    for (const char* text : {"=3", "noequals", ""}) {
        EXPECT_FALSE(window.parts().props.setPropSetting(text));
        EXPECT_EQ(window.lastMessage(),
                  QStringLiteral("Expected name=value on a loaded prop, got %1").arg(text));
    }
    // A second window with nothing loaded: even a well-formed setting gets the same message there,
    // as there is no last surface to set.
    MainWindow empty;
    EXPECT_FALSE(empty.parts().props.setPropSetting("roughness=0.3"));
    EXPECT_EQ(empty.lastMessage(),
              QStringLiteral("Expected name=value on a loaded prop, got roughness=0.3"));
}

TEST_F(MainWindowProps, TheDialogCommandAddsTheChosenFileAndIsRefusedWhenScripted) {
    windowtest::chooseEntry(window, "addProp");
    EXPECT_EQ(
        window.lastMessage(),
        QStringLiteral("Add a prop from the command line in a scripted run: --prop mesh.obj"));
    EXPECT_TRUE(window.shown().surfaces.empty());

    window.setInteractive(true);
    QString asked;
    // Takes the place of the file dialog and records what it was asked, so the interactive path
    // runs without a dialog waiting for a user.
    window.fileAsk().pathToOpen = [&](const QString& title, const QString& filter) {
        asked = title + " | " + filter;
        return headPath;
    };
    windowtest::chooseEntry(window, "addProp");
    EXPECT_EQ(asked, QStringLiteral("Add Prop Mesh | Meshes (*.obj)"));
    ASSERT_EQ(window.shown().surfaces.size(), 1u);
    EXPECT_FALSE(window.shown().surfaces[0]->occlusion.empty()) << "32 rays";
    EXPECT_EQ(window.lastMessage(),
              QStringLiteral("Added the prop head.obj (Look Settings > Surfaces shades it)"));

    // An empty path is how a cancelled dialog answers; it must leave the surfaces as they are.
    window.fileAsk().pathToOpen = [](const QString&, const QString&) { return QString(); };
    windowtest::chooseEntry(window, "addProp");
    EXPECT_EQ(window.shown().surfaces.size(), 1u) << "cancelled";
}

} // namespace
} // namespace velloran::app
