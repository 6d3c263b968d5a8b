/*
 * Fills skinned dialogs with invented content, so that their look can be judged without real data.
 * SampleDialog builds a dialog of its own from the constant template and skin below, while
 * FillWithSampleContent takes an existing dialog and picks texts, rows and progress positions by
 * its dialog id. Both reach the controls by number through Control, so the numbers here must match
 * the templates, and the controls must have been created before they are filled.
 */
#include "controls/skin_preview/sample_dialog.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableWidget>
#include <array>

#include "controls/text_progress_ctrl.h"
#include "controls/transparent_static.h"
#include "controls/transparent_static2.h"
#include "controls/url_link_button.h"
#include "resources/fixed_texts.h"

namespace kelvaro::skin_preview {
namespace {

using enum ControlKind;
constexpr int kNone = NoControlId;

// Rectangles are left, top, width and height in dialog units. Labels with fixed text carry kNone,
// while the controls filled in the constructor need an id. The two progress bars differ in
// StaticEdge, so both borders can be compared.
constexpr std::array kSampleControls{
    ControlTemplate{kNone, Static, "File Name  :", {16, 52, 44, 8}},
    ControlTemplate{1018, TransparentStatic2, "", {62, 52, 222, 8}},
    ControlTemplate{kNone, Static, "Entries    :", {16, 64, 44, 8}},
    ControlTemplate{1043, TransparentStatic, "", {62, 64, 222, 8}},
    ControlTemplate{2001, LinkButton, "www.pelorin.com", {16, 76, 84, 11}},
    ControlTemplate{2002, LinkButton, "sales@pelorin.com", {104, 76, 92, 11}},
    ControlTemplate{
        2003, LinkButton, "support@pelorin.com", {198, 76, 92, 11}, ControlStyle::Disabled},
    ControlTemplate{kNone, Static, "Current Progress", {16, 98, 80, 8}},
    ControlTemplate{1021, TextProgress, "", {16, 108, 268, 12}, ControlStyle::StaticEdge},
    ControlTemplate{kNone, Static, "Overall Progress", {16, 126, 80, 8}},
    ControlTemplate{1032, TextProgress, "", {16, 136, 268, 12}},
    ControlTemplate{1025, CheckBox, "View Log File", {16, 161, 64, 10}},
    ControlTemplate{1039, RadioButton, "Quick", {84, 161, 36, 10}},
    ControlTemplate{1040, RadioButton, "Advance", {122, 161, 44, 10}},
    ControlTemplate{1023, PushButton, "Pause", {179, 160, 50, 14}},
    ControlTemplate{1022, PushButton, "Stop", {234, 160, 50, 14}},
};

// The dialog must be large enough for its controls: the buttons end at 160 + 14 = 174 of 182 units
// down, the last link at 198 + 92 = 290 of 300 across.
constexpr DialogTemplate kSample{9000, "Skin sample", 300, 182, kSampleControls};
// Uses the bitmap of the file saving dialog, whose panels cover 45 to 91 and 94 to 154 units down.
// The sample's rows at 52 to 87 and 98 to 148 are placed to fall inside them.
constexpr DialogSkin kSampleSkin{9000, FileSavingSkinFile, BitmapLoad::AtConstruction, true, true};

void FillList(QTableWidget& list, const QStringList& headings,
              const std::vector<QStringList>& rows) {
    // Columns are set before the headings, and rows before the cells, because QTableWidget ignores
    // labels and items outside its current size.
    list.setColumnCount(static_cast<int>(headings.size()));
    list.setHorizontalHeaderLabels(headings);
    list.setShowGrid(true);
    list.setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < list.rowCount(); ++row) {
        const QStringList& cells = rows[static_cast<size_t>(row)];
        // Runs over the cells given, so a row shorter than the headings leaves its last columns
        // empty.
        for (int column = 0; column < cells.size(); ++column) {
            // The table takes ownership of the item.
            list.setItem(row, column, new QTableWidgetItem(cells[column]));
        }
        list.setRowHeight(row, 18);
    }
}

void SetProgress(CSkinnedDialog& dialog, int id, int position) {
    // A null result is skipped, so a dialog without such a bar is left as it is.
    if (auto* bar = dialog.Control<CTextProgressCtrl>(id)) bar->SetPos(position);
}

void SetText(CSkinnedDialog& dialog, int id, const QString& text) {
    if (auto* label = dialog.Control<QLabel>(id)) label->setText(text);
}

}  // namespace

