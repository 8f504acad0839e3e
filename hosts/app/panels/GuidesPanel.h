#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QGridLayout;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace velloran::app {

class GroomDocument;

// The "Guide groups" side panel: the groom's guide groups as a tree (guide counts, visibility
// ticks, renamed in place), the group and guide commands, the selection, and the parts and flow
// the brushes drew. It holds no groom data: `refresh` rebuilds everything from the document, and
// after its own commands the panel only emits (`edited`, `displayChanged`, `message`), leaving
// the refresh to its host. Each command that changes the groom is one undo step of the document;
// every command returns false, emitting nothing, without a document.
class GuidesPanel : public QWidget {
    Q_OBJECT

public:
    explicit GuidesPanel(QWidget* parent = nullptr);

    // Stores the document (not owned; null for none), enables the panel exactly when there is
    // one, and refreshes.
    void setDocument(GroomDocument* document);
    GroomDocument* shownDocument() const { return document; }
    // How many times a document was given: a transfer gives the same one with a new session.
    uint64_t documentChangeCount() const { return documentChanges; }
    // Rebuilds tree, selection line, part list and flow line, keeping the current group by name.
    // Never emits and never edits the groom.
    void refresh();
    // The part section's names; empty without a document or for a section that cannot be read.
    std::vector<std::string> partNames() const;
    // The group of the tree's current row; empty when there is none.
    std::string currentGroup() const;
    // The group a row stands for (its column-0 data); empty for null.
    static std::string groupOfItem(const QTreeWidgetItem* item);

    // The commands: true when the edit succeeded (also with nothing to change).
    bool addGroup(const std::string& parent);
    bool removeGroup(const std::string& name);
    bool renameGroup(const std::string& from, const std::string& to);
    bool generateChildren(const std::string& name, int count);
    bool mirrorGroup(const std::string& name, bool fromPositive);
    bool symmetrySync(bool fromPositive);
    bool promoteGroup(const std::string& name);
    bool resampleGuides(int segments);
    bool deleteSelected();
    bool removePart(const std::string& name);
    bool clearParts();
    bool clearFlow();
    // The group's own guides become the selection (no undo step); emits `displayChanged`.
    void selectGroup(const std::string& name);
    // The tree's itemChanged: the row's tick and text are acted on after the signal returns,
    // unless another document is shown by then.
    void groupItemChanged(QTreeWidgetItem* item, int column);

signals:
    void edited();
    void displayChanged();
    void message(const QString& text);

private:
    // The end of every command, given the document's answer: on success runs `done`, emits
    // `edited` and returns true; otherwise emits `message` with the failure text's %1 filled.
    bool finish(const std::string& refused, const QString& failure,
                const std::function<void()>& done = {});
    // What a row change asks for, from the copies taken when it changed: visibility, then the
    // rename, then a refused rename's revert in the row of that group, if one is left.
    void applyRowChange(const std::string& group, const std::string& text, bool hidden);
    void enableGroupButtons();
    void buildButtons(QGridLayout* grid);
    QGroupBox* buildPartsAndFlow();

    GroomDocument* document = nullptr;
    // Counts setDocument calls: a row change carries the count it was queued under and is
    // dropped once another document is shown.
    uint64_t documentChanges = 0;
    bool updating = false;
    QSpinBox* segmentsSpin = nullptr;
    QListWidget* partList = nullptr;
    QLabel* flowLabel = nullptr;
    QPushButton* removePartButton = nullptr;
    QPushButton* clearPartsButton = nullptr;
    QPushButton* clearFlowButton = nullptr;
    QTreeWidget* groupTree = nullptr;
    QLabel* selectionLabel = nullptr;
    QSpinBox* childrenSpin = nullptr;
    QPushButton* addGroupButton = nullptr;
    QPushButton* addChildGroupButton = nullptr;
    QPushButton* removeGroupButton = nullptr;
    QPushButton* generateChildrenButton = nullptr;
    QPushButton* selectGroupButton = nullptr;
    QPushButton* deleteSelectedButton = nullptr;
};

} // namespace velloran::app
