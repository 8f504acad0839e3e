#pragma once

#include "app/ui/ShadowText.h"

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QMenu;
class QTimer;
class QVBoxLayout;

namespace velloran::app {

namespace theme {
struct OverlayLayout;
}

class BrushBar;
class BrushRail;
class CardsPanel;
class ExportPanel;
class FloatingPanel;
class GlassPanel;
class LookCard;
class NodeGraphView;
class PanelRail;
class RoundButton;
class Segmented;
class ShadowText;
class Timeline;
enum class ReadoutTime;

// The main window's central widget: the viewport at the bottom, the node graph editor above it
// and every overlay control above both, placed by `theme::layoutOverlay` after each change. It
// holds no document: the owner tells it what to show through the setters and hears the user's
// requests through the signals.
class OverlayHost : public QWidget {
    Q_OBJECT
public:
    enum class Mode : int { Groom = 0, Look = 1, Cards = 2, Export = 3 };
    Q_ENUM(Mode)

    // One answer of a prompt; a click hides the prompt, then runs the action when it has one.
    struct PromptButton {
        QString label;
        bool primary = false;
        std::function<void()> action;
    };

    // Takes the viewport as its bottom child.
    OverlayHost(QWidget* viewport, QWidget* parent = nullptr);
    ~OverlayHost() override;

    // The menu the menu button pops up; not owned.
    void setMenu(QMenu* menu);
    void setUndoRedo(bool canUndo, bool canRedo, const QString& undoTip, const QString& redoTip);

    // Switches the visible controls without emitting `modeChanged`.
    void setMode(Mode mode);
    // An empty name: no groom is open.
    void setDocumentState(const QString& fileName, bool modified);
    void setGraphShown(bool shown, int nodeCount);
    void setNodeCount(int count);
    void setBrushMode(const std::string& mode, bool select);
    void setRailLabelsPinned(bool pinned);
    void setRailsExpanded(bool brushRail, bool panelRail);
    // Whether the timeline is wanted (an animated groom); laid out again.
    void setTimelineVisible(bool visible);

    // Frames the content in slot 0 to 8 (0 to 5 have rail buttons and exclude each other; 7 is
    // Node Settings, which belongs to the graph; 8 is the help card).
    void addPanel(int slot, const QString& title, const QColor& color, QWidget* content);
    // A new frame for the slot's content with another title and colour, shown if the old was.
    void rebuildPanel(int slot, const QString& title, const QColor& color);
    void setPanelVisible(int slot, bool visible);
    void togglePanel(int slot);
    // False for an empty slot or an index outside 0 to 8.
    bool panelVisible(int slot) const;
    // What Escape closes when the control with the focus has no use for it: a card over the
    // view (the help card, else the start hint), else the side panel holding the focus (Node
    // Settings closes the graph it belongs to), else the graph. False when nothing was open to
    // close. (While a prompt is shown Escape closes nothing: it waits for its answer.)
    bool closeTopmost();

    // A note or an error at the bottom centre, hidden after a time that grows with the text.
    void setStatusText(const QString& text, bool error);
    // Whether an error is on show at the bottom centre now.
    bool showsStatusError() const;
    // The strands shown and, when the preview shows fewer, the groom's (see strandsReadoutText),
    // which the readout's tool tip explains; the time of a dab or of an evaluation, as `time`
    // says.
    void setBrushReadout(std::uint64_t strands, double ms, ReadoutTime time, const QString& tag,
                         const QColor& tagColor, std::uint64_t fullStrands = 0,
                         double budgetThousands = 0.0);
    void setRefinement(bool refining, int samples, int targetSamples, double frameMs);
    // Shown only while a groom is open.
    void showStartHint(bool show);
    bool startHintShown() const;

    // Replaces whatever prompt was on show and returns its number, which no other prompt shares;
    // the call returns at once. A shown window comes to the front, and its dialogs and tool
    // windows that the window manager keeps above it step aside while they would cover the
    // prompt, until it goes.
    int showPrompt(const QString& title, const QString& text, std::vector<PromptButton> buttons);
    // Done gets the field's text trimmed; Cancel and Escape close the prompt without it.
    void showTextPrompt(const QString& title, const QString& text, const QString& initial,
                        const QString& acceptLabel, std::function<void(const QString&)> done);
    bool promptShown() const;
    // The prompt of that number is the one on show.
    bool promptShown(int prompt) const;
    // False when no prompt is shown or none of its buttons carries the label.
    bool clickPromptButton(const QString& label);
    void hidePrompt();
    // Only while the prompt of that number is the one on show: a later one stays.
    void hidePrompt(int prompt);

    // Most recent first; the first five are offered on the empty-state card.
    void setRecentFiles(const QStringList& paths);

