#pragma once

#include <QString>
#include <QWidget>

class QKeyEvent;
class QLabel;
class QTextBrowser;
class QUrl;

namespace velloran::app {

// The user guide in a window of its own, so that it reads without a browser: the guide's
// section links move within it, other links go to the desktop, and a link nothing on the
// system opens says so in the window.
class GuideWindow : public QWidget {
    Q_OBJECT

public:
    explicit GuideWindow(QWidget* parent = nullptr);

    // Shows the guide at `path` (read again only for another path). Returns the message when it
    // cannot be read, which the window shows too; else empty.
    QString showGuide(const QString& path);
    // The online guide's address, offered as a link above the guide; empty: none.
    void setOnlineAddress(const QString& address);
    // Follows a link of the guide or of the online line as a click on it does.
    void openLink(const QUrl& link);
    const QString& guidePath() const { return guidePath_; }

signals:
    // A link that did not open, or a guide that cannot be read: the text says which and why.
    void message(const QString& text);

protected:
    // Escape closes the window, as it closes a dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void say(const QString& text);

    QLabel* online_ = nullptr;
    QTextBrowser* text_ = nullptr;
    QLabel* status_ = nullptr;
    QString guidePath_;
};

} // namespace velloran::app
