/*
 * Checks how the card splits edits between the groom's HairColor node and the viewport material.
 * When the GroomColor record names a node, the sliders change that record and emit
 * groomColorEdited; with an empty name the pigment sliders change the material and emit
 * materialEdited. The tests hand the card a record, act on a control, then read the signals'
 * arguments and their counts. The order matters: arguments() leaves the recorded signals in place,
 * while takeSignals() clears them.
 */
#include "lookCardFixtures.h"

#include "app/ui/ColorEditor.h"
#include "app/ui/ValueSlider.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QTest>

#include <memory>

namespace velloran::app::looktest {
namespace {

class LookCardGroomColor : public LookCardTest {
protected:
    // A name is all that makes a record count as having a node. The fields not set here keep their
    // defaults, so the card is in melanin mode afterwards.
    void giveNode() {
        GroomColor color;
        color.node = "hairColor1";
        color.melanin = 0.3f;
        card.setGroomColor(color);
    }

    // Returns all checked swatches instead of the first, so that two rings at once, or none, show
    // up in a comparison.
    std::vector<std::string> checkedSwatches() {
        std::vector<std::string> checked;
        for (const char* name : {"groom", "black", "brown", "blonde", "red", "white", "dyed"})
            if (find<QAbstractButton>((std::string("swatch_") + name).c_str())->isChecked())
                checked.emplace_back(name);
        return checked;
    }
};

TEST_F(LookCardGroomColor, AMelaninDragWithANodeEditsTheNodeLiveAndOnceFinalOnRelease) {
    // The node holds brown's pigment, which its swatch's ring shows.
    GroomColor brown;
    brown.node = "hairColor1";
    brown.melanin = hairMaterialPreset("brown").melanin;
    brown.redness = hairMaterialPreset("brown").melaninRedness;
    card.setGroomColor(brown);
    card.setMaterial(hairMaterialPreset("brown"));
    ASSERT_EQ(checkedSwatches(), std::vector<std::string>{"brown"});
    ASSERT_EQ(takeSignals(), SignalCounts{});

    ValueSlider* melanin = slider("groom_melanin");
    ASSERT_TRUE(shown(melanin));
    QSignalSpy moves(melanin, &ValueSlider::valueChanged);
    drag(melanin, 0.3, 0.6);
    const QList<QList<QVariant>> edits = arguments("groomColorEdited");
    ASSERT_GE(moves.size(), 3);
    // Each move sends one live edit and the release sends one more with the final value: five
    // moves give six signals.
    ASSERT_EQ(edits.size(), moves.size() + 1);
    for (int i = 0; i < edits.size(); ++i) {
        EXPECT_EQ(edits[i][0].value<std::string>(), "melanin");
        // Argument 2 is the live flag, true for all edits but the last. With six edits, indexes 0
        // to 4 are live and index 5 is final.
        EXPECT_EQ(edits[i][2].toBool(), i + 1 < edits.size()) << i;
    }
    EXPECT_NEAR(edits.back()[1].toDouble(), 0.6, 0.01);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"groomColorEdited", int(edits.size())}}));
    EXPECT_TRUE(checkedSwatches().empty()) << "the node holds brown's pigment no more";
    EXPECT_EQ(card.material().pigmentSource, 2); // brown's, left alone
    // The node holds the pigment here, so the material must not take up the edit as well.
    EXPECT_EQ(card.material().melanin, hairMaterialPreset("brown").melanin);
    EXPECT_NEAR(card.groomColor().melanin, 0.6, 0.01);
}

TEST_F(LookCardGroomColor, WithoutANodeThePigmentSlidersEditTheViewportMaterial) {
    ASSERT_EQ(card.material().pigmentSource, 0);
    ValueSlider* melanin = slider("groom_melanin");
    QSignalSpy moves(melanin, &ValueSlider::valueChanged);
    drag(melanin, 0.3, 0.5);
    ASSERT_GE(moves.size(), 3);
    // The gesture counts as it does with a node, one signal per move and a final one on release,
    // but it arrives as materialEdited.
    EXPECT_EQ(takeSignals(), (SignalCounts{{"materialEdited", int(moves.size()) + 1}}));
    EXPECT_EQ(card.material().pigmentSource, 2);
    EXPECT_NEAR(card.material().melanin, 0.5, 0.01);
    // The same field's row under "More settings" and the pigment source follow.
    EXPECT_NEAR(slider("hair_melanin")->value(), card.material().melanin, 1e-6);
    EXPECT_EQ(find<QComboBox>("pigmentSource")->currentIndex(), 2);

    // Back to pigment source 0, so that the roughness drag can be seen to leave it alone where the
    // melanin drag turned it to 2.
    card.setMaterial(hairMaterialPreset("groom"));
    ValueSlider* roughness = slider("groom_roughness");
    QSignalSpy roughMoves(roughness, &ValueSlider::valueChanged);
    drag(roughness, 0.2, 0.7, 3);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"materialEdited", int(roughMoves.size()) + 1}}));
    EXPECT_EQ(card.material().pigmentSource, 0);
    EXPECT_NEAR(card.material().roughness, 0.7, 0.01);
}

