#pragma once

// How copies of the program find each other. Each running copy listens on a
// local socket of its own in a per-user folder and answers every caller with
// the titles AppTitle and AppCaption that its visible top-level windows bear.
// A starting copy asks all the others and decides from their answers, so a
// copy that is only showing its "already running" message counts as well.

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace kelvaro {

struct RunningTitles {
    bool appTitle = false;    // some copy shows a window titled AppTitle
    bool appCaption = false;  // some copy shows a window titled AppCaption
};

enum class InstanceVerdict { Start, EndQuietly, EndWithMessage };

// A copy showing AppTitle is running: the new one ends, with the message only
// when no AppCaption window (that message, or another box so captioned) is up.
InstanceVerdict DecideOnRunningCopies(RunningTitles titles);

class InstanceChannel : public QObject {
    Q_OBJECT
  public:
    // `folder` holds the sockets of all copies of one user.
    explicit InstanceChannel(QString folder = DefaultFolder());

    // Starts answering on this copy's own socket; false when it cannot (the
    // copy then still runs, it is just not seen by later ones).
    bool Listen();
    // Asks every other copy; a copy that does not answer within `timeoutMs`
    // (busy, for example, building its main window) shows nothing.
    RunningTitles AskOthers(int timeoutMs) const;

    // The titles of this copy's visible top-level windows, as it answers them.
    static RunningTitles VisibleTitlesOfThisCopy();
    // The per-user runtime folder ($XDG_RUNTIME_DIR) followed by "/Kelvaro".
    static QString DefaultFolder();

  private:
    void Answer();

    QString folder_;
    QString ownName_;
    QLocalServer server_;
};

}  // namespace kelvaro
