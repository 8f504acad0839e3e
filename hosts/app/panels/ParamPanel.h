#pragma once

#include <QString>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPoint;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace velloran::app {

class ColorEditor;
class GroomDocument;
class MapSourceEditor;
class RampEditor;
class RoundButton;

// The Node Settings panel: a header for the node shown (title, Upgrade, Simulate presets,
// description, note and error lines, Bypass, evaluation mode) over one row per parameter, in
// sections. It reads the document and changes it only through its commands, one undo step per
// user gesture; it never evaluates. Showing the node already shown updates the rows' values in
// place, so a row being dragged or edited survives the refresh that follows each of its edits;
// rows are built anew only when the node or its set of rows changed. A rows rebuild deletes every
// row, so one asked for by the panel's own handlers is deferred to a later turn of the event
// loop, none runs during a drag, a live ramp or colour edit, or while one of its menus is open,
// and rows replaced while one of their handlers runs are deleted only after it has returned.
class ParamPanel : public QWidget {
    Q_OBJECT

public:
    // One parameter row; movable, owning no widgets (Qt's parent chain owns them).
    struct Row {
        std::string name;
        std::string kind;
        // "bool", "map", "int", "float", "attributeWrites", "attributeReads", "enum",
        // "string", "color", "vec3", "ramp" or "label".
        std::string editorKind;
        // The widgets rowValue reads: the check box, the number editor's slider, the line edit
        // or combo box, the three spin boxes, or the preview label.
        std::vector<QWidget*> editors;
        RampEditor* rampEditor = nullptr;
        ColorEditor* colorEditor = nullptr;
        MapSourceEditor* mapSource = nullptr;
        QWidget* widget = nullptr;
        // Empty for the first, unnamed section.
        std::string section;
        nlohmann::json showWhen;
        // Displayed number = stored number × scale.
        double scale = 1.0;
        // The unit in force: the description's, or empty while its "unitWhen" fails.
        std::string unit;
        nlohmann::json unitWhen;
        // Whether "unitWhen" held when the row was built; the row is rebuilt once it changes.
        bool unitWhenHeld = false;
        // The attribute-name editor's note, else null.
        QLabel* note = nullptr;
    };

    struct Section {
        std::string name;
        // Null for the unnamed section.
        QPushButton* header = nullptr;
    };

    explicit ParamPanel(QWidget* parent = nullptr);

    // Stores the document (not owned; null for none), clears the node and rebuilds at once. A
    // drag or live edit in progress ends without a step: it belonged to the document replaced.
    void setDocument(GroomDocument* document);
    GroomDocument* document() const { return document_; }
    // Shows the node. For the node already shown with the same set of rows, the header and the
    // rows' values follow the document in place (the row being dragged or typed in keeps what
    // the user gives it); otherwise the rows are built anew at once, and a drag or live edit in
    // progress ends with its undo step.
    void setNode(const std::string& node);
    // One deferred rows rebuild, however often asked in a turn; nothing without a node, and
    // nothing during a drag or live edit (a queued one fired during either is dropped).
    void scheduleRebuild();
    // The rebuild that waited for a command to give the groom back, if one did.
    void rebuildIfDue();
    // Refreshes the note and error lines from the document's latest messages and notes.
    void rebuild();

    // The one path of a parameter value to the document: final for a committed value, not
    // final for the steps of a drag or live edit. Nothing while rows are being built.
    void commitParam(const std::string& name, const nlohmann::json& value, bool final);
    // The row's current value as JSON.
    nlohmann::json rowValue(const Row& row) const;
    // Shows and hides rows and section headers by their conditions and collapsed sections.
    void applyVisibility();
    bool sectionCollapsed(const std::string& name) const;
    void setSectionCollapsed(const std::string& name, bool collapsed);