TEST_F(LookCardGroomColor, ASwatchWithANodeNamesThePresetThenEditsTheMaterial) {
    giveNode();
    card.setMaterial(hairMaterialPreset("black"));
    // Drops whatever the setup sent, so the counts below belong to the click alone.
    takeSignals();
    // Counts carry no order, so both slots write into one list, which shows which signal came
    // first.
    std::vector<std::string> order;
    QObject::connect(&card, &LookCard::groomSwatchChosen,
                     [&](const std::string& preset) { order.push_back("swatch " + preset); });
    QObject::connect(&card, &LookCard::materialEdited, [&] { order.push_back("material"); });

    find<QAbstractButton>("swatch_blonde")->click();
    EXPECT_EQ(order, (std::vector<std::string>{"swatch blonde", "material"}));
    EXPECT_EQ(takeSignals(), (SignalCounts{{"groomSwatchChosen", 1}, {"materialEdited", 1}}));
    // The material goes to source 0, the groom's own pigment, while the node's record takes
    // blonde's melanin and redness. The viewport's pigment and the node's therefore agree after
    // one click.
    EXPECT_EQ(card.material().pigmentSource, 0);
    EXPECT_EQ(checkedSwatches(), std::vector<std::string>{"blonde"});
    EXPECT_EQ(card.groomColor().melanin, hairMaterialPreset("blonde").melanin);
    EXPECT_EQ(card.groomColor().redness, hairMaterialPreset("blonde").melaninRedness);
    // The slider holds a double and the record a float, so the slider's value is narrowed before
    // the two are compared.
    EXPECT_FLOAT_EQ(float(slider("groom_melanin")->value()), card.groomColor().melanin);
}

TEST_F(LookCardGroomColor, WithANodeTheRingShowsThePigmentTheNodeHolds) {
    card.setMaterial(hairMaterialPreset("black"));
    const auto pigment = [](const char* preset, bool picked = false) {
        GroomColor color;
        color.node = "hairColor1";
        color.melanin = hairMaterialPreset(preset).melanin;
        color.redness = hairMaterialPreset(preset).melaninRedness;
        color.picked = picked;
        return color;
    };
    // A step of 0.01 from red's melanin must already match no swatch: the ring means the same
    // pigment, not the nearest one.
    GroomColor between = pigment("red");
    between.melanin += 0.01f;
    // The record keeps white's pigment and loses just its node name. A ring that still went by the
    // record would show white, one that goes by the material shows black.
    GroomColor none = pigment("white");
    none.node.clear();
    // Each row has a label for the failure message, the record to set and the swatches that should
    // be ringed. The material stays on black for all rows, so a black ring in one that has a node
    // would mean the card read the wrong record.
    const struct {
        const char* holds;
        GroomColor color;
        std::vector<std::string> ringed;
    } cases[] = {
        {"red's pigment", pigment("red"), {"red"}},
        {"white's pigment", pigment("white"), {"white"}},
        {"a pigment between swatches", between, {}},
        {"red's pigment but a picked colour", pigment("red", true), {}},
        // Without a node the ring names the viewport material's preset.
        {"no node", none, {"black"}},
    };
    for (const auto& c : cases) {
        card.setGroomColor(c.color);
        EXPECT_EQ(checkedSwatches(), c.ringed) << c.holds;
    }
    // While the viewport takes the groom's own pigment, the groom swatch stands for one that is
    // no hair swatch's.
    card.setMaterial(hairMaterialPreset("groom"));
    card.setGroomColor(between);
    EXPECT_EQ(checkedSwatches(), std::vector<std::string>{"groom"});
    // The material is still the groom preset, yet red's pigment in the node takes the ring away
    // from the groom swatch: a match with a hair swatch comes first.
    card.setGroomColor(pigment("red"));
    EXPECT_EQ(checkedSwatches(), std::vector<std::string>{"red"});
    EXPECT_EQ(takeSignals(), SignalCounts{});
}

TEST_F(LookCardGroomColor, TheGroomSwatchReplacesTheMaterialButItsWidthAndShadowDensity) {
    giveNode();
    HairMaterial material = hairMaterialPreset("red");
    material.widthScale = 2.5f;
    material.shadowDensity = 0.25f;
    card.setMaterial(material);
    takeSignals();
    find<QAbstractButton>("swatch_groom")->click();
    // With a node, a hair swatch also sends groomSwatchChosen; the groom swatch sends
    // materialEdited alone.
    EXPECT_EQ(takeSignals(), (SignalCounts{{"materialEdited", 1}}));
    // The groom preset with the two kept fields written over it. Comparing whole records also
    // catches any other field of red's that stays behind.
    HairMaterial expected = hairMaterialPreset("groom");
    expected.widthScale = 2.5f;
    expected.shadowDensity = 0.25f;
    EXPECT_EQ(card.material(), expected);
    EXPECT_EQ(checkedSwatches(), std::vector<std::string>{"groom"});
}

