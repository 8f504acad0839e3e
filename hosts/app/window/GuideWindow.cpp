/*
 * Shows the guide's text between a line for the online address and a status line for failures,
 * both hidden until needed. Clicks in the text and on the online line all reach openLink, which
 * either scrolls within the guide or hands the target to the desktop. Links are judged and
 * resolved against the path of the guide last loaded, so showGuide has to succeed before relative
 * links lead anywhere useful.
 */
#include "app/window/GuideWindow.h"

#include "app/ui/WindowFit.h"
#include "app/ui/themeColors.h"
#include "app/window/helpAddresses.h"
#include "app/window/loadUserGuide.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

namespace velloran::app {

GuideWindow::GuideWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("guideWindow"));
    setWindowTitle(tr("Velloran User Guide"));
    auto* layout = new QVBoxLayout(this);
    online_ = new QLabel(this);
    online_->setObjectName(QStringLiteral("guideOnline"));
    online_->setTextFormat(Qt::RichText);
    online_->hide();
    connect(online_, &QLabel::linkActivated, this,
            [this](const QString& link) { openLink(QUrl(link, QUrl::TolerantMode)); });
    text_ = new QTextBrowser(this);
    text_->setObjectName(QStringLiteral("guideText"));
    // Links come to openLink: a section link stays in this document, which has no source.
    text_->setOpenLinks(false);
    connect(text_, &QTextBrowser::anchorClicked, this, &GuideWindow::openLink);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("guideStatus"));
    status_->setWordWrap(true);
    status_->hide();
    layout->addWidget(online_);
    layout->addWidget(text_, 1);
    layout->addWidget(status_);
    fitToScreen(this, QSize(900, 1000));
}

QString GuideWindow::showGuide(const QString& path) {
    // Asking again for the guide on show changes nothing, so the reader keeps their place in it.
    if (path == guidePath_)
        return {};
    if (const QString error = loadUserGuide(*text_->document(), path); !error.isEmpty()) {
        say(error);
        return error;
    }
    // The edits that named the headings left the text's cursor inside the guide.
    text_->moveCursor(QTextCursor::Start);
    // Set only once the load succeeded: a path that failed is read again at the next call.
    guidePath_ = path;
    status_->hide();
    return {};
}

void GuideWindow::setOnlineAddress(const QString& address) {
    online_->setText(tr("The guide online: <a href=\"%1\" style=\"color:%2\">%3</a>")
                         .arg(address.toHtmlEscaped(), theme::linkColor().name(QColor::HexRgb),
                              withoutScheme(address).toHtmlEscaped()));
    online_->setVisible(!address.isEmpty());
}

void GuideWindow::openLink(const QUrl& link) {
    const QFileInfo guide(guidePath_);
    // With guide.html on show, "#keys" and "guide.html#keys" scroll here, as does a file link to
    // the same file with a fragment. "other.html#keys", or "guide.html" without a fragment, goes
    // to the desktop.
    const bool inGuide =
        link.hasFragment() &&
        ((link.isRelative() && (link.path().isEmpty() || link.path() == guide.fileName())) ||
         (link.isLocalFile() && QFileInfo(link.toLocalFile()) == guide));
    if (inGuide) {
        text_->scrollToAnchor(link.fragment());
        status_->hide();
        return;
    }
    // A relative link counts from the guide's folder, not the working directory: in
    // /docs/guide.html, "img/a.png" becomes /docs/img/a.png.
    const QUrl target = link.isRelative()
                            ? QUrl::fromLocalFile(guide.absoluteDir().absoluteFilePath(link.path()))
                            : link;
    if (QDesktopServices::openUrl(target)) {
        status_->hide();
        return;
    }
    say(tr("Nothing on this system opens %1").arg(target.toDisplayString()));
}

void GuideWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Shows a failure in the window and emits it as well; the line stays until a guide loads or a link
// works.
void GuideWindow::say(const QString& text) {
    status_->setText(text);
    status_->setStyleSheet(
        QStringLiteral("color: %1").arg(theme::errorColor().name(QColor::HexRgb)));
    status_->show();
    emit message(text);
}

} // namespace velloran::app
