/*
 * Grows guides from the lined-up photos and puts them into the open groom. generate first asks
 * readinessText whether it may run, then builds one view per usable photo, has the guides computed
 * from the views and the scalp, and adds them in a single document edit. Failures end in the
 * message label and a false return; success also emits guidesChanged.
 */
#include "app/tools/ReferenceWindow.h"

#include "app/document/GroomDocument.h"
#include "app/tools/ToolWindowHost.h"
#include "guides/GuideHierarchy.h"
#include "reference/GuidesFromReferenceOptions.h"
#include "reference/ReferenceGuideResult.h"
#include "reference/ReferenceSymmetry.h"
#include "reference/ReferenceView.h"
#include "reference/guidesFromReference.h"
#include "reference/loadRefImage.h"
#include "session/GroomScene.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>
#include <exception>

namespace velloran::app {

namespace {

// The group is found again by this name on the next run. The success message and the Generate
// button's tooltip spell the name out themselves, so a change here has to be made there too.
constexpr const char* referenceGuideGroup = "fromReference";

} // namespace

// An empty text means ready. The order matters: the scene is reached through the document and the
// scalp through the scene. generate dereferences all three without further checks because this
// returned empty.
QString ReferenceWindow::readinessText() const {
    if (!host.document())
        return tr("No groom open");
    const GroomScene* scene = host.document()->scene.get();
    if (!scene || !scene->file().scalp)
        return tr("The groom has no scalp");
    // One photo that is lined up and readable is enough; the others are left out of the views.
    if (std::any_of(photoList.photos.begin(), photoList.photos.end(), [](const PhotoRecord& photo) {
            return photo.linedUp && photo.readError.isEmpty();
        }))
        return {};
    if (photoList.photos.empty())
        return tr("Import a photo");
    return tr("Line a photo up first: 4 landmark pairs");
}

bool ReferenceWindow::generate() {
    const QString reason = readinessText();
    if (!reason.isEmpty()) {
        messageLabel->setText(reason);
        return false;
    }
    GroomDocument& document = *host.document();
    ReferenceGuideResult result;
    try {
        std::vector<ReferenceView> views;
        for (const PhotoRecord& photo : photoList.photos) {
            // A photo whose annotations could not be read is not lined up for the guides.
            if (!photo.linedUp || !photo.readError.isEmpty())
                continue;
            ReferenceView view;
            view.camera = photo.camera;
            view.image = loadRefImage(photo.imagePath.toStdString(), 3);
            if (!photo.maskPath.isEmpty())
                view.mask = loadRefImage(photo.maskPath.toStdString(), 1);
            view.maskStrokes = photo.state.annotations().maskStrokes;
            view.flowArrows = photo.state.annotations().flowArrows;
            views.push_back(std::move(view));
        }
        GuidesFromReferenceOptions options;
        options.guideCount = guideCountSpin->value();
        options.maxLength = static_cast<float>(maxLengthSpin->value());
        options.symmetry =
            parseReferenceSymmetry(symmetryCombo->currentData().toString().toStdString());
        // The hook, when set, gets the complete views just before the guides are computed from
        // them.
        if (generateViewsHook)
            generateViewsHook(views);
        result = guidesFromReference(*document.scene->file().scalp, views, options);
    } catch (const std::exception& error) {
        messageLabel->setText(
            tr("Cannot grow the guides: %1").arg(QString::fromUtf8(error.what())));
        return false;
    }
    // The document is first touched here, after the loading and growing have succeeded, so an
    // exception above leaves the earlier guides in place. An empty text back means the edit was
    // accepted.
    const std::string refused =
        document.editGuides("guides from reference", [&result](GuideHierarchy& guides) {
            // Id 0 means there is no such group. Removing the old one first makes a second run
            // replace its guides instead of adding to them.
            if (const uint32_t old = guides.groupId(referenceGuideGroup); old != 0)
                guides.removeGroup(old);
            const uint32_t group = guides.addGroup(referenceGuideGroup, 0);
            // A guide with fewer than two points has no segment and is left out.
            for (const ReferenceGuide& guide : result.guides)
                if (guide.points.size() >= 2)
                    guides.addGuide(group, guide.points, TubeSpec{});
        });
    if (!refused.empty()) {
        messageLabel->setText(tr("Cannot add the guides: %1").arg(QString::fromStdString(refused)));
        return false;
    }
    messageLabel->setText(
        tr("%1 guides in fromReference (symmetry: %2; %3 roots had no hair over them, %4 were "
           "not seen).")
            .arg(result.guides.size())
            .arg(QString::fromUtf8(referenceSymmetryName(result.symmetry)))
            .arg(result.noHair)
            .arg(result.notSeen));
    emit guidesChanged();
    refreshStatus();
    return true;
}

} // namespace velloran::app
