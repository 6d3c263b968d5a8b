#pragma once

// How copies of the program find each other. Each running copy listens on a
// local socket of its own in a per-user folder. A caller sends the archives it
// was started with, one path a line, and an empty line; the copy answers with
// the titles AppTitle and AppCaption that its visible top-level windows bear,
// and "taken" when it took the archives (its main window is showing). A
// starting copy asks all the others and decides from their answers, so a
// copy that is only showing its "already running" message counts as well.

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace kelvaro {

struct RunningTitles {
    bool appTitle = false;       // some copy shows a window titled AppTitle
    bool appCaption = false;     // some copy shows a window titled AppCaption
    bool archivesTaken = false;  // a copy took the archives handed to it
};

enum class InstanceVerdict { Start, EndQuietly, EndWithMessage };

// A copy showing AppTitle is running: the new one ends, with the message only
// when no AppCaption window (that message, or another box so captioned) is up
// and no copy took its archives.
InstanceVerdict DecideOnRunningCopies(RunningTitles titles);

class InstanceChannel : public QObject {
    Q_OBJECT
  public:
    // `folder` holds the sockets of all copies of one user.
    explicit InstanceChannel(QString folder = DefaultFolder());

    // Starts answering on this copy's own socket; false when it cannot (the
    // copy then still runs, it is just not seen by later ones).
    bool Listen();
    // Asks every other copy, handing `archives` (absolute paths) over until
    // one takes them; a copy that does not answer within `timeoutMs` (busy,
    // for example, building its main window) shows nothing.
    RunningTitles AskOthers(int timeoutMs, const QStringList& archives = {}) const;
    // What takes archives that a later copy hands over: true when it takes
    // them, which it must decide at once (it may add them later). Unset, none
    // are taken.
    using ArchiveReceiver = std::function<bool(const QStringList&)>;
    void SetArchiveReceiver(ArchiveReceiver receiver) { receiver_ = std::move(receiver); }

    // The titles of this copy's visible top-level windows, as it answers them.
    static RunningTitles VisibleTitlesOfThisCopy();
    // The per-user runtime folder ($XDG_RUNTIME_DIR) followed by "/Kelvaro".
    static QString DefaultFolder();

  private:
    void Accept();
    void Answer(QLocalSocket& caller);

    QString folder_;
    QString ownName_;
    QLocalServer server_;
    ArchiveReceiver receiver_;
};

}  // namespace kelvaro
