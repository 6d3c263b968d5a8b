#include "app/instance_channel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <system_error>

#include "resources/fixed_texts.h"

namespace kelvaro {
namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr char kTaken[] = "taken";
// A request longer than this is no copy of the program talking: the caller is
// hung up on.
constexpr qsizetype kMostRequestBytes = 1 << 20;

// One line per title shown; the titles differ only in their leading spaces,
// so a line is compared whole.
QByteArray AnswerText(RunningTitles titles) {
    QByteArray answer;
    if (titles.appTitle) answer += Text(AppTitle).toUtf8() + '\n';
    if (titles.appCaption) answer += Text(AppCaption).toUtf8() + '\n';
    if (titles.archivesTaken) answer += QByteArray(kTaken) + '\n';
    return answer;
}

RunningTitles ParseAnswer(const QByteArray& answer) {
    RunningTitles titles;
    for (const QByteArray& line : answer.split('\n')) {
        const QString title = QString::fromUtf8(line);
        if (title == Text(AppTitle)) titles.appTitle = true;
        if (title == Text(AppCaption)) titles.appCaption = true;
        if (line == kTaken) titles.archivesTaken = true;
    }
    return titles;
}

QByteArray RequestText(const QStringList& archives) {
    QByteArray request;
    // A path holding a line break cannot be handed over; the copy that was
    // given it lists it itself, or names it as not found.
    for (const QString& archive : archives) {
        if (!archive.contains(QLatin1Char('\n'))) request += archive.toUtf8() + '\n';
    }
    return request + '\n';
}

// The archives of a complete request (ended by an empty line), or nothing
// while it is incomplete.
std::optional<QStringList> ParseRequest(const QByteArray& request) {
    if (!request.endsWith('\n') || !(request.size() == 1 || request.endsWith("\n\n"))) {
        return std::nullopt;
    }
    QStringList archives;
    for (const QByteArray& line : request.chopped(1).split('\n')) {
        if (!line.isEmpty()) archives.append(QString::fromUtf8(line));
    }
    return archives;
}

RunningTitles AskOne(const QString& socketPath, int timeoutMs, const QStringList& archives) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs)) return {};
    socket.write(RequestText(archives));
    socket.waitForBytesWritten(timeoutMs);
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
    if (titles.archivesTaken) return InstanceVerdict::EndQuietly;
    if (!titles.appTitle) return InstanceVerdict::Start;
    return titles.appCaption ? InstanceVerdict::EndQuietly : InstanceVerdict::EndWithMessage;
}

InstanceChannel::InstanceChannel(QString folder)
    : folder_(std::move(folder)),
      ownName_(folder_ + QStringLiteral("/%1").arg(QCoreApplication::applicationPid())) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &InstanceChannel::Accept);
}

bool InstanceChannel::Listen() {
    if (!QDir().mkpath(folder_)) return false;
    QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The process id is ours alone among living processes; a socket under it
    // is a leftover of an ended one.
    QLocalServer::removeServer(ownName_);
    return server_.listen(ownName_);
}

RunningTitles InstanceChannel::AskOthers(int timeoutMs, const QStringList& archives) const {
    RunningTitles all;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.toStdString(), error)) {
        const QString path = QString::fromStdString(entry.path().string());
        if (path == ownName_ || !entry.is_socket(error)) continue;
        if (IsLeftOver(entry.path())) {
            std::filesystem::remove(entry.path(), error);
            continue;
        }
        const RunningTitles titles =
            AskOne(path, timeoutMs, all.archivesTaken ? QStringList() : archives);
        all.appTitle = all.appTitle || titles.appTitle;
        all.appCaption = all.appCaption || titles.appCaption;
        all.archivesTaken = all.archivesTaken || titles.archivesTaken;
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

void InstanceChannel::Accept() {
    while (QLocalSocket* caller = server_.nextPendingConnection()) {
        connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
        connect(caller, &QLocalSocket::readyRead, this, [this, caller] { Answer(*caller); });
    }
}

void InstanceChannel::Answer(QLocalSocket& caller) {
    const QByteArray request = caller.peek(kMostRequestBytes + 1);
    if (request.size() > kMostRequestBytes) {
        caller.abort();
        return;
    }
    const std::optional<QStringList> archives = ParseRequest(request);
    if (!archives) return;  // more is to come
    caller.readAll();
    RunningTitles titles = VisibleTitlesOfThisCopy();
    titles.archivesTaken = !archives->isEmpty() && receiver_ && receiver_(*archives);
    caller.write(AnswerText(titles));
    caller.disconnectFromServer();
}

}  // namespace kelvaro