// Both constants have static storage, so the references and pointers passed here stay valid for as
// long as the dialog lives. The base constructor runs first, which is why the body can already
// look controls up.
SampleDialog::SampleDialog(QWidget* parent) : CSkinnedDialog(kSample, &kSampleSkin, parent) {
    SetText(*this, 1018, QStringLiteral("/home/ada/Archives/site-backup-2024.zip"));
    SetText(*this, 1043, QStringLiteral("128 of 131 entries readable"));
    // Marks the middle link, so that the row shows a normal, a visited and a disabled link side by
    // side.
    Control<CURLLinkButton>(2002)->SetVisited(true);
    SetProgress(*this, 1021, 42);
    SetProgress(*this, 1032, 76);
    Control<QCheckBox>(1025)->setChecked(true);
    Control<QRadioButton>(1039)->setChecked(true);
}

void FillWithSampleContent(CSkinnedDialog& dialog) {
    // Control ids are reused between dialogs, so a number means something only within its case:
    // 1012 gets "1" in Preview and "3" in FileSaving.
    switch (dialog.DialogId()) {
        case DialogId::Main: {
            std::vector<QStringList> rows;
            const std::array paths{"/home/ada/Archives/site-backup-2024.zip",
                                   "/home/ada/Downloads/photos-summer.zip",
                                   "/media/usb/old-projects.zip"};
            for (size_t i = 0; i < paths.size(); ++i) {
                // The numbers shown start at 1, the table's rows at 0.
                rows.push_back({QString::number(i + 1), QString::fromUtf8(paths[i])});
            }
            auto* list = dialog.Control<QTableWidget>(1000);
            FillList(*list, {QStringLiteral(" File No."), QStringLiteral(" File Name")}, rows);
            // Widths come after FillList, which creates the two columns.
            list->setColumnWidth(0, 60);
            list->setColumnWidth(1, 500);
            dialog.Control<QRadioButton>(1039)->setChecked(true);
            dialog.Control(1026)->setEnabled(true);
            dialog.Control(1002)->setEnabled(true);
            break;
        }
        case DialogId::Preview: {
            // Each row has six cells in the order of the six headings. Sizes, ratios and times are
            // plain text; nothing is calculated from them.
            FillList(*dialog.Control<QTableWidget>(1000),
                     {QStringLiteral("File Name"), QStringLiteral("UnCompressed File Size"),
                      QStringLiteral("Compressed File Size"), QStringLiteral("Compression Ratio"),
                      QStringLiteral("Modified Time"), QStringLiteral("CRC 32")},
                     {{"docs\\readme.txt", "4 KB", "2 KB", "41%", "3/5/2012 9:05", "1A2B3C4D"},
                      {"src\\main.c", "18 KB", "6 KB", "33%", "3/5/2012 9:06", "99F0AB12"},
                      {"img\\logo.png", "52 KB", "51 KB", "98%", "3/5/2012 9:07", "0BADF00D"}});
            SetText(dialog, 1037, QStringLiteral("/home/ada/Archives/site-backup-2024.zip"));
            SetText(dialog, 1012, QStringLiteral("1"));
            SetText(dialog, 1033, QStringLiteral("3"));
            SetText(dialog, 1043, QStringLiteral("3"));
            break;
        }
        case DialogId::FileSaving:
            SetText(dialog, 1018, QStringLiteral("/home/ada/Archives/site-backup-2024.zip"));
            SetText(dialog, 1019, QStringLiteral("1"));
            SetText(dialog, 1012, QStringLiteral("3"));
            SetText(dialog, 1020, QStringLiteral("/home/ada/Recovered/QX_Recovered_Zip  9-5-7"));
            SetProgress(dialog, 1021, 64);
            SetProgress(dialog, 1032, 21);
            break;
        case DialogId::Analysis:
            // The bar of this dialog is 1024, not 1021 or 1032 as in FileSaving.
            SetProgress(dialog, 1024, 57);
            break;
        // Dialogs without a case, such as About and ViewLog, are shown as they were built.
        default:
            break;
    }
}

}  // namespace kelvaro::skin_preview
