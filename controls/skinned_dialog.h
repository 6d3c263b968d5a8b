#pragma once

// The base of every dialog of the program. It builds the dialog's controls
// from its template, paints the skin bitmap 1:1 at the top-left of the client
// area (the default background where there is none, or where it ends), lets
// statics, check boxes, radio buttons and group boxes show the skin through,
// and runs the common initialisation each time the dialog is opened: the
// icons, the caption AppTitle (the About dialog keeps its template's) and, for
// dialogs that load it then, the bitmap. F1 is swallowed where the skin table
// says so.
//
// "Initialisation" is the first showing after construction or after the
// previous run ended with done(): a dialog object run several times is
// initialised each time, a dialog hidden and shown within one run is not.

#include <QDialog>
#include <QPixmap>

#include "controls/dialog_builder.h"
#include "resources/skin_table.h"

namespace kelvaro {

class CSkinnedDialog : public QDialog {
    Q_OBJECT
  public:
    // The dialog of the given id, with its template and skin. Throws
    // std::invalid_argument for an id without a template.
    explicit CSkinnedDialog(int dialogId, QWidget* parent = nullptr);
    // A dialog built from a template of its own (tools, samples); `skin` may be
    // nullptr for no skin at all.
    CSkinnedDialog(const DialogTemplate& dialogTemplate, const DialogSkin* skin,
                   QWidget* parent = nullptr);

    int DialogId() const { return dialogId_; }
    const DialogTemplate& Template() const { return *template_; }
    // The control with the given id, or nullptr.
    template <class Widget = QWidget>
    Widget* Control(int id) const {
        return FindControl<Widget>(*this, id);
    }
    // Null when the bitmap file was missing or unreadable.
    const QPixmap& BackgroundBitmap() const { return background_; }

    void setVisible(bool visible) override;
    void done(int result) override;

  protected:
    // The dialog's own set-up, run after the common initialisation.
    virtual void OnInitDialog() {}

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void CommonInitialisation();
    void LoadBackgroundBitmap();

    int dialogId_;
    const DialogTemplate* template_;
    const DialogSkin* skin_;
    QPixmap background_;
    bool initialised_ = false;
};

}  // namespace kelvaro
