/*
 * Checks what the Cards panel shows when its document, bake or statistics change. The fixture
 * tests alter the document behind the panel's back, call refresh or setDocument, and then read the
 * widgets. Several end by expecting an empty signal log, because showing a value must not be
 * reported as an edit. The bake tests make their own panel over files in a temporary folder, and
 * CardsPresetMatch tests the number comparison without any panel.
 */
#include "cardsPanelFixtures.h"

#include "app/panels/matchingCardsPreset.h"
#include "app/ui/RoundButton.h"
#include "app/ui/Segmented.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/tests/qtPrinters.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QTest>

#include <clocale>
#include <cstdint>
#include <limits>

namespace velloran::app::cardstest {
namespace {

using nlohmann::json;
using CardsPanelRefresh = CardsPanelTest;

TEST_F(CardsPanelRefresh, TheChosenNodeStaysWhileItExists) {
    QComboBox* nodes = combo("cardsNode");
    EXPECT_EQ(nodes->count(), 2);
    EXPECT_EQ(nodes->currentText(), "A");
    nodes->setCurrentIndex(1);
    panel.refresh();
    EXPECT_EQ(nodes->currentText(), "B");
    // Index 3 is what the control shows when no preset matches.
    EXPECT_EQ(lod()->current(), 3) << "B holds no preset's values";
    // Removing the chosen node makes the panel fall back to the one that is left.
    ASSERT_EQ(document->removeNode("B"), "");
    panel.refresh();
    EXPECT_EQ(nodes->currentText(), "A");
    EXPECT_EQ(nodes->count(), 1);
    // Neither choosing a node nor refreshing may emit a logged signal.
    EXPECT_EQ(log.take(), QStringList());
}

TEST_F(CardsPanelRefresh, WithoutAGroomOrACardsNodeOnlyWhatCanBeDoneShows) {
    panel.setDocument(nullptr);
    EXPECT_TRUE(combo("cardsNode")->isHidden());
    EXPECT_TRUE(button("addCardsNode")->isHidden());
    EXPECT_TRUE(find<QWidget>("cardsSettings")->isHidden());
    EXPECT_FALSE(button("bakeMaps")->isEnabled());
    EXPECT_TRUE(find<QLabel>("atlasPreview")->isHidden());
    EXPECT_EQ(hint(), "No groom open");

    // A slider set while there is no node edits nothing.
    slider("segments")->setValue(20);
    // Sent by hand as well, so the panel's handler runs whatever setValue itself emits.
    emit slider("segments")->valueChanged(20);

    // Setting a document without a Cards node must leave this text alone, which is checked below.
    panel.setBakeStatus("as it was");
    ASSERT_EQ(document->removeNodes({"A", "B"}), "");
    panel.setDocument(document.get());
    EXPECT_TRUE(combo("cardsNode")->isHidden());
    EXPECT_FALSE(button("addCardsNode")->isHidden());
    EXPECT_TRUE(find<QWidget>("cardsSettings")->isHidden());
    EXPECT_FALSE(button("bakeMaps")->isEnabled());
    EXPECT_EQ(hint(),
              "Hair cards for game engines are made by a Cards node: add one to the graph.");
    EXPECT_EQ(status(), "as it was");
    QTest::mouseClick(button("addCardsNode"), Qt::LeftButton);
    // The log covers the whole test, so this also proves that the slider change above reported no
    // edit.
    EXPECT_EQ(log.take(), QStringList({"add"}));
}

TEST_F(CardsPanelRefresh, TheAtlasItemIsTheNearestToTheNodesSize) {
    // Nearest goes by plain difference: 3000 is 952 from 2048 but 1096 from 4096. 3072 lies
    // exactly halfway and takes the smaller size. Values beyond the list take its first or last
    // item, and text counts like a missing parameter, giving 2048.
    const std::pair<json, const char*> cases[] = {
        {3000, "2048 px"}, {3072, "2048 px"},    {16384, "8192 px"},
        {100, "512 px"},   {nullptr, "2048 px"}, {1e30, "8192 px"},
        {-1e30, "512 px"}, {4095.9, "4096 px"},  {"big", "2048 px"}};
    for (const auto& [size, item] : cases) {
        // Null in the table stands for an absent parameter, so the key is erased and not set to
        // null.
        if (size.is_null())
            document->node("A")->at("params").erase("atlasSize");
        else
            store("A", "atlasSize", size);
        panel.refresh();
        EXPECT_EQ(combo("atlasSize")->currentText(), item) << size.dump();
    }
    EXPECT_EQ(log.take(), QStringList());
    // The stored size is left as it is; showing the nearest item must not write that item back.
    EXPECT_EQ(undoCount(), 0u);
}

TEST_F(CardsPanelRefresh, TheLodIsThePresetTheFiveIdentifyingValuesMatch) {
    // These five values together identify the preset. The width and card budget set after them are
    // deliberately odd, to show that they play no part.
    store("A", "cardsPerClump", 6);
    store("A", "layers", 2);
    store("A", "segments", 10);
    store("A", "variations", 32);
    store("A", "flyawayCards", 200);
    store("A", "widthScale", 2.5);
    store("A", "maxCards", 7);
    panel.refresh();
    EXPECT_EQ(lod()->current(), 0) << "Hero, whatever the width and budget";
    // Fractions are cut off, so 6.7 still counts as 6 while 7 matches no preset. The text "6" is
    // not a number, and 1e30 fits no 64-bit integer.
    const std::pair<json, int> cardsPerClump[] = {{6.0, 0}, {6.7, 0}, {1e30, 3},
                                                  {-6, 3},  {7, 3},   {"6", 3}};
    for (const auto& [stored, shown] : cardsPerClump) {
        store("A", "cardsPerClump", stored);
        panel.refresh();
        EXPECT_EQ(lod()->current(), shown) << stored.dump();
    }
}

TEST(CardsPresetMatch, AWholeNumberIsHeldOnlyByAValueInsideThe64BitRange) {
    // 2^63 is one more than the largest int64 value, yet converting that largest value to double
    // rounds it up to exactly 2^63. Comparing as doubles would therefore call them equal, so the
    // range has to be checked first. The lower end, -2^63, is exact in both types and is accepted.
    const double twoTo63 = 9223372036854775808.0;
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    const std::int64_t least = std::numeric_limits<std::int64_t>::min();
    // Truncation is toward zero: -6.9 holds -6, and 6.999 holds 6, not 7. The largest uint64 is
    // paired with -1 because that is what it would wrap to as a signed number. Infinity and NaN
    // have no integer value, and converting them would be undefined behaviour. A boolean is not
    // taken as 1.
    const std::tuple<json, std::int64_t, bool> cases[] = {
        {json(6), 6, true},
        {json(6u), 6, true},
        {json(-6.9), -6, true},
        {json(6.999), 7, false},
        {json(std::numeric_limits<std::uint64_t>::max()), -1, false},
        {json(twoTo63), most, false},
        {json(-twoTo63), least, true},
        {json(std::numeric_limits<double>::infinity()), most, false},
        {json(std::numeric_limits<double>::quiet_NaN()), 0, false},
        {json(true), 1, false}};
    for (const auto& [value, number, held] : cases)
        EXPECT_EQ(holdsWholeNumber(value, number), held) << value.dump() << " " << number;
}

TEST_F(CardsPanelRefresh, SlidersShowTheNodesValuesWideningTheirRange) {
    // The slider must widen to hold a large stored value; clamping would show a number the node
    // does not have.
    store("A", "maxCards", 50000);
    store("A", "widthScale", "wide");
    panel.refresh();
    EXPECT_EQ(slider("maxCards")->value(), 50000);
    EXPECT_GE(slider("maxCards")->maximum(), 50000);
    // The slider's text has no thousands separators, unlike the statistics line.
    EXPECT_EQ(slider("maxCards")->valueText(), "50000");
    EXPECT_EQ(slider("widthScale")->value(), 1.0) << "a value that is no number leaves it";
    EXPECT_EQ(slider("cardsPerClump")->value(), 2);
}

// The label's text as read: without the break chances of the path.
QString shownText(const QLabel* label) { return label->text().remove(QChar(0x200B)); }

TEST(CardsPanelBake, AStoredBakeShowsItsSizeFolderAndPreview) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::unique_ptr<GroomDocument> document = bakedCardsDocument(folder.path());
    ASSERT_NE(document->cardBake(), nullptr);
    CardsPanel panel;
    panel.setDocument(document.get());
    auto* preview = panel.findChild<QLabel*>("atlasPreview");
    auto* status = panel.findChild<QLabel*>("bakeStatus");
    const QString bakeFolder = QDir(folder.path()).absoluteFilePath("hero_cards");
    const QString baked = "Baked 2048 px: " + QDir::toNativeSeparators(bakeFolder);
    EXPECT_EQ(shownText(status), baked);
    // The panel is never shown in this test, so isHidden is asked, which reads the label's own
    // flag; isVisible would be false in any case.
    EXPECT_FALSE(preview->isHidden());
    // The 16 x 16 picture is enlarged to 192 x 192, and its centre pixel proves that the file's
    // colour arrived.
    EXPECT_EQ(preview->pixmap().size(), QSize(192, 192));
    EXPECT_EQ(preview->pixmap().toImage().pixelColor(96, 96), QColor(200, 120, 40));

