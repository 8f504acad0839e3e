#pragma once

#include "app/graph/GraphPaintCache.h"
#include "app/graph/GraphViewState.h"
#include "app/graph/nodeSearch.h"

#include <QColor>
#include <QMargins>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QTimer;

namespace velloran::app {

class GlassPanel;
class GroomDocument;

// The widget in which the artist sees and edits the open groom's operator graph. It never edits
// the graph itself: every change is one document command whose message it passes on unchanged
// through `message`, and every reload rebuilds its item model from the document. It borrows the
// document and the viewport and keeps no copy of the graph JSON. User-interface thread only.
class NodeGraphView : public QWidget {
    Q_OBJECT

public:
    using PromptCallback = std::function<void(const QString&)>;

    explicit NodeGraphView(QWidget* parent = nullptr);
    // The prompt's pending callback is dropped without being called.
    ~NodeGraphView() override;

    // --- Document and item model ---

    // Shows another document (may be null): closes the prompt, the add-node popup, the script
    // editor and the Save as Node form (a script change still pending is applied to the
    // document shown until now, with its `edited`), forgets automatic places, the selection and
    // the framing, then reloads; emits nothing else and keeps the view node.
    void setDocument(GroomDocument* document);
    GroomDocument* document() const { return document_; }
    // Rebuilds the items from the document, frames them the first time there are any, repaints.
    void reload();
    // The widget that receives pointer events passed on while Alt is held; not owned.
    void setViewport(QObject* viewport);
    // What the view shows: items, selection, transform, per-node texts.
    const GraphViewState& state() const { return state_; }

    // --- Selection and the viewed node ---

    // Makes the node (empty: none) the only selected and the current node; it need not exist
    // yet. Emits `selectionChanged` when the current node changes.
    void selectNode(const std::string& name);
    // The names that name nodes, once each; the last becomes current (`selectionChanged` when it
    // changes). Clears the wire and backdrop selection.
    void setSelection(const std::vector<std::string>& names);
    // Selects no node and the backdrop (none for an index out of range).
    void selectBackdrop(int index);
    // Selects the nodes a rubber band in view pixels meets, added to the selection when
    // `additive`; the current node stays current when it is among them.
    void selectInBand(const QRectF& viewBand, bool additive);
    // Emits `viewNodeChanged` when the name differs from the viewed node.
    void setViewNode(const std::string& name);
    // Views up to the current node when it gives strands or curves, else explains why not; with
    // no current node, or the viewed one, back to the graph's output.
    void toggleViewUpToHere();

    // --- Per-node evaluation texts, replaced whole (a later pair of a name wins) ---

    void setNodeStats(const std::vector<std::pair<std::string, double>>& milliseconds);
    void setNodeNotes(const std::vector<std::pair<std::string, std::string>>& notes);
    void setNodeMessages(const std::vector<std::pair<std::string, std::string>>& messages);
    // The node's message or note; empty when none.
    std::string messageFor(const std::string& node) const;
    std::string noteFor(const std::string& node) const;

    // --- Framing ---

    // The view pixels the window's fixed parts cover (rails, bars, the mode's panel); new
    // margins re-frame a framed, visible view.
    void setViewMargins(const QMargins& margins);
    // The side panel lying over the view now (view pixels; null while none is open), asked at
    // each framing and pan: such a panel opens and closes between the window's layouts.
    void setSidePanelSource(std::function<QRect()> source);
    // Where the graph is framed and panned: the view less its margins and, while a side panel
    // is open, left of it with 24 pixels to spare; 100 pixels each way at least.
    QRectF freeArea() const;
    // Fits every node and backdrop (40 around) into the free area, zoom 0.25 to 1, keeping the
    // graph's left edge in view when it is wider still. Nothing without nodes or area.
    void frameAll();
    // Fits the current node (60 around) the same way; frameAll without one.
    void frameSelected();
    // The node's rectangle in view pixels; empty for no such node.
    QRectF nodeViewRect(const std::string& node) const;
    // Keeps a panel that opened (view pixels) off the graph seen whole, else off the current
    // node: slides the graph left until that is 24 pixels clear of the panel or, where that
    // would take the graph's left edge out of the free area, frames the whole graph beside the
    // panel; the node then still slides clear when the graph is too wide even so, or when it
    // already reached past the free area's left edge. Nothing when the panel leaves less room
    // than the node needs.
    void scrollClear(const QRect& panel);

