/*
 * Shows the state of one photo and keeps its camera in step with its landmarks. Moving a landmark
 * edits the photo's state, solves the camera, repaints and then rewrites the table, labels and
 * buttons. Selecting a photo drops what belonged to the previous one, solves only when that is
 * still due, and ends in the same status pass.
 */
#include "app/tools/ReferenceWindow.h"

#include "app/tools/MarkerView.h"
#include "app/tools/PhotoView.h"
#include "app/ui/countText.h"
#include "reference/scalpMarkerLocations.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTreeWidget>

#include <algorithm>
#include <array>

namespace velloran::app {

namespace {

// Indexed by the numeric value of mode in refreshStatus, so the order must follow that enum and a
// further mode needs a further entry. The macro only marks the texts for translation; tr() looks
// them up when they are shown, under the context named here.
const std::array<const char*, 4> referenceModeHelp{
    QT_TRANSLATE_NOOP("velloran::app::ReferenceWindow",
                      "Landmarks: click a feature on the photo, then the same feature on the "
                      "mesh (either order); drag to adjust, Ctrl+click deletes a pair. 4 pairs "
                      "line the camera up."),
    QT_TRANSLATE_NOOP("velloran::app::ReferenceWindow",
                      "Flow: drag along the hair from root to tip; Ctrl+drag erases."),
    QT_TRANSLATE_NOOP("velloran::app::ReferenceWindow",
                      "Hair: paint where the mask missed hair (Ctrl: backdrop). Mask tint shows "
                      "the mask."),
    QT_TRANSLATE_NOOP("velloran::app::ReferenceWindow",
                      "Backdrop: paint where the mask took backdrop for hair (Ctrl: hair)."),
};

} // namespace

void ReferenceWindow::selectPhoto(int index) {
    if (index < 0 || index >= static_cast<int>(photoList.photos.size())) {
        currentIndex = -1;
    } else {
        currentIndex = index;
        if (tabBar->currentIndex() != index) {
            // This function already does the selecting; a currentChanged signal from here would
            // announce the same choice again.
            const QSignalBlocker quiet(tabBar);
            tabBar->setCurrentIndex(index);
        }
    }
    highlighted.reset();
    // The same index can stand for another photo after a reload or a removal, so these are dropped
    // on every call without comparing indices.
    analysisKey.reset();
    arrowShapeKey.reset();
    meshOverlayKey.reset();
    const PhotoRecord* photo = currentPhoto();
    // More than 3 means at least 4 pairs, the number the landmark help asks for. A photo that is
    // already solved keeps its result, so switching tabs does not repeat the work.
    if (photo && !photo->solve.solved && photo->readError.isEmpty() &&
        photo->state.annotations().landmarks.pairCount() > 3)
        solveCamera(true);
    removeButton->setEnabled(photo != nullptr);
    photoView->manualView = false;
    photoView->fitPhoto();
    meshView->update();
    refreshStatus();
}

// An earlier camera is handed to the solver only if the photo was lined up before. A failed solve
// replaces photo->solve but leaves camera and linedUp alone, so the last good camera survives a
// bad landmark. The generation rises after a failure too, because the solve result has changed
// either way.
void ReferenceWindow::solveCamera(bool check) {
    PhotoRecord* photo = currentPhoto();
    if (!photo)
        return;
    photo->solve = solveReferenceCamera(
        photo->state.annotations().landmarks, photo->width, photo->height, focalPixels(*photo),
        keepFocalBox->isChecked(), photo->linedUp ? &photo->camera : nullptr, check);
    if (photo->solve.solved) {
        photo->camera = photo->solve.camera;
        photo->linedUp = true;
    }
    ++cameraGeneration;
}

int ReferenceWindow::landmarkNear(double x, double y, double radius) const {
    const PhotoRecord* photo = currentPhoto();
    if (!photo)
        return -1;
    // Squared distances are compared, which saves the root. With radius 5, an offset of (3, 4)
    // gives 9 + 16 = 25 and still counts. Because of <=, the later of two equally near landmarks
    // wins, and best shrinks with each hit.
    double best = radius * radius;
    int found = -1;
    const std::vector<MarkerPoint>& onPhoto = photo->state.annotations().landmarks.sides[0];
    for (std::size_t i = 0; i < onPhoto.size(); ++i) {
        const double dx = onPhoto[i].position.x - x;
        const double dy = onPhoto[i].position.y - y;
        const double d2 = dx * dx + dy * dy;
        if (d2 <= best) {
            best = d2;
            found = static_cast<int>(i);
        }
    }
    return found;
}

void ReferenceWindow::moveLandmarkTo(int side, std::size_t index, double x, double y, double z,
                                     bool startsStep) {
    const PhotoRecord* photo = currentPhoto();
    if (!photo || index >= photo->state.annotations().landmarks.sides[side == 0 ? 0 : 1].size())
        return;
    MarkerPoint point = photoPoint(static_cast<float>(x), static_cast<float>(y));
    if (side != 0) {
        point.position = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
        // A mesh landmark is moved to the nearest place on the scalp, which also fills in the rest
        // of the point. With no mesh set, the given position is kept as it is.
        if (side == 1 && meshView->mesh())
            nearestScalpLocation(*meshView->mesh(), point.position, &point);
    }
    moveMarker(side, index, point, startsStep);
}

void ReferenceWindow::moveMarker(int side, std::size_t index, const MarkerPoint& point,
                                 bool startsStep) {
    PhotoRecord* photo = editablePhoto();
    // An undo by shortcut during a drag can take the dragged landmark away.
    if (!photo || index >= photo->state.annotations().landmarks.sides[side == 0 ? 0 : 1].size())
        return;
    photo->state.moveLandmark(side, index, point, startsStep);
    // Solving comes before the repaint and the status, since refreshStatus reads the residuals and
    // outliers of this solve.
    solveCamera(false);
    repaintViews();
    refreshStatus();
}

void ReferenceWindow::refreshStatus() {
    pairList->clear();
    const PhotoRecord* photo = currentPhoto();
    if (photo) {
        const PhotoAnnotations& notes = photo->state.annotations();
        const MarkerPairs& landmarks = notes.landmarks;
        const CameraSolve& solve = photo->solve;
        // The longer side sets the row count, so a landmark without a partner is listed too: 3 on
        // the photo and 2 on the mesh give 3 rows, the last with a dash for the mesh.
        const std::size_t rows = std::max(landmarks.sides[0].size(), landmarks.sides[1].size());
        for (std::size_t i = 0; i < rows; ++i) {
            auto* row = new QTreeWidgetItem;
            row->setText(0, QString::number(i + 1));
            if (i < landmarks.sides[0].size()) {
                const Vec3f& p = landmarks.sides[0][i].position;
                row->setText(1, QString("%1, %2").arg(p.x, 0, 'f', 0).arg(p.y, 0, 'f', 0));
            } else {
                row->setText(1, "-");
            }
            if (i < landmarks.sides[1].size()) {
                const Vec3f& p = landmarks.sides[1][i].position;
                row->setText(2, QString("%1, %2, %3")
                                    .arg(p.x, 0, 'f', 1)
                                    .arg(p.y, 0, 'f', 1)
                                    .arg(p.z, 0, 'f', 1));
            } else {
                row->setText(2, "-");
            }
            if (solve.solved && i < solve.residuals.size())
                row->setText(3, QString("%1 px").arg(solve.residuals[i], 0, 'f', 1));
            if (solve.solved && i < solve.outliers.size() && solve.outliers[i])
                for (int column = 0; column < 4; ++column)
                    row->setForeground(column, QColor(255, 70, 70));
            pairList->addTopLevelItem(row);
        }
        const QString summary =
            QString::fromStdString(landmarks.summary(tr("No landmarks").toStdString()));
        if (solve.solved) {
            const auto flagged =
                static_cast<int>(std::count(solve.outliers.begin(), solve.outliers.end(), true));
            // Guards the division below against a width of 0. The focal length is shown as if the
            // photo were 36 mm wide: 2000 px on an 1800 px wide photo gives 2000 * 36 / 1800 = 40
            // mm.
            const double width = photo->width < 2 ? 1.0 : photo->width;
            landmarkLabel->setText(
                tr("%1; camera lined up: %2 px error, %3 mm%4.%5")
                    .arg(summary, QString::number(solve.rmsError, 'f', 2),
                         QString::number(photo->camera.focalPx * 36.0 / width, 'f', 0),
                         solve.focalSolved ? tr(" (solved)") : tr(" (kept)"),
                         flagged > 0 ? tr(" %1 in red to fix first.")
                                           .arg(countText(flagged, tr("pair"), tr("pairs")))
                                     : QString()));
        } else {
            landmarkLabel->setText(summary + ". " + QString::fromStdString(solve.status));
        }
        flowLabel->setText(tr("%1, %2.").arg(
            countText(notes.flowArrows.size(), tr("flow arrow"), tr("flow arrows")),
            countText(notes.maskStrokes.size(), tr("mask touch-up"), tr("mask touch-ups"))));
        undoButton->setEnabled(photo->state.canUndo());
        undoButton->setToolTip(
            photo->state.canUndo()
                ? tr("Undo %1 (Ctrl+Z)").arg(QString::fromStdString(photo->state.undoLabel()))
                : tr("Undo (Ctrl+Z)"));
        redoButton->setEnabled(photo->state.canRedo());
    } else {
        landmarkLabel->setText(tr("No photo yet: Import Photo... above."));
        flowLabel->clear();
        undoButton->setEnabled(false);
        undoButton->setToolTip(tr("Undo (Ctrl+Z)"));
        redoButton->setEnabled(false);
    }
    // An empty reason means ready. The one text drives the button, its tooltip and the photo
    // summary, so the three cannot disagree.
    const QString reason = readinessText();
    generateButton->setEnabled(reason.isEmpty());
    generateButton->setToolTip(
        reason.isEmpty() ? tr("Grow guides from the lined-up photos into the fromReference group")
                         : reason);
    modeHelpLabel->setText(tr(referenceModeHelp[static_cast<std::size_t>(mode)]) +
                           tr("  Wheel zooms, middle drag pans, Ctrl+Z / Ctrl+Y undo and redo."));
    QString photos = countText(photoList.photos.size(), tr("photo"), tr("photos"));
    if (!reason.isEmpty())
        photos += QString::fromUtf8("  \u2014  ") + reason;
    photoSummaryLabel->setText(photos);
}

} // namespace velloran::app
