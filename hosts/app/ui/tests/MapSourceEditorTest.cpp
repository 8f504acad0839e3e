/*
 * Drives a MapSourceEditor through its child widgets and checks the JSON it gives back and the
 * signals it emits. Values put in with show() must stay silent, while choose() and the widgets'
 * own setters stand for what a user does. The fixture appends its three signals to one log, so a
 * test can compare their order, and keeps the value read at each mapEdited in edits. The last test
 * hands the editor's JSON to readParamValue, which ties the written form to what the core reads.
 */
#include "qtPrinters.h"

#include "app/ui/MapSourceEditor.h"
#include "app/ui/TrimmedSpinBox.h"
#include "graph/ParamValueJson.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran::app {
namespace {

using nlohmann::json;
using Source = MapSourceEditor::Source;

// Two vertex maps, of one and of four channels, a texture map with its file and a guide layer,
// then the mesh's own colour sets. The order counts: tests pick the mask by index 2, erase density
// as the first map and expect density as the starting choice.
MapSourceEditor::Catalog groomCatalog() {
    return {{{"density", "vertices", "", 1},
             {"tint", "vertices", "", 4},
             {"mask", "texture", "masks/mask.png", 1},
             {"clumps", "guides", "", 1}},
            {"Cd", "wetness"}};
}

// An editor over the groom's catalogue, as the parameter panel builds it, recording its signals.
class MapSourceEditorTest : public ::testing::Test {
protected:
    // The catalogue goes in before the signals are connected, so filling the boxes cannot leave
    // anything in the log.
    MapSourceEditorTest() {
        editor.setCatalog(groomCatalog());
        QObject::connect(&editor, &MapSourceEditor::mapEdited, [this] {
            log.push_back("mapEdited");
            // Read inside the signal, so each entry is the value a listener would see at that
            // moment, whatever is edited later.
            edits.push_back(editor.value());
        });
        QObject::connect(&editor, &MapSourceEditor::sourceChanged, [this](Source source) {
            // Logged as the enum's number: "sourceChanged 0" is Source::Number.
            log.push_back("sourceChanged " + std::to_string(static_cast<int>(source)));
        });
        QObject::connect(&editor, &MapSourceEditor::portRequested, [this](bool exposed) {
            log.push_back(exposed ? "portRequested true" : "portRequested false");
        });
    }

    template <typename T>
    T* child(const char* name) const {
        // Finds a widget by object name and type, and gives null when either does not match. The
        // names are therefore part of what these tests rely on: renaming a widget in the editor
        // breaks them.
        return editor.findChild<T*>(QString::fromLatin1(name));
    }
    QComboBox* sourceBox() const { return child<QComboBox>("mapSource"); }
    QComboBox* mapBox() const { return child<QComboBox>("mapName"); }
    QComboBox* colorSetBox() const { return child<QComboBox>("mapColorSet"); }
    QComboBox* channelBox() const { return child<QComboBox>("mapChannel"); }
    QLineEdit* textureEdit() const { return child<QLineEdit>("mapTexture"); }
    QLineEdit* expressionEdit() const { return child<QLineEdit>("mapExpression"); }
    TrimmedSpinBox* minBox() const { return child<TrimmedSpinBox>("mapMin"); }
    TrimmedSpinBox* maxBox() const { return child<TrimmedSpinBox>("mapMax"); }
    // The editor is never shown, so isVisible() would be false for all its children. isVisibleTo
    // asks whether the widget would appear if the editor did.
    bool shown(const char* name) const { return child<QWidget>(name)->isVisibleTo(&editor); }

    // The rows of the source box stand in the order of the Source enum, so the enum's value is the
    // row.
    void choose(Source source) { sourceBox()->setCurrentIndex(static_cast<int>(source)); }
    // A value without a port: not exposed, and with no name of a feeding node.
    void show(const json& value) { editor.setValue(value, false, ""); }