    // --- Backdrops (read-only; texts, rectangles and colours empty or invalid out of range) ---

    int backdropCount() const;
    QString backdropTitle(int index) const;
    QRectF backdropRect(int index) const;
    QColor backdropColor(int index) const;
    // The title band and the resize grip in view pixels.
    QRectF backdropTitleRect(int index) const;
    QRectF backdropGripRect(int index) const;

    // --- Inline text prompt and renames ---

    // Opens the prompt over the view's middle, replacing an open one (whose callback is dropped
    // uncalled). Return runs the callback with the trimmed text unless it is blank; Escape
    // drops it.
    void promptText(const QString& title, const QString& placeholder, PromptCallback callback);
    void acceptPrompt();
    bool isPromptOpen() const;
    void setPromptText(const QString& text);
    // The rename prompt of the current node; nothing without a document or current node.
    void renameSelected();
    // The title prompt of a backdrop; nothing without a document or for an index out of range.
    void renameBackdrop(int index);

    // --- Edit commands: one document edit each; a refusal is emitted with `message` ---

    void setNodeBypass(const std::string& node, bool bypass);
    // "always", "viewportOnly" or "renderOnly".
    void setNodeEvaluation(const std::string& node, const std::string& mode);
    void setOutputToCurrent();
    // Reloads also after a refusal; emits no `edited`.
    void setBackdropColorAt(int index, const QColor& color);
    // Clears the backdrop selection and reloads, also after a refusal; emits no `edited`.
    void deleteBackdropAt(int index);
    // Lets the document lay the graph out again, then frames the whole graph.
    void tidyLayout();
    void updateFromLibrary(const std::string& node);

    // Why output `output` of node `fromNode` may not feed input `input` of node `toNode`
    // (indices into the items), translated; empty when it may.
    QString connectionProblem(int fromNode, int output, int toNode, int input) const;

    // --- Add-node popup ---

    // At the cursor when it is over the view, else at the view's centre.
    void showAddNodeAtCursor();
    // Opens the popup at a view point, kept inside the view, above everything else in the
    // window; the node goes to that point.
    void showAddNode(const QPointF& viewPoint);
    // Opens the popup at the cursor unless it is open, then searches for the text.
    void searchNodes(const QString& text);
    void fillAddNodeList(const QString& text);
    // Adds the type of the list's current row, wired to the current node when one of its inputs
    // takes the current node's first output type (one undo step with the wire), down its column
    // past any node it would cover.
    void addChosenNode();
    void hideAddNode();
    bool isAddNodeOpen() const;
    QString addNodeHintText() const;
    QStringList addNodeListTexts() const;
    std::vector<std::string> addNodeListTypes() const;

    // --- Clipboard and node files ---

    // The selected nodes, else the current node, as text on the system clipboard.
    void copySelected();
    // The clipboard's nodes 40 right and 60 below where they were copied, then selected.
    void pasteFromClipboard();
    // Copies each node file into the user's node library and adds its node, the first at the
    // view point (NaN x: the view's centre), each next one 30 right and 30 down; a failed file
    // is reported and skipped. The last added becomes current. Returns the added names.
    std::vector<std::string> importNodeFiles(const QStringList& files, const QPointF& viewPoint);
    // The modal "Import Node" file dialog; the chosen files are imported at the view point.
    void importNodesFromDialog(const QPointF& viewPoint);

    // --- Script node editor: a live panel over the top-right corner, one at a time ---