    ASSERT_TRUE(QFile::remove(QString::fromStdString(document->cardBake()->preview)));
    // Setting the same document again must look for the preview file anew. The bake itself is
    // still known, so the status text stays.
    panel.setDocument(document.get());
    EXPECT_TRUE(preview->isHidden()) << "a missing preview only hides it";
    EXPECT_EQ(shownText(status), baked);

    std::unique_ptr<GroomDocument> unbaked = cardsDocument();
    panel.setDocument(unbaked.get());
    EXPECT_EQ(status->text(), "Not baked yet: the cards draw flat until Bake maps");
}

TEST(CardsPanelBake, OpenFolderAsksForTheBakesFolderOnlyWhileThereIsOne) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::unique_ptr<GroomDocument> document = bakedCardsDocument(folder.path());
    CardsPanel panel;
    panel.setDocument(document.get());
    // isVisible is true only when the parents are shown too, so the checks on the button need a
    // shown panel.
    panel.show();
    auto* open = panel.findChild<RoundButton*>("openBakeFolder");
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->isVisible());
    QStringList asked;
    QObject::connect(&panel, &CardsPanel::openBakeFolderRequested,
                     [&asked](const QString& path) { asked << path; });
    QTest::mouseClick(open, Qt::LeftButton);
    // Comparing the whole list also proves that one click asks exactly once.
    EXPECT_EQ(asked, QStringList{QDir(folder.path()).absoluteFilePath("hero_cards")});

    std::unique_ptr<GroomDocument> unbaked = cardsDocument();
    panel.setDocument(unbaked.get());
    EXPECT_FALSE(open->isVisible());
}

