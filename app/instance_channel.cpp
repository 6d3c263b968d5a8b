#include "app/instance_channel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>
#include <filesystem>
#include <system_error>

#include "resources/fixed_texts.h"

namespace kelvaro {
namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// One line per title shown; the titles differ only in their leading spaces,
// so a line is compared whole.
QByteArray AnswerText(RunningTitles titles) {
    QByteArray answer;
    if (titles.appTitle) answer += Text(AppTitle).toUtf8() + '\n';
    if (titles.appCaption) answer += Text(AppCaption).toUtf8() + '\n';
    return answer;
}

RunningTitles ParseAnswer(const QByteArray& answer) {
    RunningTitles titles;
    for (const QByteArray& line : answer.split('\n')) {
        const QString title = QString::fromUtf8(line);
        if (title == Text(AppTitle)) titles.appTitle = true;
        if (title == Text(AppCaption)) titles.appCaption = true;
    }
    return titles;
}

RunningTitles AskOne(const QString& socketPath, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath, QIODevice::ReadOnly);
    if (!socket.waitForConnected(timeoutMs)) return {};
    // The running copy writes its answer and hangs up.
    while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(timeoutMs)) {
    }
    return ParseAnswer(socket.readAll());
}

// A socket left by a copy that did not end in order (its process is gone).
bool IsLeftOver(const std::filesystem::path& socket) {
    bool numeric = false;
    const qint64 pid = QString::fromStdString(socket.filename().string()).toLongLong(&numeric);
    return numeric && !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

}  // namespace

InstanceVerdict DecideOnRunningCopies(RunningTitles titles) {
    if (!titles.appTitle) return InstanceVerdict::Start;
    return titles.appCaption ? InstanceVerdict::EndQuietly : InstanceVerdict::EndWithMessage;
}

InstanceChannel::InstanceChannel(QString folder)
    : folder_(std::move(folder)),
      ownName_(folder_ + QStringLiteral("/%1").arg(QCoreApplication::applicationPid())) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &InstanceChannel::Answer);
}

bool InstanceChannel::Listen() {
    if (!QDir().mkpath(folder_)) return false;
    QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The process id is ours alone among living processes; a socket under it
    // is a leftover of an ended one.
    QLocalServer::removeServer(ownName_);
    return server_.listen(ownName_);
}

RunningTitles InstanceChannel::AskOthers(int timeoutMs) const {
    RunningTitles all;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.toStdString(), error)) {
        const QString path = QString::fromStdString(entry.path().string());
        if (path == ownName_ || !entry.is_socket(error)) continue;
        if (IsLeftOver(entry.path())) {
            std::filesystem::remove(entry.path(), error);
            continue;
        }
        const RunningTitles titles = AskOne(path, timeoutMs);
        all.appTitle = all.appTitle || titles.appTitle;
        all.appCaption = all.appCaption || titles.appCaption;
    }
    return all;
}

RunningTitles InstanceChannel::VisibleTitlesOfThisCopy() {
    RunningTitles titles;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        if (window->windowTitle() == Text(AppTitle)) titles.appTitle = true;
        if (window->windowTitle() == Text(AppCaption)) titles.appCaption = true;
    }
    return titles;
}

QString InstanceChannel::DefaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/Kelvaro");
}

void InstanceChannel::Answer() {
    while (QLocalSocket* caller = server_.nextPendingConnection()) {
        connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
        caller->write(AnswerText(VisibleTitlesOfThisCopy()));
        caller->disconnectFromServer();
    }
}

}  // namespace kelvaro