    // Opens the editor for a Script node, replacing an open one after applying its pending
    // edit. Nothing without a document or for a node whose "definition" is no object.
    void openScriptEditor(const std::string& node);
    // Checks and gives the fields to the node now; the error text, empty when applied.
    QString applyScript();
    // Applies now what was typed in the script editor and still waits for its pause; nothing
    // when nothing waits.
    void applyPendingScript();
    // Applies, then writes the node to the user's node library (`asNew`: under a new id, else
    // one version up); the error text, empty when saved.
    QString saveScriptVersion(bool asNew);
    // Applies a pending edit, then hides the editor.
    void closeScriptEditor();
    // The field "label", "writes" or "script"; empty for another key.
    QString scriptFieldText(const QString& key) const;
    // Sets the field as typing would, which restarts the live check.
    void setScriptFieldText(const QString& key, const QString& text);
    // The shown error while the editor is open, else empty.
    QString scriptErrorsText() const;
    bool isScriptEditorOpen() const;
    // Adds a Script node at the view point (NaN x: the view's centre) and opens its editor; its
    // name, empty when refused.
    std::string newScriptNode(const QPointF& viewPoint);

    // --- Publishing Compound nodes to the user's node library ---

    // The "Save as Node" form for a node, replacing an open one; its id and version follow the
    // label and author until the id is typed. Nothing without a document or for no such node.
    void showSaveNodeForm(const std::string& node);
    // Writes the form's node file; the failure shown in the form, empty when saved.
    QString saveNodeFromForm();
    // The field "label", "category", "description", "author", "id", "version" or "license";
    // empty for another key.
    QString saveNodeFormValue(const QString& key) const;
    // Sets the field as typing would.
    void setSaveNodeFormValue(const QString& key, const QString& text);
    bool isSaveNodeFormOpen() const;
    // Writes a library Compound node over its library file, one version above both its own
    // and the library's newest.
    void saveNodeVersion(const std::string& node);

    // --- Context menus and node commands ---

