/*
 * Computes what is drawn over the photo and keeps it between paints: the mesh lines, and the mask
 * and flow preview with its tint image. Each result is stored with a key of the inputs it depends
 * on and is computed again only when that key differs.
 */
#include "app/tools/ReferenceWindow.h"

#include "app/tools/MarkerView.h"
#include "app/tools/maskTintImage.h"
#include "reference/GuidesFromReferenceOptions.h"
#include "reference/ReferenceView.h"
#include "reference/loadRefImage.h"

#include <QDoubleSpinBox>
#include <QLabel>

#include <exception>

namespace velloran::app {

// The cache is emptied before the conditions are checked, so a photo that is not lined up, an
// unreadable one or mode 2 (Off) gives an empty list and not the lines of the previous photo. Mode
// 0 is Outline.
const std::vector<OverlaySegment>& ReferenceWindow::meshOverlay() {
    const std::tuple<int, int, uint64_t> key{currentIndex, overlayMode(), cameraGeneration};
    if (meshOverlayKey == key)
        return meshOverlayCache;
    meshOverlayKey = key;
    meshOverlayCache.clear();
    const PhotoRecord* photo = currentPhoto();
    if (photo && photo->linedUp && photo->readError.isEmpty() && overlayMode() != 2 &&
        meshView->mesh())
        meshOverlayCache = meshOverlayLines(*meshView->mesh(), photo->camera, overlayMode() == 0);
    return meshOverlayCache;
}

const ReferenceViewPreview* ReferenceWindow::analysis() {
    const PhotoRecord* photo = currentPhoto();
    // With both boxes off nothing is computed, and the stored preview and key stay as they are, so
    // switching a box back on can use them again.
    if (!photo || !photo->linedUp || !photo->readError.isEmpty() || !meshView->mesh() ||
        !(maskTintShown() || flowFieldShown()))
        return nullptr;
    // The spin box has two decimals, so neighbouring values lie ten apart here (1.25 gives 1250,
    // 1.26 gives 1260) and the cut to a whole number cannot merge them.
    const auto maxLength = static_cast<uint64_t>(maxLengthSpin->value() * 1000.0);
    const std::tuple<int, int64_t, uint64_t, uint64_t> key{currentIndex, photo->state.revision(),
                                                           cameraGeneration, maxLength};
    if (analysisKey == key)
        return analysisPreview ? &*analysisPreview : nullptr;
    // The key stays on a failure, so a photo that cannot be analysed is not retried per paint.
    analysisKey = key;
    // Both results are dropped before the work starts, and again in the handler, so a failure
    // never leaves a preview without its tint image.
    analysisPreview.reset();
    analysisImage = QImage();
    try {
        ReferenceView view;
        view.camera = photo->camera;
        view.image = loadRefImage(photo->imagePath.toStdString(), 3);
        if (!photo->maskPath.isEmpty())
            view.mask = loadRefImage(photo->maskPath.toStdString(), 1);
        view.maskStrokes = photo->state.annotations().maskStrokes;
        view.flowArrows = photo->state.annotations().flowArrows;
        GuidesFromReferenceOptions options;
        options.maxLength = static_cast<float>(maxLengthSpin->value());
        analysisPreview = previewReferenceView(*meshView->mesh(), view, options, 0.0f);
        analysisImage = maskTintImage(analysisPreview->matte);
    } catch (const std::exception& error) {
        analysisPreview.reset();
        analysisImage = QImage();
        messageLabel->setText(tr("Mask preview: %1").arg(QString::fromUtf8(error.what())));
    }
    return analysisPreview ? &*analysisPreview : nullptr;
}

} // namespace velloran::app
