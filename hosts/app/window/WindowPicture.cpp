#include "app/window/WindowPicture.h"

#include "app/overlay/OverlayHost.h"
#include "app/ui/themeColors.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "app/window/OffscreenRendering.h"
#include "app/window/StatusSink.h"
#include "app/window/WindowActions.h"
#include "app/window/WindowPresets.h"
#include "app/window/WindowViews.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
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

// A key press as a user's: the menu moves its active entry or opens its submenu.
void pressMenuKey(QMenu* menu, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString());
    QCoreApplication::sendEvent(menu, &press);
    QCoreApplication::processEvents();
}

} // namespace

void WindowPicture::capture(const std::function<void(const QImage&)>& done) {
    if (onOffscreenPlatform()) {
        // No screen draws the viewport: its picture is rendered for the capture.
        QTimer::singleShot(500, &owner_, [this, done] {
            const QSize size = overlayPictureSize(*views_.overlay);
            const QImage base = size.isEmpty() ? QImage()
                                               : offscreen_.render(size, 1, nullptr, nullptr,
                                                                   nullptr, nullptr, nullptr);
            done(composeWindowImage(base));
        });
        return;
    }
    // The framebuffer holds the groom only once a frame was drawn after the call, and the view
    // whole only once no later frame is to replace that one: on a CPU rasteriser lines stand in
    // until look-dev's first image, which a loaded machine drew after the picture was taken. The
    // connection goes at the first whole frame, so frames drawn before the context object is
    // deleted start no second timer.
    auto* once = new QObject(&owner_);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        views_.viewport, &Viewport::frameDrawn, once, [this, once, connection, done] {
            if (!views_.viewport->renderer().pictureWhole())
                return;
            QObject::disconnect(*connection);
            once->deleteLater();
            QTimer::singleShot(500, &owner_, [this, done] { done(composeWindowImage(QImage())); });
        });
}

QImage WindowPicture::composeWindowImage(const QImage& base) const {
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

bool WindowPicture::showMenu(const QString& name) {
    if (name.toLower() != u"presets") {
        host_.report(MainWindow::tr("No menu '%1' (presets)").arg(name), true);
        return false;
    }
    menuSnapshots_.clear();
    presets_.popupMenu();
    QCoreApplication::processEvents();
    // Placed from the corner the menu was asked to open at: a window manager that places the
    // window while the menu opens leaves the menus where the window was, not beside its overlay.
    QMenu* presetsMenu = actions_.presetsMenu;
    const QPoint corner = presets_.menuCorner();
    const QPoint presetsMenuAt = presetsMenu->mapToGlobal(QPoint(0, 0));
    const auto grabMenu = [&](QMenu* menu) {
        if (menu->isVisible())
            menuSnapshots_.emplace_back(menu->grab(),
                                        corner + menu->mapToGlobal(QPoint(0, 0)) - presetsMenuAt);
    };

    QAction* addOns = nullptr;
    for (QAction* action : actions_.presetsMenu->actions())
        if (QMenu::menuInAction(action) && action->text() == u"Add-ons")
            addOns = action;
    QMenu* addOnsMenu = addOns ? QMenu::menuInAction(addOns) : nullptr;
    if (addOnsMenu && !addOnsMenu->actions().isEmpty()) {
        actions_.presetsMenu->setActiveAction(addOns);
        pressMenuKey(actions_.presetsMenu, Qt::Key_Right);
        QAction* first = addOnsMenu->actions().first();
        if (QMenu* presetMenu = QMenu::menuInAction(first)) {
            addOnsMenu->setActiveAction(first);
            pressMenuKey(addOnsMenu, Qt::Key_Right);
            pressMenuKey(presetMenu, Qt::Key_Down);
            grabMenu(actions_.presetsMenu);
            grabMenu(addOnsMenu);
            grabMenu(presetMenu);
        }
    }
    if (menuSnapshots_.empty())
        grabMenu(actions_.presetsMenu);
    return !menuSnapshots_.empty();
}

} // namespace velloran::app