    // The menu a right click at the view point opens, unshown: the node menu on a node (which
    // first makes it current, keeping a selection it belongs to), the backdrop menu inside a
    // backdrop (which selects it), else the background menu. Null without a document.
    std::unique_ptr<QMenu> buildContextMenu(const QPoint& viewPoint);
    // One copy of the current node, or copies of the selected nodes 40 right and 60 below, then
    // selected.
    void duplicateSelected();
    // The selected backdrop, else the selected wire, else the selected nodes.
    void deleteSelected();
    // The selected nodes, else the current node, into one Compound node, which becomes current.
    void groupSelected();
    // Puts the selected Compound nodes' nodes back into the graph, then selects them.
    void ungroupSelected();
    // A backdrop around the selected nodes, else 400 x 240 centred on the view point (NaN x: the
    // view's centre), then its title prompt.
    void addBackdrop(const QPointF& viewPoint);
    // The last backdrop whose rectangle holds the scene point, -1 when none.
    int backdropContaining(const QPointF& scenePoint) const;

signals:
    // The current node changed (empty: none).
    void selectionChanged(const std::string& node);
    // A graph edit made from the view succeeded.
    void edited();
    // A status or error text for the user.
    void message(const QString& text);
    // Escape with no popup open asks to hide the graph editor.
    void hideRequested();
    // The viewed node changed (empty: the graph's output).
    void viewNodeChanged(const std::string& node);

protected:
    // Runs the menu of buildContextMenu.
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    // A drag that carries local node files is accepted; the drop imports them there.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Pointer and wheel: a gesture over DragMode that commits on release; with Alt held the
    // events go to the viewport.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Closes the add-node popup, which may float in the window outside the view.
    void hideEvent(QHideEvent* event) override;

private:
    // The free area, and also left of `panel` (24 clear) when it lies over the view.
    QRectF freeAreaBeside(const QRect& panel) const;
    void frameAllWithin(const QRectF& free);
    // Pastes copied nodes at the paste offset and selects them, or reports the refusal.
    void pasteNodesAndSelect(const std::string& text);
    // Rebuilds the items, then announces a current node that moved and clears a viewed node that
    // is gone. A gesture in progress ends uncommitted: its indices named the old items.
    void rebuildItems();
    // A copy of the event for the viewport; dropped without one.
    void forwardToViewport(const QEvent& event);
    void pressLeft(QMouseEvent& event);
    // Moves the nodes and the curves of their wires; the scene area they covered before and
    // after.
    QRectF moveNodesBy(const QPointF& sceneStep, const std::vector<int32_t>& carried);
    // Repaints the view pixels of a scene area, with room for outlines and badges.
    void updateSceneArea(const QRectF& area);
    // The dragged wire's curve and message box, in view pixels.
    QRectF draggedWireArea() const;
    void releaseWire(const QPointF& viewPoint);
    void releaseBand(const QPointF& viewPoint);
    void releaseBackdrop();
    void releaseNodes();
    // A move the document refused: its message, and the graph shown as the document has it.
    void showRefusedPlacement(const std::string& refused);
    void buildAddNodePopup();
    void buildPrompt();
    // Hides the prompt, drops its callback and takes the focus back.
    void closePrompt();
    // Closes whichever of the prompt, the add-node popup, the script editor and the Save as Node
    // form is open: they act on nodes of the document shown.
    void closeNodeEditors();
    // A popup key press; true when consumed.
    bool addNodePopupKey(QObject* watched, int key);
    void renameNode(const std::string& from, const QString& to);
    void retitleBackdrop(int index, const QString& title);
    // The command pattern: the document's answer emitted as `message` when not empty, else
    // `edited` and a reload.
    void finishEdit(const std::string& result);
    void addNodeMenuEntries(QMenu& menu, int node);
    void addBackdropMenuEntries(QMenu& menu, int backdrop);
    void addBackgroundMenuEntries(QMenu& menu, const QPointF& viewPoint);
    void buildScriptEditor(const std::string& node, const nlohmann::json& definition);
    void showScriptError(const QString& error);
    // Proposes the id from label and author unless it was typed, and the next free version.
    void refreshSaveNodeProposals();

    GroomDocument* document_ = nullptr;
    QObject* viewport_ = nullptr;
    GraphViewState state_;
    std::function<QRect()> sidePanelSource_;
    GraphPaintCache paintCache_;
    // Draws the node pictures the last paint asked for while the thread is idle.
    QTimer* pictureTimer_ = nullptr;
    NodeSearchCache searchTexts_;
    // A child of the window while it is open there (see showAddNode), and deleted with the view.
    QPointer<GlassPanel> addNodePopup_;
    QLineEdit* addNodeSearch_ = nullptr;
    QListWidget* addNodeList_ = nullptr;
    QLabel* addNodeHint_ = nullptr;
    // Where the next node from the popup goes, in scene units.
    QPointF addNodePoint_;
    GlassPanel* promptPanel_ = nullptr;
    QLabel* promptLabel_ = nullptr;
    QLineEdit* promptEdit_ = nullptr;
    PromptCallback promptCallback_;
    // The script node editor; its fields by key ("label", "writes", "script") and its timer
    // belong to the panel.
    GlassPanel* scriptEditor_ = nullptr;
    std::map<QString, QWidget*> scriptFields_;
    QLabel* scriptErrors_ = nullptr;
    QLabel* scriptStatus_ = nullptr;
    QTimer* scriptTimer_ = nullptr;
    std::string scriptNode_;
    // The Save as Node form, its fields by key and its error line.
    GlassPanel* saveNodeForm_ = nullptr;
    std::map<QString, QWidget*> saveNodeFields_;
    QLabel* saveNodeError_ = nullptr;
    std::string saveNodeTarget_;
    // The id is the user's, no longer derived from label and author.
    bool saveNodeIdFixed_ = false;
    // The stored version of the node the form is for; 0 outside the library.
    int saveNodeStoredVersion_ = 0;
};

} // namespace velloran::app
