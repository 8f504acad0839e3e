#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace velloran::app::windowtest {

// Stands in for the desktop's browser and file manager for the addresses of one scheme while
// it lives: QDesktopServices hands them to it instead.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(const QString& scheme);
    ~UrlCatcher() override;
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }

private:
    QString scheme_;
};

} // namespace velloran::app::windowtest
