/*
 * Gives a worker's dialog its pause button, its questions and its guarded keys. Pause and hold are
 * separate requests on control_, so a No to a question leaves a paused worker paused. Escape and
 * the close box reach the derived class's handlers, which decide whether the dialog ends.
 */
#include "analysis/worker_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

#include "analysis/interface_call.h"
#include "controls/prompts.h"
#include "resources/fixed_texts.h"

namespace kelvaro {

CWorkerDialog::CWorkerDialog(int dialogId, int pauseButtonId, QWidget* parent)
    : CSkinnedDialog(dialogId, parent), pauseButtonId_(pauseButtonId) {
    // A focused auto-default button would take Enter as a click before keyPressEvent below could
    // swallow it.
    for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
    connect(Control<QPushButton>(pauseButtonId), &QPushButton::clicked, this,
            &CWorkerDialog::OnPauseResume);
}

void CWorkerDialog::OnPauseResume() {
    // A worker that has ended already only sees the text change.
    paused_ = !paused_;
    if (paused_) {
        control_.Pause();
    } else {
        control_.Resume();
    }
    Control<QPushButton>(pauseButtonId_)->setText(paused_ ? "Resume" : "Pause");
}

bool CWorkerDialog::AskWithWorkerHeld(const QString& text) {
    control_.Hold();
    // Lets a derived dialog put off its own ending if the worker's completion is handled while the
    // question is up.
    asking_ = true;
    const Answer answer = CurrentPrompts().ask(text, ToQString(AppTitle),
                                               MessageIcon::Question, MessageButtons::YesNo);
    asking_ = false;
    if (answer == Answer::Yes) return true;
    control_.Release();
    return false;
}

void CWorkerDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            event->accept();
            OnEscape();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Would end a plain dialog under its running worker.
            event->accept();
            return;
        default:
            CSkinnedDialog::keyPressEvent(event);
    }
}

void CWorkerDialog::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the dialog open, so closing is left to the handler.
    event->ignore();
    OnCloseRequest();
}

}  // namespace kelvaro
