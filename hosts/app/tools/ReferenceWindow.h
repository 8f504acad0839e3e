#pragma once

#include "app/tools/MarkerRef.h"
#include "app/tools/MarkerViewHost.h"
#include "app/tools/PhotoImageCache.h"
#include "app/tools/PhotoList.h"
#include "reference/MarkerPairs.h"
#include "reference/PhotoPoint.h"
#include "reference/meshOverlayLines.h"
#include "reference/previewReferenceView.h"
#include "reference/strokeArrowShape.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRhi;
class QSlider;
class QSpinBox;
class QTabBar;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;

namespace velloran {
struct ReferenceView;
}

namespace velloran::app {

class MarkerView;
class PhotoView;
class ToolWindowHost;

// The edit mode of the reference window.
enum ReferenceMode : int { Landmarks = 0, Flow = 1, Hair = 2, Backdrop = 3 };

// "Guides from Photos": photos of the groom lined up with its scalp by landmark pairs (the photo
// view on side 0, a mesh view on side 1), annotated with flow arrows and mask touch-ups, and
// grown into the guide group "fromReference". The photos live in the document as the stored
// photo list, written after every finished change; each photo keeps its own undo history. The
// groom comes from the host, whose replacements of it the window follows.
// Methods are split over files by concern: shell, state, side panel, status, edits, overlays,
// import, guides.
class ReferenceWindow : public QWidget, public MarkerViewHost {
    Q_OBJECT

public:
    ReferenceWindow(ToolWindowHost& host, QWidget* parent);
    // Releases the mesh view's GPU resources before the device they were made on.
    ~ReferenceWindow() override;

    // --- Shell ---
    void setMode(int next);
    void undo();
    void redo();

    // --- Stored state ---
    // The groom's scalp to the mesh view, then the photos stored in the document, their
    // pictures from photoImages.
    void refreshMesh();
    void readState();
    // False when the groom refused the list: the window then shows the groom's list again, with
    // the refusal.
    bool writeState();
    bool removePhoto(int index);
    void rebuildTabs();
    PhotoRecord* currentPhoto();
    const PhotoRecord* currentPhoto() const;

    // --- Status ---
    void selectPhoto(int index);
    void solveCamera(bool check);
    void refreshStatus();
    // The photo landmark nearest (x, y) within the radius (photo pixels), -1 for none; equal
    // distances go to the later one.
    int landmarkNear(double x, double y, double radius) const;
    // Moves landmark `index` of the side to a photo position (side 0) or the scalp point nearest
    // a mesh position; an index the history took away meanwhile is ignored.
    void moveLandmarkTo(int side, std::size_t index, double x, double y, double z, bool startsStep);

    // --- Edits of the current photo ---
    std::size_t addLandmark(int side, float x, float y);
    std::size_t addFlowArrow(const std::vector<PhotoPoint>& points, bool directed);
    std::size_t addMaskStroke(const std::vector<PhotoPoint>& points, float radius, bool hair);
    std::size_t eraseFlowArrows(const std::vector<PhotoPoint>& points, float radius);
    std::vector<std::size_t> deleteLandmark(int side, std::size_t index);
    void clearLandmarks();
    void clearFlowArrows();
    void clearMaskStrokes();
    // The current photo's flow arrows ready to draw, rebuilt when its annotations change.
    const std::vector<StrokeShape>& flowArrowShapes();
    double focalPixels(const PhotoRecord& photo) const;
    double brushSize() const;
    bool flowFieldShown() const;

    // --- Overlays ---
    int overlayMode() const;
    double overlayOpacity() const;
    bool maskTintShown() const;
    // The scalp over the current photo through its camera; empty when there is nothing to draw.
    const std::vector<OverlaySegment>& meshOverlay();
    // The analysis preview of the current photo (its tint in `analysisImage`), or null.
    const ReferenceViewPreview* analysis();

    // --- Import ---
    void askImportPhoto();
    // The new photo's index, or -1 with the reason in the message line.
    int importPhoto(const QString& path);

    // --- Guides ---
    // Why generating cannot run yet; empty when it can.
    QString readinessText() const;
    // Grows guides from the lined-up photos into "fromReference" as one undo step.
    bool generate();

    // --- Marker view host ---
    const MarkerPairs& markers() const override;
    bool markersEnabled() const override;
    const std::optional<MarkerRef>& highlight() const override;
    void setHighlight(const std::optional<MarkerRef>& next) override;
    std::size_t addMarker(int side, const MarkerPoint& point) override;
    std::vector<std::size_t> removeMarker(int side, std::size_t index) override;
    void moveMarker(int side, std::size_t index, const MarkerPoint& point,
                    bool startsStep) override;
    void markersChanged(bool store) override;
    QRhi* rhi() override;
    QString emptyText(int side) const override;

    // Receives the views Generate hands to the guide computation (tests).
    std::function<void(const std::vector<ReferenceView>&)> generateViewsHook;

    ToolWindowHost& host;
    PhotoList photoList;
    // The pictures of the photos, kept over replacements of the groom.
    PhotoImageCache photoImages;
    // The document's text held something other than a photo list: shown as none, never written.
    bool storedListUnreadable = false;
    int currentIndex = -1;
    int mode = Landmarks;
    std::optional<MarkerRef> highlighted;
    std::unique_ptr<QRhi> offscreenRhi;
    bool rhiRequested = false;
    MarkerPairs noLandmarks;
    // Cache keys: the inputs each cache was built from; empty means stale.
    std::vector<OverlaySegment> meshOverlayCache;
    std::optional<std::tuple<int, int, uint64_t>> meshOverlayKey;
    std::vector<StrokeShape> arrowShapeCache;
    std::optional<std::tuple<int, int64_t>> arrowShapeKey;
    std::optional<ReferenceViewPreview> analysisPreview;
    QImage analysisImage;
    std::optional<std::tuple<int, int64_t, uint64_t, uint64_t>> analysisKey;
    uint64_t cameraGeneration = 0;

    QTabBar* tabBar = nullptr;
    QPushButton* removeButton = nullptr;
    std::vector<QToolButton*> modeButtons;
    PhotoView* photoView = nullptr;
    MarkerView* meshView = nullptr;
    QLabel* meshLabel = nullptr;
    QLabel* landmarkLabel = nullptr;
    QTreeWidget* pairList = nullptr;
    QCheckBox* keepFocalBox = nullptr;
    QComboBox* overlayCombo = nullptr;
    QSlider* opacitySlider = nullptr;
    QLabel* flowLabel = nullptr;
    QCheckBox* maskTintBox = nullptr;
    QCheckBox* flowFieldBox = nullptr;
    QSlider* brushSlider = nullptr;
    QComboBox* symmetryCombo = nullptr;
    QSpinBox* guideCountSpin = nullptr;
    QDoubleSpinBox* maxLengthSpin = nullptr;
    QPushButton* generateButton = nullptr;
    QPushButton* undoButton = nullptr;
    QPushButton* redoButton = nullptr;
    QLabel* modeHelpLabel = nullptr;
    QLabel* photoSummaryLabel = nullptr;
    QLabel* messageLabel = nullptr;

signals:
    // Generate added guides to the groom.
    void guidesChanged();

private:
    void buildSidePanel(QWidget* content);
    void addHeading(QVBoxLayout* layout, const QString& text);
    // The current photo when its annotations can be edited; otherwise null, having shown why
    // for a photo whose stored annotations could not be read.
    PhotoRecord* editablePhoto();
    // The repaint of both views every edit ends with.
    void repaintViews();
};

} // namespace velloran::app
