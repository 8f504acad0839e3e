/*
 * Gives every connection on a loopback port the same prepared HTTP reply. Incoming bytes go to a
 * log shared by all connections and to a head kept per connection; the blank line that ends the
 * head triggers answer(). It all runs from Qt signals, so a request is served only while the event
 * loop runs.
 */
#include "feedServer.h"

#include <QTcpSocket>

#include <memory>

namespace velloran::app {

FeedServer::FeedServer(QByteArray status, QByteArray body, Reply reply)
    : status_(std::move(status)), body_(std::move(body)), reply_(reply) {
    // Port 0 lets the system pick a free port, which url() reads back.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        QTcpSocket* socket = server_.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto head = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
            // Taken before the new data is added, so only the read that completes the head sends
            // the reply, even when the blank line is split over two reads.
            const bool answered = head->contains("\r\n\r\n");
            const QByteArray data = socket->readAll();
            received_ += data;
            *head += data;
            if (!answered && head->contains("\r\n\r\n"))
                answer(socket);
        });
    });
}

void FeedServer::answer(QTcpSocket* socket) {
    if (reply_ == Reply::silent)
        return;
    const qint64 length = reply_ == Reply::endless ? qint64(1) << 30 : body_.size();
    socket->write("HTTP/1.1 " + status_ + "\r\nContent-Type: application/json\r\n" +
                  "Content-Length: " + QByteArray::number(length) +
                  "\r\nConnection: close\r\n\r\n" + body_);
    if (reply_ == Reply::whole) {
        // Closes only after the data still waiting has been written.
        socket->disconnectFromHost();
        return;
    }
    // Kept a little ahead of the reader, until it hangs up.
    const QByteArray blanks(1 << 16, ' ');
    // Adds 64 KiB whenever less than 256 KiB waits unsent, so a slow reader does not make the
    // buffer grow without end.
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket, blanks] {
        if (socket->bytesToWrite() < 4 * blanks.size())
            socket->write(blanks);
    });
    socket->write(blanks);
}

QString FeedServer::url() const {
    return QStringLiteral("http://127.0.0.1:%1/app/latest.json").arg(server_.serverPort());
}

QString refusedFeedUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/app/latest.json").arg(port);
}

} // namespace velloran::app