TEST_F(CardsPanelRefresh, TheStatisticsAreGroupedTheEnglishWayInAnyLocale) {
    const QString expected = QString::fromUtf8(
        "12,345 cards · 24,690 triangles · 3 textures  ·  the cards changed since the bake");
    panel.setStats(12345, 24690, 3, true);
    EXPECT_EQ(hint(), expected);

    const QLocale before;
    // A null argument only queries. The name is copied because later setlocale calls may overwrite
    // the returned buffer.
    const std::string cLocale = std::setlocale(LC_ALL, nullptr);
    // Where the system lacks this locale the call changes nothing; the QLocale default set next
    // still tests Qt's own formatting.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    panel.setStats(12345, 24690, 3, true);
    // Texts are collected under the German locale and compared after both locales are restored, so
    // the changed setting does not reach further than needed.
    const QString german = hint();
    panel.setStats(1000000, 0, 0, false);
    const QString plain = hint();
    QLocale::setDefault(before);
    std::setlocale(LC_ALL, cLocale.c_str());
    EXPECT_EQ(german, expected);
    EXPECT_EQ(plain, QString::fromUtf8("1,000,000 cards · 0 triangles · 0 textures"));
    // One card and one texture take the singular, and the false flag drops the closing remark
    // about changed cards.
    panel.setStats(1, 2, 1, false);
    EXPECT_EQ(hint(), QString::fromUtf8("1 card · 2 triangles · 1 texture"));
}

} // namespace
} // namespace velloran::app::cardstest