    QWidget* viewport() const { return viewport_; }
    NodeGraphView* graphView() const { return graphView_; }
    Mode mode() const { return mode_; }
    BrushRail* brushRail() const { return brushRail_; }
    PanelRail* panelRail() const { return panelRail_; }
    BrushBar* brushBar() const { return brushBar_; }
    LookCard* lookCard() const { return lookCard_; }
    CardsPanel* cardsPanel() const { return cardsPanel_; }
    ExportPanel* exportPanel() const { return exportPanel_; }
    Timeline* timeline() const { return timeline_; }
    bool railLabelsPinned() const;
    QRect presetsButtonRect() const;
    FloatingPanel* panel(int slot) const;

signals:
    void undoRequested();
    void redoRequested();
    void renderRequested();
    void frameAllRequested();
    void graphToggleRequested();
    void graphCloseRequested();
    void presetsRequested();
    void modeChanged(velloran::app::OverlayHost::Mode mode);
    void openRequested();
    void newRequested();
    void placeRequested();
    void fileDropped(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    RoundButton* iconButton(const QString& name, const QColor& color, int diameter, int iconSize,
                            const QString& toolTip);
    void buildTopBar();
    void buildRails();
    void buildBottomControls();
    void buildStatusLine();
    void buildPromptCard();
    void buildEmptyCard();
    void buildStartHint();
    void placeStatusLine();
    void placePrompt();
    // The window in front, the windows over the prompt hidden.
    void bringPromptForward();
    // The windows that stepped aside come back, unless their window went meanwhile.
    void bringCoversBack();
    void placeStartHint();
    void placeEmptyCard();
    static QString emptyHint(Mode mode);
    void applyReadout(ShadowText* readout, std::vector<ShadowText::Run> runs);
    void relayout();
    void refreshTitle();
    void refreshDocumentState();
    void refreshBrushPill();
    // Places the pill beside the collapsed rail's tool, or hides it; whether it is shown.
    bool placeBrushPill();
    void placePanel(int slot);
    // The graph view's pixels the rails (with their pinned names), the top bar, the bottom
    // controls and the mode's panel cover, 16 to spare; the Cards and Export panels start
    // `panelInset` from the right edge.
    QMargins graphMargins(const theme::OverlayLayout& layout, int panelInset) const;
    // The leftmost open panel on the right (the rail's panels, Node Settings); null when none.
    QRect graphSidePanel() const;
    // Where the timeline goes in the bottom row, clear of what shares it.
    QRect placeTimeline(const theme::OverlayLayout& layout) const;
    // Hides the panel rail's names under the open panels.
    void refreshRailCover();
    bool hasSlot(int slot) const;

    QWidget* viewport_ = nullptr;
    NodeGraphView* graphView_ = nullptr;
    bool ready_ = false;
    Mode mode_ = Mode::Groom;
    QMenu* menu_ = nullptr;
    RoundButton* menuButton_ = nullptr;
    QLabel* logoLabel_ = nullptr;
    ShadowText* titleText_ = nullptr;
    QString documentName_;
    bool modified_ = false;
    Segmented* modeTabs_ = nullptr;
    RoundButton* undoButton_ = nullptr;
    RoundButton* redoButton_ = nullptr;
    RoundButton* renderButton_ = nullptr;
    BrushRail* brushRail_ = nullptr;
    GlassPanel* brushPill_ = nullptr;
    QLabel* brushPillLabel_ = nullptr;
    std::string brushMode_;
    bool selectMode_ = false;
    PanelRail* panelRail_ = nullptr;
    std::vector<QAbstractButton*> railButtons_;
    std::vector<FloatingPanel*> panels_;
    std::vector<QString> panelTitles_;
    std::vector<QColor> panelColors_;
    BrushBar* brushBar_ = nullptr;
    ShadowText* brushReadout_ = nullptr;
    ShadowText* refineReadout_ = nullptr;
    RoundButton* graphButton_ = nullptr;
    RoundButton* presetsButton_ = nullptr;
    RoundButton* closeGraphButton_ = nullptr;
    int nodeCount_ = 0;
    bool graphShown_ = false;
    LookCard* lookCard_ = nullptr;
    CardsPanel* cardsPanel_ = nullptr;
    ExportPanel* exportPanel_ = nullptr;
    Timeline* timeline_ = nullptr;
    bool timelineShown_ = false;
    GlassPanel* statusPanel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLabel* statusDot_ = nullptr;
    QTimer* statusTimer_ = nullptr;
    bool statusError_ = false;
    GlassPanel* promptPanel_ = nullptr;
    int promptNumber_ = 0;
    std::vector<QPointer<QWidget>> promptCovers_;
    GlassPanel* emptyCard_ = nullptr;
    QLabel* emptyHintLabel_ = nullptr;
    QVBoxLayout* recentLayout_ = nullptr;
    QLabel* recentLabel_ = nullptr;
    std::vector<RoundButton*> recentButtons_;
    QStringList recentFiles_;
    GlassPanel* startHintCard_ = nullptr;
};

} // namespace velloran::app
