#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace velloran::app {

// A one-page HTTP server on 127.0.0.1 for the update check's tests.
class FeedServer {
public:
    enum class Reply {
        whole,   // the status line and the body, then the connection closes
        silent,  // nothing, ever
        endless, // the status line, a body of 1 GiB announced, and data as fast as it is read
    };

    FeedServer(QByteArray status, QByteArray body, Reply reply = Reply::whole);

    // The feed's URL on this server.
    QString url() const;
    // Everything the clients sent, in arrival order.
    QByteArray received() const { return received_; }
    // Whether a whole request head has arrived.
    bool requested() const { return received_.contains("\r\n\r\n"); }

private:
    void answer(QTcpSocket* socket);

    QTcpServer server_;
    QByteArray status_;
    QByteArray body_;
    Reply reply_;
    QByteArray received_;
};

// A loopback URL whose port nothing listens on, so that connecting is refused.
QString refusedFeedUrl();

} // namespace velloran::app
