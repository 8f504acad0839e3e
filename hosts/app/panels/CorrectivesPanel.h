#pragma once

#include "guides/Correctives.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velloran::app {

class BrushSession;
class GroomDocument;
class ValueSlider;

// The Correctives panel: the groom's corrective layers (sculpts riding on the animated guides,
// weighted over time) in a tree, their weight, the layer edits, and where brush strokes go: the
// base groom, a corrective layer at the document's frame, or a Sculpt node (the document's shot
// layer). Every layer edit is one edit of the "correctiveData" section; the tree is rebuilt after
// each, so the tree's own signals hand their edits to a later turn of the event loop.
class CorrectivesPanel : public QWidget {
    Q_OBJECT

public:
    explicit CorrectivesPanel(QWidget* parent = nullptr);
    ~CorrectivesPanel() override;

    // Not owned; null shows nothing and disables the panel. Drops the target layer, refreshes
    // and hands the target on.
    void setDocument(GroomDocument* document);
    GroomDocument* shownDocument() const { return document; }
    // How many times a document was given: a transfer gives the same one with a new session.
    uint64_t documentChangeCount() const { return documentChanges; }
    // Not owned; may be null. Hands the target on.
    void setBrushSession(BrushSession* session);
    // The tree and the target box from the document; the section is parsed again only when its
    // text changed. A target layer no row names is dropped without a signal.
    void refresh();

    // The layer strokes go into; empty when none.
    const std::string& targetLayer() const { return targetLayerName; }
    // The document's shot layer: the Sculpt node strokes shape; empty without a document.
    std::string sculptNode() const;
    // The name the tree's current row stands for; empty without one.
    std::string currentLayer() const;
    // Strokes go into the layer (empty: the base groom); a Sculpt node target is let go.
    void setTargetLayer(const std::string& name);
    // Strokes shape the Sculpt node (the document's shot layer).
    void setTargetNode(const std::string& name);
    // Drops the strokes the target Sculpt node keeps, as one undo step.
    void clearNodeEdits();

    // The layer edits: true when the document took the edit (also one that changed nothing).
    // A refusal is `message` "Cannot <label>: <reason>"; an empty name, a rename to the same
    // name and no document are false without one.
    bool addLayer(bool everyFrame, double fadeFrames);
    bool removeLayer(const std::string& name);
    bool renameLayer(const std::string& oldName, const std::string& newName);
    bool setLayerEnabled(const std::string& name, bool on);
    bool setLayerWeight(const std::string& name, float weight);

signals:
    // A change of the groom the panel made succeeded.
    void edited();
    // The stroke target changed through setTargetLayer or setTargetNode.
    void targetChanged();
    // A command's failure text.
    void message(const QString& text);

private:
    // The label, the Clear Edits button and the brush session's corrective target.
    void updateTarget();
    // The document's shot layer set; false, with the refusal said and the target shown again,
    // when refused.
    bool applyShotLayer(const std::string& name);
    void targetChosen(int index);
    void currentRowChanged(QTreeWidgetItem* current);
    // Selects the target box entry of that data (entry 0 when none), emitting nothing.
    void showTargetEntry(const QString& data);
    // The document's time in seconds and its frame; 0 without a document.
    double documentTime() const;
    int documentFrame() const;

    bool editLayers(const std::string& label, const std::function<void(Correctives&)>& change);
    // The tree's itemChanged: the row's edit runs from a queued call, after Qt is done with the
    // item (the edit's refresh deletes it), unless another document is shown by then.
    void rowChanged(QTreeWidgetItem* item, int column);
    void commitRowEdit(const QString& name, const QString& text, bool checked);

    GroomDocument* document = nullptr;
    BrushSession* brushSession = nullptr;
    QTreeWidget* layerTree = nullptr;
    ValueSlider* weightSlider = nullptr;
    QComboBox* targetBox = nullptr;
    QPushButton* newLayerButton = nullptr;
    QPushButton* fixFrameButton = nullptr;
    QPushButton* removeButton = nullptr;
    QPushButton* clearEditsButton = nullptr;
    QLabel* targetLabel = nullptr;
    std::string targetLayerName;
    // Counts setDocument calls: a queued row edit and a weight drag carry the count they began
    // under and are dropped once another document is shown.
    uint64_t documentChanges = 0;
    uint64_t weightDragStart = 0;
    bool syncing = false;
    // The section text last parsed and its layers (none when it could not be read): the main
    // window refreshes on every played frame, which leaves the text as it was.
    std::optional<std::string> parsedText;
    Correctives parsedLayers;
};

} // namespace velloran::app
