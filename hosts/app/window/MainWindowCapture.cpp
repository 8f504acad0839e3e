#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/MapsPanel.h"
#include "app/ui/themeColors.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "app/window/ScriptedInput.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTimer>

#include <memory>

namespace velloran::app {
namespace {

bool onOffscreenPlatform() { return QGuiApplication::platformName() == u"offscreen"; }

// The overlay's size in device pixels, each side rounded half away from zero.
QSize overlayPictureSize(const QWidget& overlay) {
    const qreal ratio = overlay.devicePixelRatioF();
    return {qRound(overlay.width() * ratio), qRound(overlay.height() * ratio)};
}

} // namespace

void MainWindow::captureWindow(const std::function<void(const QImage&)>& done) {
    if (onOffscreenPlatform()) {
        // No screen draws the viewport: its picture is rendered for the capture.
        QTimer::singleShot(500, this, [this, done] {
            const QSize size = overlayPictureSize(*views_.overlay);
            const QImage base = size.isEmpty() ? QImage()
                                               : renderOffscreen(size, 1, nullptr, nullptr, nullptr,
                                                                 nullptr, nullptr);
            done(composeWindowImage(base));
        });
        return;
    }
    // The framebuffer holds the groom only once a frame was drawn after the call, and the view
    // whole only once no later frame is to replace that one: on a CPU rasteriser lines stand in
    // until look-dev's first image, which a loaded machine drew after the picture was taken. The
    // connection goes at the first whole frame, so frames drawn before the context object is
    // deleted start no second timer.
    auto* once = new QObject(this);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        connect(views_.viewport, &Viewport::frameDrawn, once, [this, once, connection, done] {
            if (!views_.viewport->renderer().pictureWhole())
                return;
            disconnect(*connection);
            once->deleteLater();
            QTimer::singleShot(500, this, [this, done] { done(composeWindowImage(QImage())); });
        });
}

QImage MainWindow::composeWindowImage(const QImage& base) {
    const QSize size = overlayPictureSize(*views_.overlay);
    if (size.isEmpty())
        return {};
    // The offscreen platform shows no framebuffer (its picture is rendered for the capture),
    // and a grab there only fails, leaking the context Qt made for it.
    QImage image = base;
    if (image.isNull() && !onOffscreenPlatform())
        image = views_.viewport->grabLastFrame();
    if (image.isNull()) {
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(theme::background());
    }
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(views_.overlay->devicePixelRatioF());

    QPainter painter(&image);
    for (QObject* child : views_.overlay->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Visible once the overlay is: a window not on screen still gives its interface.
        if (!widget || widget == views_.overlay->viewport() || !widget->isVisibleTo(views_.overlay))
            continue;
        widget->render(&painter, widget->pos(), QRegion(), QWidget::DrawChildren);
    }
    for (const auto& [pixmap, position] : menuSnapshots_)
        painter.drawPixmap(position, pixmap);
    return image;
}

QString MainWindow::cameraDescription() const { return cameraLine(views_.viewport->camera()); }

bool MainWindow::paintParam(const QString& node, const QString& param, const QString& kind) {
    if (!document()) {
        report(tr("No groom open: nothing to paint"), true);
        return false;
    }
    std::string map;
    bool created = false;
    const std::string failure = document()->paintParam(node.toStdString(), param.toStdString(),
                                                       &map, kind.toStdString(), &created);
    if (!failure.empty()) {
        report(tr("Cannot paint %1.%2: %3").arg(node, param, QString::fromStdString(failure)),
               true);
        return false;
    }
    if (created)
        graphChanged();
    views_.mapsPanel->refresh();
    views_.mapsPanel->selectMap(map);
    views_.mapsPanel->setPaintValue(1.0);
    // The maps panel has said why when painting does not start.
    if (!views_.mapsPanel->paintSelected())
        return false;
    report(tr("%1 %2, which %3.%4 reads: Ctrl paints it toward 0%5, strokes back toward the value")
               .arg(created ? tr("Made") : tr("Painting"), QString::fromStdString(map), node, param,
                    param == u"density" ? tr(" (no hair there)") : QString()),
           false);
    return true;
}

} // namespace velloran::app