TEST_F(LookCardGroomColor, PickedColorShowsTheColorRowAndNamesTheMode) {
    giveNode();
    relayout();
    ASSERT_TRUE(shown(slider("groom_melanin")));
    ASSERT_FALSE(shown(find<ColorEditor>("groom_color")));
    // Segment 0 is melanin and segment 1 the picked colour. The signal names the mode in words,
    // "melanin" or "color", not by index.
    pressSegment(find<Segmented>("groomMode"), 1);
    const QList<QList<QVariant>> chosen = arguments("groomModeChosen");
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].value<std::string>(), "color");
    EXPECT_EQ(takeSignals(), (SignalCounts{{"groomModeChosen", 1}}));
    EXPECT_TRUE(card.groomColor().picked);
    // Melanin and redness make way for the colour row, while roughness stays in view in both
    // modes.
    EXPECT_FALSE(shown(slider("groom_melanin")));
    EXPECT_FALSE(shown(slider("groom_redness")));
    EXPECT_TRUE(shown(slider("groom_roughness")));
    EXPECT_TRUE(shown(find<ColorEditor>("groom_color")));

    // A picked colour leaves as the node's "color", final when typed.
    typeColor(find<ColorEditor>("groom_color"), QStringLiteral("#336699"));
    const QList<QList<QVariant>> picked = arguments("groomColorPicked");
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0][0].value<std::string>(), "color");
    // The colour sent must be the very one the record now holds, so a listener and the card cannot
    // drift apart by a conversion.
    EXPECT_EQ(picked[0][1].value<RGB>(), card.groomColor().color);
    EXPECT_FALSE(picked[0][2].toBool());
    EXPECT_EQ(takeSignals(), (SignalCounts{{"groomColorPicked", 1}}));

    pressSegment(find<Segmented>("groomMode"), 0);
    const QList<QList<QVariant>> modes = arguments("groomModeChosen");
    ASSERT_EQ(modes.size(), 1);
    EXPECT_EQ(modes[0][0].value<std::string>(), "melanin");
}

TEST_F(LookCardGroomColor, WithoutANodeColourAndModeEditsEmitNothing) {
    GroomColor color;
    color.picked = true; // ignored without a node
    card.setGroomColor(color);
    EXPECT_FALSE(shown(find<Segmented>("groomMode")));
    EXPECT_FALSE(shown(find<ColorEditor>("groom_color")));
    EXPECT_FALSE(shown(find<ColorEditor>("groom_tipColor")));
    EXPECT_FALSE(shown(slider("groom_tipStrength")));
    EXPECT_TRUE(shown(slider("groom_melanin")));
    // Both rows are hidden, and the test edits them all the same, one with a typed colour and one
    // with a live one. Neither may emit or change the record.
    typeColor(find<ColorEditor>("groom_tipColor"), QStringLiteral("#ff0000"));
    find<ColorEditor>("groom_color")->setSrgb(QColor(10, 20, 30), true);
    EXPECT_EQ(takeSignals(), SignalCounts{});
    // The record keeps picked as true: without a node the card ignores the flag but does not reset
    // it.
    EXPECT_EQ(card.groomColor(), color);
}

TEST_F(LookCardGroomColor, TheTipAndRandomSlidersEditTheNode) {
    giveNode();
    relayout();
    struct Case {
        const char* name;
        // The pointer to member ties each slider to the field it must change, so one loop can
        // check them all.
        float GroomColor::*field;
    };
    for (const Case& c : {Case{"groom_tipStrength", &GroomColor::tipStrength},
                          Case{"groom_hueRandom", &GroomColor::hueRandom},
                          Case{"groom_saturationRandom", &GroomColor::saturationRandom},
                          Case{"groom_redness", &GroomColor::redness},
                          Case{"groom_roughness", &GroomColor::roughness}}) {
        ValueSlider* row = slider(c.name);
        ASSERT_TRUE(shown(row)) << c.name;
        QSignalSpy moves(row, &ValueSlider::valueChanged);
        drag(row, 0.1, 0.6, 2);
        const QList<QList<QVariant>> edits = arguments("groomColorEdited");
        ASSERT_EQ(edits.size(), moves.size() + 1) << c.name;
        // The field's name is the slider's without "groom_", which is six characters:
        // "groom_hueRandom" gives "hueRandom".
        EXPECT_EQ(edits.back()[0].value<std::string>(), std::string(c.name).substr(6));
        EXPECT_FALSE(edits.back()[2].toBool());
        EXPECT_NEAR(card.groomColor().*c.field, 0.6, 0.01) << c.name;
        // This also clears the records, so the next slider's arguments() starts from nothing.
        EXPECT_EQ(takeSignals(), (SignalCounts{{"groomColorEdited", int(edits.size())}}));
    }
}

