#include "platform/InstanceChannel.h"

#include "platform/Foreground.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

namespace tombolix {

InstanceChannel::InstanceChannel(const QString& eventFolder) : name_(nameFor(eventFolder)) {}

QString InstanceChannel::nameFor(const QString& eventFolder) {
    // The folder as the file system names it, so two ways of writing one
    // folder give one name.
    QString folder = QFileInfo(eventFolder).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(QDir(eventFolder).absolutePath());
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("tombolix-") + QString::fromLatin1(hash.toHex().left(20));
}

bool InstanceChannel::listen(std::function<void()> comeForward) {
    // The lock is ours, so a name left behind is a crashed copy's.
    QLocalServer::removeServer(name_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(&server_, &QLocalServer::newConnection, &server_,
                     [this, comeForward = std::move(comeForward)] {
                         while (QLocalSocket* socket = server_.nextPendingConnection()) {
                             socket->disconnectFromServer();
                             socket->deleteLater();
                             comeForward();
                         }
                     });
    return server_.listen(name_);
}

bool InstanceChannel::askToComeForward(const QString& eventFolder, qint64 holderPid) {
    allowToComeForward(holderPid);
    QLocalSocket socket;
    socket.connectToServer(nameFor(eventFolder));
    if (!socket.waitForConnected(2000))
        return false;
    socket.disconnectFromServer();
    return true;
}

} // namespace tombolix