    const std::string& node() const { return node_; }
    const std::vector<Row>& rows() const { return rows_; }
    const std::vector<Section>& sections() const { return sections_; }
    // The row of that parameter, or null.
    const Row* findRow(const std::string& name) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;

signals:
    // A document command the panel issued succeeded.
    void edited();
    void paintParamRequested(const std::string& node, const std::string& name);
    // True when a number slider drag begins, false when it ends.
    void dragging(bool active);
    // A document command failed: its message.
    void message(const QString& text);
    // A note for the user that is no error, such as a preset applied.
    void notice(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Tab and Shift+Tab go from field to field in the order the rows show them, round the
    // panel; a number row's field is its slider's inline editor.
    bool focusNextPrevChild(bool next) override;

private:
    // Raised while a handler of the panel runs: rows it replaces are deleted later, as the
    // handler's widget may be one of them.
    class HandlerScope {
    public:
        explicit HandlerScope(ParamPanel& panel) : panel_(panel) { ++panel_.handlersRunning_; }
        ~HandlerScope() { --panel_.handlersRunning_; }
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;

    private:
        ParamPanel& panel_;
    };

    // Where the keyboard focus is in the rows: the row's parameter (or the section header's
    // name) and the field's place among its fields; no owner when the focus is elsewhere.
    struct FocusedField {
        std::string owner;
        bool section = false;
        std::size_t index = 0;
        bool editing = false; // in a number slider's inline editor
    };

    // Header and rows built anew from the document; a field of the old rows that held the focus
    // hands it to its counterpart in the new ones.
    void rebuildRows();
    // The fields Tab goes through, the header's first.
    std::vector<QWidget*> tabFields() const;
    // The fields of one row or section header, in the order they show.
    std::vector<QWidget*> fieldsOf(QWidget* owner) const;
    FocusedField focusedField() const;
    void restoreFocus(const FocusedField& focused);
    // Gives the field the focus as Tab would: a slider opens its inline editor.
    void focusField(QWidget* field, Qt::FocusReason reason);
    // Takes every row widget and section header out of the rows layout and deletes it: at once,
    // or, while a handler runs, disconnected and hidden now and deleted after it returns.
    void retireRows();
    // Title, buttons, description, note lines, Bypass and evaluation mode of the node shown.
    void showHeader(const nlohmann::json& description);
    // What the rows are built from besides their values: the description, the input ports
    // and the attribute names (their editors' notes and choices follow the name).
    std::string rowsKey(const nlohmann::json& description) const;
    // The document's values shown by the rows already built.
    void refreshValues(const nlohmann::json& description);
    void showValue(Row& row, const nlohmann::json& param, const nlohmann::json& value);
    // Ends a drag or live edit whose editor is about to go: with its undo step when `record`.
    void endGesture(bool record);
    // The queued rebuild's timer fired.
    void runScheduledRebuild();
    // Runs a modal menu with rows rebuilds held; one that came due is queued after it closes.
    QAction* runMenu(QMenu& menu, const QPoint& globalPosition);
    void fitMessageHeights();

    // Header handlers.
    void bypassToggled(bool checked);
    void evaluationChosen(int index);
    void upgradeClicked();
    void presetsClicked();

    // The row pass of rebuildRows and the laying out of its sections.
    void buildRows(const nlohmann::json& description);
    QWidget* buildEditor(Row& row, const nlohmann::json& param, const nlohmann::json& value,
                         const nlohmann::json& flowEntry, bool hasInput,
                         const std::string& inputSource);
    QWidget* rampEditorFor(Row& row, const nlohmann::json& value, bool hasInput,
                           const std::string& inputSource);
    QWidget* colorEditorFor(Row& row, const nlohmann::json& param, const nlohmann::json& value,
                            bool hasInput, const std::string& inputSource);
    void placeRow(Row& row, QWidget* editor, const QString& description);
    void layOutSections(const std::vector<std::string>& groups, bool namedGroups);
    QPushButton* sectionHeader(const std::string& name);
    // Row lookup by parameter name for the handlers.
    Row* rowNamed(const std::string& name);

    // The number editor and the live edits.
    QWidget* numberEditor(Row& row, const nlohmann::json& param, const nlohmann::json& value,
                          const QString& caption);
    void dragStarted(const std::string& name);
    void dragValue(const std::string& name, bool integer, double scale, double value);
    void dragEnded(const std::string& name);
    void editRampLive(const std::string& name, bool live);
    void editColorLive(const std::string& name, bool live);
    void editLive(const std::string& name, const nlohmann::json& value, bool live);
    // Records the one undo step of the drag or live edit that ended; false, after reporting a
    // refusal, when it has none to show.
    bool finishGesture(const std::string& name);

    // The attribute-name editor.
    QWidget* attributeEditor(Row& row, const nlohmann::json& param, const nlohmann::json& value,
                             const nlohmann::json& flowEntry);
    void commitAttributeName(const std::string& param, const std::string& current,
                             const std::string& name);
    // The row's note from the node's channel flow: made, changed or removed.
    void showAttributeNote(Row& row, const nlohmann::json& flowEntry);
    // An attribute row shown again: the writers reaching the node may be others, or renamed.
    void refreshAttributeRow(Row& row, const nlohmann::json& flowEntry);

    // Exposing a parameter as an input.
    void exposeMenu(QWidget* rowWidget, const std::string& name, const QPoint& position);
    void portToggled(const std::string& name, bool on);

    GroomDocument* document_ = nullptr;
    std::string node_;
    QLabel* title_ = nullptr;
    RoundButton* upgradeButton_ = nullptr;
    RoundButton* presetsButton_ = nullptr;
    QLabel* description_ = nullptr;
    QLabel* noteLabel_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QLabel* placeholder_ = nullptr;
    QCheckBox* bypassBox_ = nullptr;
    QComboBox* evaluationBox_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QWidget* content_ = nullptr;
    std::vector<Row> rows_;
    std::vector<Section> sections_;
    std::string nodeType_;
    bool building_ = false;
    nlohmann::json liveStartValue_;
    bool liveEditActive_ = false;
    bool dragActive_ = false;
    // The parameter of the drag or live edit in progress.
    std::string gestureParam_;
    bool rebuildPending_ = false;
    // rowsKey of the rows shown.
    std::string rowsKey_;
    int handlersRunning_ = 0;
    // A commit of the drag or live edit in progress was refused: its end rebuilds the rows.
    bool gestureRefused_ = false;
    // Menus running modally, or a command holding the groom: a queued rebuild that fires
    // meanwhile waits for them.
    int menusRunning_ = 0;
    bool rebuildDue_ = false;
};

} // namespace velloran::app
