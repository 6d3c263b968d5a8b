#include "controls/skinned_dialog.h"

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <stdexcept>

#include "controls/application_icon.h"
#include "controls/dialog_units.h"
#include "resources/fixed_texts.h"

namespace kelvaro {
namespace {

const DialogTemplate& TemplateOrThrow(int dialogId) {
    const DialogTemplate* found = FindDialogTemplate(dialogId);
    if (!found) throw std::invalid_argument("no dialog template " + std::to_string(dialogId));
    return *found;
}

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The frame the template asks for. A window with a minimise box is a main
// window to the window manager: many offer no minimise button on a dialog.
Qt::WindowFlags FlagsOf(unsigned style) {
    Qt::WindowFlags flags = Qt::CustomizeWindowHint;
    flags |= (style & WindowStyle::MinimizeBox) ? Qt::Window : Qt::Dialog;
    if (style & WindowStyle::Caption) flags |= Qt::WindowTitleHint;
    if (style & WindowStyle::SystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WindowStyle::MinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

}  // namespace

CSkinnedDialog::CSkinnedDialog(int dialogId, QWidget* parent)
    : CSkinnedDialog(TemplateOrThrow(dialogId), FindDialogSkin(dialogId), parent) {}

CSkinnedDialog::CSkinnedDialog(const DialogTemplate& dialogTemplate, const DialogSkin* skin,
                               QWidget* parent)
    : QDialog(parent, FlagsOf(dialogTemplate.windowStyle)),
      dialogId_(dialogTemplate.id),
      template_(&dialogTemplate),
      skin_(skin) {
    setFont(DialogFont());
    setWindowTitle(ToQString(template_->caption));
    setFixedSize(DialogUnits(font()).clientSize(*template_));
    BuildDialogControls(*this, *template_);
    if (skin_ && skin_->load == BitmapLoad::AtConstruction) LoadBackgroundBitmap();
}

void CSkinnedDialog::LoadBackgroundBitmap() {
    // A missing or unreadable file leaves the dialog with its default
    // background; that is not worth a message.
    // Read through QImage: QPixmap::load would serve a cached picture when a
    // file is replaced within the same second.
    QImage picture;
    picture.load(QString::fromStdString(SkinFile(skin_->bitmapFile).string()), "BMP");
    background_ = QPixmap::fromImage(picture);
}

void CSkinnedDialog::CommonInitialisation() {
    setWindowIcon(ApplicationIcon());
    if (!skin_) return;
    if (skin_->captionIsAppTitle) setWindowTitle(ToQString(AppTitle));
    if (skin_->load == BitmapLoad::AtInitialisation) LoadBackgroundBitmap();
}

void CSkinnedDialog::setVisible(bool visible) {
    if (visible && !initialised_) {
        initialised_ = true;
        CommonInitialisation();
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

void CSkinnedDialog::done(int result) {
    initialised_ = false;
    QDialog::done(result);
}

void CSkinnedDialog::paintEvent(QPaintEvent* event) {
    // The window system has already filled the client area with the default
    // background; the bitmap goes over it unscaled, clipped by the window.
    if (!background_.isNull()) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, background_);
    }
    QDialog::paintEvent(event);
}

void CSkinnedDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && skin_ && skin_->swallowsHelpRequest) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kelvaro
