/*
 * Checks each row of the panel: which editor a parameter's kind gets, what it shows, and that what
 * is entered reaches the document. Edits go in through the widgets with keys, wheel and clicks,
 * and come out as stored values, undo steps and logged signals. Showing a node must not change the
 * document, even when a stored value fits none of the choices. A value the document refuses gives
 * a message and a deferred rebuild in place of an edit. Rows and editors are looked up again after
 * setNode, which may replace them.
 */
#include "panelFixtures.h"

#include "app/panels/jsonPreview.h"
#include "app/ui/MapSourceEditor.h"
#include "app/ui/RoundButton.h"
#include "app/ui/ValueSlider.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

namespace velloran::app::paneltest {
namespace {

using nlohmann::json;
using ParamPanelRows = PanelTest;

// One wheel step up over the widget, as a mouse wheel sends it.
void wheelUp(QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    // An angle delta of 120 is one notch of a common mouse wheel.
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// Selects what is there, so the text replaces it, and presses Return to commit without moving the
// focus.
void typeInto(QWidget* widget, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->selectAll();
    else if (auto* box = qobject_cast<QAbstractSpinBox*>(widget))
        box->selectAll();
    QTest::keyClicks(widget, text);
    QTest::keyClick(widget, Qt::Key_Return);
}

TEST_F(ParamPanelRows, EachRowGetsTheEditorOfItsKind) {
    panel.setNode("P1");
    const std::pair<const char*, const char*> kinds[] = {{"amount", "float"},
                                                         {"writes", "attributeWrites"},
                                                         {"reads", "attributeReads"},
                                                         {"tint", "color"},
                                                         {"offset", "vec3"},
                                                         {"profile", "ramp"},
                                                         {"halt", "bool"},
                                                         {"caption", "string"},
                                                         {"source", "label"},
                                                         {"steps", "int"},
                                                         {"density", "map"},
                                                         {"style", "enum"}};
    for (const auto& [name, kind] : kinds)
        EXPECT_EQ(row(name).editorKind, kind) << name;
    // A vector has one editor for each component, in order, which is why editors[1] is the middle
    // one in the tests.
    EXPECT_EQ(row("offset").editors.size(), 3u);
    EXPECT_TRUE(row("density").mapSource);
    EXPECT_TRUE(qobject_cast<ValueSlider*>(row("density").editors.front()));

    // Number rows show their own caption; the others a label beside or above the editor.
    EXPECT_TRUE(row("amount").widget->findChildren<QLabel*>().isEmpty());
    // Gives the row's first label, or null when it has none.
    const auto caption = [&](const char* name) {
        return row(name).widget->findChildren<QLabel*>().value(0);
    };
    EXPECT_EQ(caption("weightFrom")->text(), QStringLiteral("Weight from"));
    EXPECT_EQ(caption("halt")->width(), 108);
    EXPECT_EQ(caption("halt")->toolTip(), QStringLiteral("Stops the evaluation with an error"));
    EXPECT_EQ(caption("tint")->text(), QStringLiteral("Tint"));

    const auto* preview = qobject_cast<QLabel*>(row("source").editors.front());
    const json source = document->paramValue("P1", "source");
    EXPECT_EQ(preview->text(), jsonPreview(source));
    // The label shows the shortened preview, while the tooltip has the whole value, indented by
    // two spaces.
    EXPECT_EQ(preview->toolTip(), QString::fromStdString(source.dump(2)));
}

TEST_F(ParamPanelRows, EveryEditorCommitsThroughTheDocument) {
    panel.setNode("P1");
    const std::size_t steps = document->undoSteps().size();

    QTest::keyClick(row("halt").editors.front(), Qt::Key_Space);
    EXPECT_EQ(stored("P1", "halt"), true);
    typeInto(row("caption").editors.front(), QStringLiteral("front"));
    EXPECT_EQ(stored("P1", "caption"), "front");
    qobject_cast<QComboBox*>(row("style").editors.front())->setCurrentIndex(1);
    EXPECT_EQ(stored("P1", "style"), "curly");
    typeInto(row("offset").editors[1], QStringLiteral("0.5"));
    // Editing the middle box alone must write a whole vector with the other two components
    // unchanged.
    EXPECT_EQ(stored("P1", "offset"), json::array({0.0, 0.5, 0.0}));
    wheelUp(slider("steps"));
    EXPECT_EQ(stored("P1", "steps"), json(2));
    ValueSlider* amount = slider("amount");
    amount->beginEdit();
    amount->setEditText(QStringLiteral("35"));
    ASSERT_TRUE(amount->commitEdit());
    // The slider is edited in percent, so a typed 35 is stored as 0.35.
    EXPECT_DOUBLE_EQ(stored("P1", "amount").get<double>(), 0.35);
    EXPECT_EQ(document->undoSteps().size(), steps + 6) << "one step each";
    // halt, caption, style and offset report once each, steps and amount twice each: 4 + 4 = 8
    // signals for 6 undo steps.
    EXPECT_EQ(log.take().count(QStringLiteral("edited")), 6 + 2) << "the number gestures: twice";
}

TEST_F(ParamPanelRows, AMappableNumberTakesAMapOrANumber) {
    panel.setNode("P1");
    MapSourceEditor* source = row("density").mapSource;
    auto* sourceBox = source->findChild<QComboBox*>(QStringLiteral("mapSource"));
    // The expression is chosen before it is typed, as the source box decides which kind of value
    // the row stores.
    sourceBox->setCurrentIndex(int(MapSourceEditor::Source::Expression));
    typeInto(source->findChild<QLineEdit*>(QStringLiteral("mapExpression")),
             QStringLiteral("u * 2"));
    EXPECT_EQ(stored("P1", "density"), (json{{"expression", "u * 2"}}));
    // rowValue reads the row's value back from its editors, so it has to agree with what the
    // document stored.
    EXPECT_EQ(panel.rowValue(row("density")), stored("P1", "density"));

    panel.setNode("P1");
    EXPECT_DOUBLE_EQ(slider("density")->value(), 1.0) << "a mapped value shows the default";
    // Looked up again because setNode may have replaced the row, which would leave the earlier
    // pointer dangling.
    sourceBox = row("density").mapSource->findChild<QComboBox*>(QStringLiteral("mapSource"));
    EXPECT_EQ(sourceBox->currentIndex(), int(MapSourceEditor::Source::Expression));
    sourceBox->setCurrentIndex(int(MapSourceEditor::Source::Number));
    // Going back to a number stores what the slider shows, the default 1.0, and the expression is
    // dropped.
    EXPECT_EQ(stored("P1", "density"), json(1.0));

    QTest::mouseClick(panel.findChild<RoundButton*>(QStringLiteral("paintParam_density")),
                      Qt::LeftButton);
    // The log still holds the edits made above, so just its last entry belongs to the click on the
    // paint button.
    EXPECT_EQ(log.take().last(), QStringLiteral("paint P1.density"));
}

TEST_F(ParamPanelRows, ARefusedValueIsReportedAndTheRowsShowTheDocumentAgain) {
    panel.setNode("P1");
    const QPointer<QWidget> widget = watch("caption");
    // A number for a text parameter is something the row's own line edit cannot produce, so
    // commitParam is called directly.
    panel.commitParam("caption", 3, true);
    const QStringList events = log.take();
    // One event in all: the refusal sends its message and no "edited".
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(events[0].startsWith(QStringLiteral("message P1.caption takes a ")))
        << events[0].toStdString();
    // The widget stays until the next turn, because a commit normally comes from an editor inside
    // the very row the rebuild deletes.
    EXPECT_TRUE(widget);
    turnEventLoop();
    EXPECT_FALSE(widget);
}

TEST_F(ParamPanelRows, AChoiceNotAmongTheChoicesShowsTheFirstWithoutCommitting) {
    // The document accepts a style outside the list of choices, so the panel has to cope with one.
    ASSERT_EQ(document->setParam("P1", "style", "wavy", true), "");
    const std::vector<std::string> labels = undoLabels();
    panel.setNode("P1");
    EXPECT_EQ(qobject_cast<QComboBox*>(row("style").editors.front())->currentText(),
              QStringLiteral("plain"));
    // Filling the combo box must not write "plain" back, or merely looking at a node would change
    // the groom.
    EXPECT_EQ(stored("P1", "style"), "wavy");
    EXPECT_EQ(undoLabels(), labels);
}

TEST_F(ParamPanelRows, AParameterFedByAValueNodeIsSetThere) {
    panel.setNode("P1");
    // The reference belongs to P1's rows and must not be used once P2 is shown below.
    const ParamPanel::Row& gain = row("gain");
    EXPECT_EQ(gain.widget->objectName(), QStringLiteral("paramRow_gain"));
    EXPECT_EQ(gain.widget->contextMenuPolicy(), Qt::CustomContextMenu);
    // The Value node decides the number, so the editor is disabled and the label beside it names
    // V1.
    EXPECT_FALSE(gain.editors.front()->isEnabled());
    auto* fed = panel.findChild<QLabel*>(QStringLiteral("paramFed_gain"));
    ASSERT_TRUE(fed);
    EXPECT_EQ(fed->text(), QStringLiteral("← set by V1"));

    ASSERT_EQ(document->exposeParam("P2", "gain", true), "");
    panel.setNode("P2");
    EXPECT_TRUE(row("gain").editors.front()->isEnabled()) << "exposed, fed by nothing";
    // findChild searches the whole panel, so this also shows that P1's label went as soon as P2
    // was shown.
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("paramFed_gain")), nullptr);
    EXPECT_TRUE(row("gain").editors.front()->toolTip().endsWith(
        QStringLiteral("\nExposed as an input: a Value node linked to it sets it")));
    // tilt keeps its plain help text, without the extra line gain gets for its port.
    EXPECT_EQ(row("tilt").editors.front()->toolTip(), QStringLiteral("Lean of each strand"));
}

TEST_F(ParamPanelRows, AScriptsDefinitionGetsNoRow) {
    std::string script;
    ASSERT_EQ(document->addScriptNode(0, 0, &script), "");
    panel.setNode(script);
    // findRow would return null on an empty panel as well, so the node has to be shown for the
    // next check to mean anything.
    ASSERT_FALSE(panel.sections().empty()) << "the node is shown";
    EXPECT_EQ(panel.findRow("definition"), nullptr);
}

} // namespace
} // namespace velloran::app::paneltest
