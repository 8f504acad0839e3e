// The timeline following the open groom, the baked-cards surface of the cards view, and the
// document change reaching the Cards panel and the playback.
#include "app/document/GroomDocument.h"
#include "app/lookdev/Surface.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/CardsPanel.h"
#include "app/panels/Timeline.h"
#include "app/ui/RoundButton.h"
#include "app/window/MainWindow.h"
#include "exchange/AlembicMeshWriter.h"
#include "longCommandFixtures.h"
#include "mesh/ScalpMesh.h"
#include "mesh/TransferMethod.h"
#include "session/GroomSession.h"
#include "windowFileFixtures.h"
#include "windowFixtures.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// A unit square on the XZ plane rising one step a frame: three frames at 24 per second from
// frame 24 (one second), as an Alembic scalp cache.
QString risingSquareAbc(const windowtest::WindowFiles& files) {
    const QString path = files.path("rising.abc");
    // The first sample is at 1.0 second and the step is 1/24, so the three samples fall on frames
    // 24, 25 and 26.
    AlembicMeshWriter writer(path.toStdString(), "skin", 1.0, 1.0 / 24.0);
    // Both triangles are wound to face up the Y axis: from corner 0 of the first, (1, 0, 1) x (1,
    // 0, 0) = (0, 1, 0).
    const ScalpMesh square(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
                           std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {0, 3, 2}});
    for (int frame = 0; frame < 3; ++frame) {
        // Every frame starts from the flat square again, so the rises do not add up: the heights
        // are 0, 0.1 and 0.2.
        std::vector<Vec3f> points = square.points();
        for (Vec3f& point : points)
            point.y += 0.1f * float(frame);
        writer.writeFrame(square.withPoints(std::move(points)));
    }
    // The cache is closed before its path is handed out, so that the caller opens a finished file.
    writer.close();
    return path;
}

TEST(MainWindowTimelineCards, TheTimelineShowsAnAnimatedGroomsFramesAndHidesForAStillOne) {
    windowtest::WindowFiles files;
    MainWindow window;
    Timeline* timeline = window.views().overlay->timeline();
    window.setDocument(GroomDocument::fromAlembicScalp(risingSquareAbc(files).toStdString(), ""));
    EXPECT_FALSE(timeline->isHidden());
    EXPECT_DOUBLE_EQ(timeline->first(), 24.0);
    EXPECT_DOUBLE_EQ(timeline->last(), 26.0);
    // Opening the groom puts the timeline on the cache's first frame rather than on frame 0 or 1.
    EXPECT_DOUBLE_EQ(timeline->frame(), 24.0);
    EXPECT_FALSE(timeline->followScalp());

    ASSERT_TRUE(window.setTime(25));
    EXPECT_DOUBLE_EQ(timeline->frame(), 25.0);
    // Playback is started so that the change to a still groom has something to stop; a timeline
    // that was merely hidden could go on asking for frames.
    timeline->setPlaying(true);
    window.setDocument(windowtest::fixtureGroom());
    EXPECT_TRUE(timeline->isHidden()) << "the fixture groom reads no time";
    EXPECT_FALSE(timeline->isPlaying());

    // The transfer drops the scalp cache with the old scalp.
    window.setDocument(GroomDocument::fromAlembicScalp(risingSquareAbc(files).toStdString(), ""));
    ASSERT_FALSE(timeline->isHidden());
    ASSERT_TRUE(windowtest::transferGroom(window, files.squareObj("still.obj", 2.0f),
                                          TransferMethod::closest, true))
        << window.lastMessage().toStdString();
    EXPECT_TRUE(timeline->isHidden());
}

TEST(MainWindowTimelineCards, ABakeBuildsTheCardsSurfaceOnceAndMapsOffDropsIt) {
    windowtest::ScratchFolder folder;
    MainWindow window;
    window.setDocument(windowtest::cardsGroom(folder.file("hero.groom").toStdString()));
    // The mode is entered before there is a bake, to see the flat cards first and then the change
    // the bake makes.
    ASSERT_TRUE(window.showMode("cards"));
    EXPECT_TRUE(window.shown().display.showCards) << "the Cards mode shows a groom's cards";
    EXPECT_EQ(window.shown().cards.surface, nullptr) << "no bake yet: the cards are flat";
    EXPECT_TRUE(window.shown().display.cardOption);

    ASSERT_TRUE(window.parts().cardBake.bakeTo(folder.file("baked"), "hero", 64, 1.0f))
        << window.lastMessage().toStdString();
    const CardBakeResult* bake = window.document()->cardBake();
    ASSERT_NE(bake, nullptr);
    // Holding a share keeps this surface alive, so an equal pointer after the refresh means the
    // same surface and not a new one at a reused address.
    const std::shared_ptr<Surface> built = window.shown().cards.surface;
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->name, "cards");
    // The key and the revision record which bake and which cards the surface was made from, so a
    // change of either can be told from a plain refresh.
    EXPECT_EQ(window.shown().cards.bakeKey, bake->preview);
    EXPECT_EQ(window.shown().cards.revision,
              window.document()->session().lastResult().cardsRevision);
    // The flat cards and the baked surface take turns: while the surface is there, both display
    // flags are off.
    EXPECT_FALSE(window.shown().display.showCards) << "the baked maps, not the flat cards";
    EXPECT_FALSE(window.shown().display.cardOption);

    window.refresh(false);
    EXPECT_EQ(window.shown().cards.surface, built) << "the same cards and bake keep the surface";

    auto* maps = window.views().overlay->cardsPanel()->findChild<RoundButton*>("cardsMaps");
    ASSERT_NE(maps, nullptr);
    maps->click();
    // Makes sure the click really turned the maps off before the checks below rely on it.
    ASSERT_FALSE(window.views().overlay->cardsPanel()->showsMaps());
    EXPECT_EQ(window.shown().cards.surface, nullptr);
    // The key is cleared along with the surface, so it does not name a bake whose surface is gone.
    EXPECT_EQ(window.shown().cards.bakeKey, "");
    EXPECT_TRUE(window.shown().display.showCards);
    EXPECT_TRUE(window.shown().display.cardOption);

    // With the maps off the flat cards are on show, so hiding the cards has to clear both flags.
    window.showCards(false);
    EXPECT_FALSE(window.shown().display.showCards);
    EXPECT_FALSE(window.shown().display.cardOption);
}

TEST(MainWindowTimelineCards, NoDocumentDetachesTheCardsPanelAndStopsPlayback) {
    MainWindow window;
    window.setDocument(windowtest::cardsGroom());
    // The name is copied out because the document it comes from is gone when the list is searched
    // the second time.
    const QString node = QString::fromStdString(window.document()->cardsNodes().front());
    const auto listsNode = [&] {
        // The node's name is looked for as item data, not as visible text, and a match in one of
        // the panel's boxes is enough.
        for (const QComboBox* box :
             window.views().overlay->cardsPanel()->findChildren<QComboBox*>())
            if (box->findData(node) >= 0)
                return true;
        return false;
    };
    EXPECT_TRUE(listsNode()) << "the panel reads the open groom's Cards node";
    Timeline* timeline = window.views().overlay->timeline();
    // Started so that closing the groom has a playback to stop.
    timeline->setPlaying(true);

    window.setDocument(nullptr);
    EXPECT_FALSE(listsNode());
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_TRUE(timeline->isHidden());
}

} // namespace
} // namespace velloran::app
