#pragma once

#include "app/tools/MarkerViewHost.h"
#include "mesh/TransferMethod.h"
#include "reference/MarkerEditor.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velloran {
class ScalpMesh;
}

namespace velloran::app {

class GroomDocument;
class MarkerView;
class ToolWindowHost;

// The window that moves the open groom onto another mesh: the groom's scalp (side 0) and the
// new mesh (side 1) side by side, marker pairs clicked on both for the marker methods, kept in
// a MarkerEditor with snapshot undo and handed to the document after every finished edit. The
// transfer itself runs through the host, whose replacements of the groom the window follows.
class TransferWindow : public QWidget, public MarkerViewHost {
    Q_OBJECT

public:
    TransferWindow(QWidget* parent, ToolWindowHost& host);
    // Releases the views' GPU objects before the QRhi they render with.
    ~TransferWindow() override;

    // Reloads the groom's scalp and the document's marker pairs (without history); the new
    // scalp stays.
    void refresh();
    void refreshStatus();
    // Why a transfer cannot run now; empty when it can.
    QString transferProblem() const;
    // Runs the transfer; with unsaved changes in an interactive run it first asks, in the
    // window, whether to save them (Save, Discard, Cancel), since a transfer cannot be undone.
    // The question goes with the groom it names: withdrawn once another is shown, and answered
    // only while the groom shown is the one it named, under that name, still unsaved.
    void transfer();
    bool unsavedPromptShown() const;
    // Withdraws the question when it no longer holds (after a save, perhaps under another name).
    void recheckUnsavedPrompt();
    // A transfer running in the background: its Transfer button is its Cancel until it ends.
    void transferStarted();
    // Says how the background transfer ended; once moved, shows the moved groom's scalp.
    void transferEnded(bool moved);
    void browseNewScalp();
    // False, showing why, when the mesh cannot be read; the previous one stays.
    bool loadNewScalp(const QString& path);
    void browseMarkers();
    // Replaces both sides by the file's pairs in one undo step; false, showing why, otherwise.
    bool importMarkers(const QString& path);
    void undoMarkers();
    void redoMarkers();
    void clearMarkers();
    // Hands the matched pairs, agreeing with both meshes, to the document.
    void syncMarkers();
    TransferMethod selectedMethod() const;
    std::shared_ptr<const ScalpMesh> meshOf(int side) const;
    MarkerView* viewOf(int side) const;
    // The position with no location, moved onto the side's mesh when it has one.
    MarkerPoint snapToMesh(int side, const Vec3f& position) const;

    // Driving the window without the mouse.
    void setMethod(TransferMethod method);
    void setKeepGuideLengths(bool on);
    void setProjectMaps(bool on);
    void setSymmetry(bool on);
    bool symmetry() const;
    QString statusText() const;
    // "Transferred the groom onto head.obj (closest)": the window's and the status line's words.
    static QString transferredText(const QString& meshFileName, TransferMethod method);
    std::size_t addMarkerAt(int side, const Vec3f& position);
    void moveMarkerTo(int side, std::size_t index, const Vec3f& position, bool startsStep);
    // Every marker without a partner on the other side, side 0 first, in index order.
    std::vector<MarkerRef> unmatchedMarkers() const;

    // --- Marker view host ---
    const MarkerPairs& markers() const override;
    bool markersEnabled() const override;
    const std::optional<MarkerRef>& highlight() const override;
    void setHighlight(const std::optional<MarkerRef>& next) override;
    std::size_t addMarker(int side, const MarkerPoint& point) override;
    std::vector<std::size_t> removeMarker(int side, std::size_t index) override;
    void moveMarker(int side, std::size_t index, const MarkerPoint& point,
                    bool startsStep) override;
    void markersChanged(bool edited) override;
    QRhi* rhi() override;

private:
    void buildUnsavedPrompt(QVBoxLayout* layout);
    void answerUnsavedPrompt();
    bool unsavedPromptHolds() const;
    void withdrawUnsavedPrompt();
    // An answer to the prompt: false, the prompt withdrawn, when the question no longer holds.
    bool takeUnsavedAnswer();
    void transferNow();
    void methodChanged();
    void repaintViews();

    ToolWindowHost& host_;
    MarkerEditor editor_;
    std::shared_ptr<const ScalpMesh> newMesh_;
    QString newMeshPath_;
    // The file as it was loaded: a transfer reads it again and must find the same contents.
    qint64 newMeshSize_ = -1;
    QDateTime newMeshModified_;
    // Set while a background transfer runs; the words its end shows when it moved the groom.
    bool transferring_ = false;
    QString transferredText_;
    std::optional<MarkerRef> highlight_;
    std::unique_ptr<QRhi> rhi_;
    bool rhiTried_ = false;
    MarkerView* views_[2] = {nullptr, nullptr};
    QLabel* headers_[2] = {nullptr, nullptr};

    QComboBox* methodBox_ = nullptr;
    QCheckBox* keepLengthsBox_ = nullptr;
    QCheckBox* fitSizeBox_ = nullptr;
    QCheckBox* projectMapsBox_ = nullptr;
    QCheckBox* symmetryBox_ = nullptr;
    QPushButton* undoButton_ = nullptr;
    QPushButton* redoButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* transferButton_ = nullptr;
    QLabel* hintLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QWidget* runRow_ = nullptr; // the status, Transfer and Close
    QWidget* unsavedPrompt_ = nullptr;
    QLabel* unsavedText_ = nullptr;
    // The groom the question names and its file then; compared only while the question shows,
    // which a replacement withdraws first.
    const GroomDocument* askedGroom_ = nullptr;
    std::string askedPath_;
};

} // namespace velloran::app