TEST_F(LookCardGroomColor, TheHintNamesTheNodeOrSaysViewportOnly) {
    auto* hint = find<QLabel>("groomHint");
    EXPECT_EQ(hint->text(), QStringLiteral("No HairColor node in the graph: viewport only"));
    // The hint also depends on the pigment source. The groom preset's source 0 takes the node's
    // values, which the text below claims.
    card.setMaterial(hairMaterialPreset("groom"));
    giveNode();
    EXPECT_EQ(hint->text(),
              QStringLiteral("The groom's hairColor1 node, saved with it: the render uses these"));
    EXPECT_TRUE(shown(find<Segmented>("groomMode")));
    EXPECT_TRUE(shown(find<ColorEditor>("groom_tipColor")));
    EXPECT_TRUE(shown(slider("groom_saturationRandom")));
    EXPECT_EQ(takeSignals(), SignalCounts{});
}

// The Look Settings panel has a Melanin and a Roughness of its own: each slider here says whose
// value it is, and the hint follows the pigment source the render takes.
TEST_F(LookCardGroomColor, ThePigmentSlidersSayWhatTheyDriveAndTheHintWhatTheRenderUses) {
    const char* pigment[] = {"groom_melanin", "groom_redness", "groom_roughness"};
    const QString captions[] = {"Melanin", "Redness", "Roughness"};
    // There is no node yet, so the three sliders drive the material and say so. After giveNode()
    // the same three change their captions to the groom.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(slider(pigment[i])->caption(), captions[i] + " (viewport)") << pigment[i];
    card.setMaterial(hairMaterialPreset("groom"));
    giveNode();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(slider(pigment[i])->caption(), captions[i] + " (groom)") << pigment[i];

    auto* hint = find<QLabel>("groomHint");
    const QString onViewport = "The groom's hairColor1 node, saved with it. The render uses the "
                               "viewport values instead (More settings: Pigment is This material)";
    // The viewport's own pigment rows are under "More settings", which must be open for the drag
    // on hair_melanin below.
    card.setExpanded(true);
    chooseItem(find<QComboBox>("pigmentSource"), QStringLiteral("This material"));
    EXPECT_EQ(hint->text(), onViewport);
    chooseItem(find<QComboBox>("pigmentSource"), QStringLiteral("Groom melanin channels"));
    EXPECT_EQ(hint->text(),
              QStringLiteral("The groom's hairColor1 node, saved with it: the render uses these"));
    // A viewport pigment slider moved by hand takes the render over too.
    drag(slider("hair_melanin"), 0.35, 0.6);
    EXPECT_EQ(card.material().pigmentSource, 2);
    EXPECT_EQ(hint->text(), onViewport);
}

// A plain TEST with a card of its own, because the card has to be destroyed halfway through, which
// a fixture's member cannot be.
TEST(LookCardLifetime, AFieldFinishingItsEditWhileTheCardGoesReachesNoHandler) {
    auto card = std::make_unique<LookCard>();
    card->resize(card->sizeHint());
    card->show();
    // A field takes the focus only in an active window, and without focus there would be no open
    // edit to finish.
    ASSERT_TRUE(QTest::qWaitForWindowActive(card.get()));
    GroomColor color;
    color.node = "hairColor1";
    color.picked = true;
    card->setGroomColor(color);
    auto* field =
        card->findChild<ColorEditor*>(QStringLiteral("groom_color"))->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    field->selectAll();
    // Typed but not confirmed: the field finishes the edit as it loses its focus.
    QTest::keyClicks(field, QStringLiteral("#204060"));
    // The spies start after the typing, so they see just what the card sends while it goes. They
    // are separate objects and can still be read once it is gone.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject& meta = LookCard::staticMetaObject;
    // methodOffset() skips what LookCard inherits. Among that is QObject's destroyed(), which does
    // fire here and would fail the test.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            spies.push_back(std::make_unique<QSignalSpy>(card.get(), meta.method(i)));
    // Adding a signal to LookCard, or removing one, means changing this number. It also shows that
    // the loop found the signals at all.
    ASSERT_EQ(spies.size(), 8u);
    // The field loses its focus as the card is torn down and finishes the typed edit then. A
    // handler running at that point could use members of the card that are already destroyed.
    card.reset();
    for (const auto& spy : spies)
        EXPECT_EQ(spy->size(), 0) << spy->signal().toStdString();
}

} // namespace
} // namespace velloran::app::looktest