    // Declared before the editor, because members are initialised in that order and the editor's
    // constructor takes this pointer. It becomes a page of the editor's stack, which then owns it,
    // so the fixture must not delete it.
    QWidget* number = new TrimmedSpinBox;
    MapSourceEditor editor{number};
    std::vector<std::string> log;
    std::vector<json> edits;
};

TEST_F(MapSourceEditorTest, ANewEditorShowsTheNumberEditor) {
    EXPECT_EQ(editor.source(), Source::Number);
    EXPECT_EQ(child<QStackedWidget>("mapPages")->currentWidget(), number);
    EXPECT_FALSE(shown("mapRange"));
    // Null until a value has been shown or made.
    EXPECT_TRUE(editor.value().is_null());
    QStringList items;
    for (int i = 0; i < mapBox()->count(); ++i)
        items << mapBox()->itemText(i);
    // The label adds the kind of map, and "color" for the one with four channels. As the label is
    // decorated, the bare name is kept as the item's data, and that is what the tests compare.
    EXPECT_EQ(items.join(u'|'), QStringLiteral("density  (vertices)|tint  (vertices, color)|"
                                               "mask  (texture)|clumps  (guides)"));
    EXPECT_EQ(mapBox()->itemData(2).toString(), QStringLiteral("mask"));
}

// Shows each value in the same editor, one after the other, so the order of the rows matters: the
// attribute comes before any number and gives null, while the text "x" follows 0.25 and gives that
// number back. A texture whose file belongs to a catalogue map counts as that painted map, and any
// other as an image file. A colorSet that names no map is taken as a colour set of the mesh.
TEST_F(MapSourceEditorTest, EachValueShowsItsSourceAndIsGivenBack) {
    const struct {
        const char* name;
        json value;
        Source source;
        const char* page; // the map box's data, the colour set, or the edit's text
        // Whether the channel box shows. It is hidden for one-channel maps, guide layers and
        // expressions.
        bool channel;
        // What value() gives afterwards, with missing parts filled in: {"colorSet": "tint"} comes
        // back with component r and the range 0 to 1. The unknown component "B" turns into r, and
        // range ends that are no numbers turn into the defaults. The g of density is kept although
        // its channel box is hidden, and an expression loses its min.
        json written;
    } cases[] = {
        {"a painted vertex map",
         json::parse(R"({"colorSet": "density", "component": "g", "min": 2, "max": 5})"),
         Source::PaintedMap, "density", false,
         json::parse(R"({"colorSet": "density", "component": "g", "min": 2.0, "max": 5.0})")},
        {"a colour map", json::parse(R"({"colorSet": "tint"})"), Source::PaintedMap, "tint", true,
         json::parse(R"({"colorSet": "tint", "component": "r", "min": 0.0, "max": 1.0})")},
        {"a colour set of the mesh", json::parse(R"({"colorSet": "Cd", "component": "luminance"})"),
         Source::ColorSet, "Cd", true,
         json::parse(R"({"colorSet": "Cd", "component": "luminance", "min": 0.0, "max": 1.0})")},
        {"a colour set not listed", json::parse(R"({"colorSet": "uvTint"})"), Source::ColorSet,
         "uvTint", true,
         json::parse(R"({"colorSet": "uvTint", "component": "r", "min": 0.0, "max": 1.0})")},
        {"a painted texture map", json::parse(R"({"texture": "masks/mask.png", "max": -3})"),
         Source::PaintedMap, "mask", false,
         json::parse(
             R"({"texture": "masks/mask.png", "component": "r", "min": 0.0, "max": -3.0})")},
        {"an image file", json::parse(R"({"texture": "photos/skin.png", "component": "B"})"),
         Source::TextureFile, "photos/skin.png", true,
         json::parse(
             R"({"texture": "photos/skin.png", "component": "r", "min": 0.0, "max": 1.0})")},
        {"a guide layer", json::parse(R"({"guide": "clumps", "component": "a"})"),
         Source::PaintedMap, "clumps", false,
         json::parse(R"({"guide": "clumps", "component": "a", "min": 0.0, "max": 1.0})")},
        {"a guide layer not listed", json::parse(R"({"guide": "parting"})"), Source::PaintedMap,
         "parting", false,
         json::parse(R"({"guide": "parting", "component": "r", "min": 0.0, "max": 1.0})")},
        {"an expression", json::parse(R"({"expression": "u * 2", "min": 3})"), Source::Expression,
         "u * 2", false, json::parse(R"({"expression": "u * 2"})")},
        {"an attribute", json::parse(R"({"attribute": "len"})"), Source::Number, "", false, json()},
        {"a number", json(0.25), Source::Number, "", false, json(0.25)},
        {"a text after the number", json("x"), Source::Number, "", false, json(0.25)},
        {"a colour set that is no text", json::parse(R"({"colorSet": 5, "texture": "a.png"})"),
         Source::TextureFile, "a.png", true,
         json::parse(R"({"texture": "a.png", "component": "r", "min": 0.0, "max": 1.0})")},
        {"a range that is no number", json::parse(R"({"colorSet": "Cd", "min": "2", "max": null})"),
         Source::ColorSet, "Cd", true,
         json::parse(R"({"colorSet": "Cd", "component": "r", "min": 0.0, "max": 1.0})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.value);
        EXPECT_EQ(editor.source(), c.source);
        EXPECT_EQ(sourceBox()->currentIndex(), static_cast<int>(c.source));
        EXPECT_EQ(child<QStackedWidget>("mapPages")->currentIndex(), static_cast<int>(c.source));
        const QString page = QString::fromLatin1(c.page);
        // Just the page of the row's own source is compared; the number rows have no text to look
        // for.
        switch (c.source) {
        case Source::PaintedMap:
            EXPECT_EQ(mapBox()->currentData().toString(), page);
            break;
        case Source::ColorSet:
            EXPECT_EQ(colorSetBox()->currentText(), page);
            break;
        case Source::TextureFile:
            EXPECT_EQ(textureEdit()->text(), page);
            break;
        case Source::Expression:
            EXPECT_EQ(expressionEdit()->text(), page);
            break;
        default:
            break;
        }
        const bool ranged = c.source == Source::PaintedMap || c.source == Source::TextureFile ||
                            c.source == Source::ColorSet;
        EXPECT_EQ(shown("mapRange"), ranged);
        EXPECT_EQ(shown("mapChannel"), c.channel);
        // The JSON library compares numbers by value, so 2 and 2.0 are equal here.
        EXPECT_EQ(editor.value(), c.written);
    }
    // Showing a value must not look like an edit, or selecting a node would write its parameters
    // back.
    EXPECT_TRUE(log.empty());
}

TEST_F(MapSourceEditorTest, AMissingMapOrColourSetIsShownAndListedOnce) {
    show(json::parse(R"({"guide": "parting"})"));
    EXPECT_EQ(mapBox()->currentText(), QStringLiteral("parting  (missing)"));
    show(json::parse(R"({"guide": "parting"})"));
    // Four catalogue maps and one entry for parting, which the second show() finds again instead
    // of adding another.
    EXPECT_EQ(mapBox()->count(), 5);
    show(json::parse(R"({"colorSet": "uvTint"})"));
    show(json::parse(R"({"colorSet": "uvTint"})"));
    // Cd, wetness and a single uvTint.
    EXPECT_EQ(colorSetBox()->count(), 3);
    EXPECT_TRUE(log.empty());
}

// Replaces the catalogue while a value is shown and checks that neither the choice nor the value
// changes and that no signal goes out.
TEST_F(MapSourceEditorTest, ANewCatalogueKeepsAChoiceItNoLongerHas) {
    const struct {
        const char* name;
        // Both rows have a max of 2, so the 3 set further down is a real change.
        json value;
        const char* item;
    } cases[] = {
        {"a guide layer never listed", json::parse(R"({"guide": "parting", "max": 2})"),
         "parting  (missing)"},
        {"a map the catalogue dropped", json::parse(R"({"colorSet": "density", "max": 2})"),
         "density  (missing)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the density that the row before erased. Without it the second row's colorSet
        // would name no map and be shown as a colour set of the mesh.
        editor.setCatalog(groomCatalog());
        show(c.value);
        const json before = editor.value();
        MapSourceEditor::Catalog fewer = groomCatalog();
        // Erases density, which is the chosen map in the second row only.
        fewer.maps.erase(fewer.maps.begin());
        editor.setCatalog(fewer);
        EXPECT_EQ(mapBox()->currentText(), QString::fromLatin1(c.item));
        // The three maps left and the missing one, in both rows.
        EXPECT_EQ(mapBox()->count(), 4);
        EXPECT_EQ(editor.value(), before);
        EXPECT_TRUE(log.empty());
        // The next range edit keeps the parameter on its map.
        maxBox()->setValue(3);
        ASSERT_EQ(edits.size(), 1u);
        json expected = before;
        // Only the max may differ: the map, its component and its min must come through the new
        // catalogue untouched.
        expected["max"] = 3.0;
        EXPECT_EQ(edits[0], expected);
        // The next row again expects an empty log and exactly one edit.
        log.clear();
        edits.clear();
    }

    show(json::parse(R"({"colorSet": "uvTint"})"));
    editor.setCatalog(groomCatalog());
    // A colour set that is not listed is kept in the same way, but without a "(missing)" mark.
    EXPECT_EQ(colorSetBox()->currentText(), QStringLiteral("uvTint"));
    EXPECT_EQ(editor.value()["colorSet"], "uvTint");
    // A map that is listed stays chosen, and a colour map's channel box appears.
    show(json::parse(R"({"colorSet": "tint"})"));
    MapSourceEditor::Catalog reordered = groomCatalog();
    // Density and clumps change places around tint.
    std::swap(reordered.maps[0], reordered.maps[3]);
    editor.setCatalog(reordered);
    EXPECT_EQ(mapBox()->currentData().toString(), QStringLiteral("tint"));
    EXPECT_TRUE(shown("mapChannel"));
    EXPECT_TRUE(log.empty());
}

// A page keeps its content only when it is of the same kind as the last value. Here old.png was
// followed by a colour set, so the texture page comes up empty instead of offering the old file
// again.
TEST_F(MapSourceEditorTest, ChoosingAnotherKindOfSourceStartsItsPageAfresh) {
    show(json::parse(R"({"texture": "old.png"})"));
    const json colorSet = json::parse(R"({"colorSet": "Cd"})");
    show(colorSet);
    choose(Source::TextureFile);
    EXPECT_TRUE(textureEdit()->text().isEmpty());
    EXPECT_TRUE(log.empty());
    // An empty page is no value yet, so value() still gives the colour set that was there before.
    EXPECT_EQ(editor.value(), colorSet);
    // setText does not emit editingFinished, so the test emits it itself. The spaces around the
    // path are trimmed before it is written.
    textureEdit()->setText(QStringLiteral("  photos/new.png "));
    emit textureEdit()->editingFinished();
    EXPECT_EQ(log, std::vector<std::string>{"mapEdited"});
    EXPECT_EQ(
        editor.value(),
        json::parse(R"({"texture": "photos/new.png", "component": "r", "min": 0.0, "max": 1.0})"));

    // A painted map starts at the first one, which is a value at once.
    log.clear();
    choose(Source::PaintedMap);
    EXPECT_EQ(log, std::vector<std::string>{"mapEdited"});
    EXPECT_EQ(editor.value()["colorSet"], "density");
    log.clear();
    choose(Source::Expression);
    // The expression page is empty, so there is nothing to write until its text is entered.
    EXPECT_TRUE(log.empty());
    expressionEdit()->setText(QStringLiteral("v"));
    emit expressionEdit()->editingFinished();
    EXPECT_EQ(editor.value(), json::parse(R"({"expression": "v"})"));
    // Back to the expression after the number: the kind of the last value, so its page is kept.
    choose(Source::Number);
    log.clear();
    choose(Source::Expression);
    EXPECT_EQ(expressionEdit()->text(), QStringLiteral("v"));
    // The text that was kept is a value at once, so choosing the page is already an edit.
    EXPECT_EQ(log, std::vector<std::string>{"mapEdited"});
}

// Goes through the sources with nothing to choose on any page. The editor follows each choice, but
// has no value to write, and since none was ever set value() stays null.
TEST_F(MapSourceEditorTest, AnEmptyChoiceEmitsNothingAndKeepsTheValue) {
    // The number editor can be any widget; a label is enough here.
    MapSourceEditor bare(new QLabel);
    bare.setCatalog({});
    int edited = 0;
    QObject::connect(&bare, &MapSourceEditor::mapEdited, [&edited] { ++edited; });
    auto* box = bare.findChild<QComboBox*>(QStringLiteral("mapSource"));
    for (const Source source :
         {Source::ColorSet, Source::PaintedMap, Source::TextureFile, Source::Expression}) {
        box->setCurrentIndex(static_cast<int>(source));
        EXPECT_EQ(bare.source(), source);
        EXPECT_TRUE(bare.value().is_null());
    }
    EXPECT_EQ(edited, 0);
}

// Makes three edits in a row, each building on the one before: the new map takes over the
// luminance channel and the min of -2 set for tint.
TEST_F(MapSourceEditorTest, PageEditsAreNewMapReferences) {
    show(json::parse(R"({"colorSet": "tint", "min": 0.5})"));
    // The channels are r, g, b, a and luminance, so row 4 is luminance.
    channelBox()->setCurrentIndex(4);
    minBox()->setValue(-2);
    // Row 2 is the mask, a texture map, so the reference changes from colorSet to texture.
    mapBox()->setCurrentIndex(2);
    EXPECT_EQ(log, (std::vector<std::string>(3, "mapEdited")));
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(
        edits[0],
        json::parse(R"({"colorSet": "tint", "component": "luminance", "min": 0.5, "max": 1.0})"));
    EXPECT_EQ(edits[1]["min"], -2.0);
    EXPECT_EQ(
        edits[2],
        json::parse(
            R"({"texture": "masks/mask.png", "component": "luminance", "min": -2.0, "max": 1.0})"));
    // A one-channel map has no channel box.
    EXPECT_FALSE(shown("mapChannel"));
}

// While a port feeds the parameter the editor shows the port page, but keeps the value behind it
// and the content of the other pages for the time the port is left.
TEST_F(MapSourceEditorTest, ThePortPageAndLeavingIt) {
    editor.setValue(json(0.5), true, "clump");
    EXPECT_EQ(editor.source(), Source::Port);
    EXPECT_EQ(child<QLabel>("mapPort")->text(), QStringLiteral("fed by clump"));
    EXPECT_EQ(editor.value(), json(0.5));
    // An empty name means that the port is exposed but not wired, which gives the hint instead of
    // "fed by".
    editor.setValue(json::parse(R"({"colorSet": "tint"})"), true, "");
    EXPECT_EQ(editor.source(), Source::Port);
    EXPECT_EQ(child<QLabel>("mapPort")->text(),
              QStringLiteral("a Field port on the node: wire it in the graph"));
    EXPECT_TRUE(log.empty());

    choose(Source::Number);
    // Leaving the port first asks for it to be closed and then reports the new source.
    EXPECT_EQ(log, (std::vector<std::string>{"portRequested false", "sourceChanged 0"}));
    // The last number, from before the colour set that was shown under the port.
    EXPECT_EQ(editor.value(), json(0.5));
    log.clear();
    choose(Source::Port);
    // Choosing the port is only a request: no source change and no edit go with it.
    EXPECT_EQ(log, std::vector<std::string>{"portRequested true"});
    log.clear();
    choose(Source::PaintedMap);
    // The port goes before the edit, so a listener gets the new map when the port is already given
    // up.
    EXPECT_EQ(log, (std::vector<std::string>{"portRequested false", "mapEdited"}));
    // The page kept what it showed before the port.
    EXPECT_EQ(editor.value()["colorSet"], "tint");
    log.clear();
    choose(Source::Number);
    // Going from a map to the number is reported as a change of source and not as a map edit.
    EXPECT_EQ(log, std::vector<std::string>{"sourceChanged 0"});
}

// Takes each value through the widgets and then through the core's reader, and compares the MapRef
// that comes out field by field.
TEST_F(MapSourceEditorTest, WhatTheEditorWritesTheCoreReadsAsTheSameMap) {
    const ParamValue spec = 1.0;
    const struct {
        const char* name;
        json value;
        MapSource kind;
        const char* source;
        // The channel's index: r is 0, g 1, b 2, a 3 and luminance 4.
        int component;
        float min;
        float max;
    } cases[] = {
        {"vertex map",
         json::parse(R"({"colorSet": "tint", "component": "b", "min": -1.5, "max": 4})"),
         MapSource::colorSet, "tint", 2, -1.5f, 4.0f},
        {"texture map", json::parse(R"({"texture": "masks/mask.png", "min": 0.125})"),
         MapSource::texture, "masks/mask.png", 0, 0.125f, 1.0f},
        {"guide layer", json::parse(R"({"guide": "clumps", "component": "luminance"})"),
         MapSource::guide, "clumps", 4, 0.0f, 1.0f},
        {"guide layer not listed", json::parse(R"({"guide": "parting", "component": "a"})"),
         MapSource::guide, "parting", 3, 0.0f, 1.0f},
        {"image file", json::parse(R"({"texture": "a b.png", "component": "g", "max": 0.3})"),
         MapSource::texture, "a b.png", 1, 0.0f, 0.3f},
        {"colour set", json::parse(R"({"colorSet": "wetness", "max": 1000000})"),
         MapSource::colorSet, "wetness", 0, 0.0f, 1000000.0f},
        {"expression", json::parse(R"({"expression": "u + v"})"), MapSource::expression, "u + v", 0,
         0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.value);
        // Through an edit, so that the value is the one the widgets make.
        minBox()->setValue(minBox()->value() + 1);
        // Steps back to the value of the table, for example from -1.5 to -0.5 and back. These
        // steps are exact in binary, so the floats below can be compared for equality. The
        // expression row changes a range box that its page does not show, and must still read as 0
        // to 1.
        minBox()->setValue(minBox()->value() - 1);
        const ParamValue read = readParamValue(editor.value(), &spec, "width");
        // std::get throws when the reader made anything but a map reference, which fails the test.
        const MapRef& ref = std::get<MapRef>(read);
        EXPECT_EQ(ref.kind, c.kind);
        EXPECT_EQ(ref.source, c.source);
        EXPECT_EQ(ref.component, c.component);
        EXPECT_EQ(ref.min, c.min);
        EXPECT_EQ(ref.max, c.max);
    }
}

} // namespace
} // namespace velloran::app
