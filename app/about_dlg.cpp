#include "app/about_dlg.h"

#include <QPushButton>

#include "controls/url_link_button.h"
#include "resources/fixed_texts.h"

namespace kelvaro {
namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : CSkinnedDialog(DialogId::About, parent) {
    // Each link opens what its caption shows; a click marks that link visited.
    Control<CURLLinkButton>(1027)->SetTarget(Text(MakerWebSite));
    Control<CURLLinkButton>(1028)->SetTarget(QStringLiteral("mailto:") + Text(MakerSalesMail));
    Control<CURLLinkButton>(1029)->SetTarget(QStringLiteral("mailto:") + Text(MakerSupportMail));
    connect(Control<QPushButton>(1031), &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace kelvaro
