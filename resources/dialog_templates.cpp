/*
 * Holds the layouts of the program's dialogs as constant tables and looks them up by dialog id.
 * Each dialog has an array of controls, and kTemplates ties it to a caption, a client size and a
 * window style. The templates hold only views and spans over static data, so the pointers and
 * spans handed out stay valid for the whole run and nothing is copied or freed. Control ids are
 * unique only within a dialog: 1026 is "Clear selected" in the main window but "Stop" in the
 * analysis dialog, so a control must be looked up together with its dialog.
 */
#include <algorithm>
#include <array>

#include "resources/dialog_template.h"
#include "resources/fixed_texts.h"

namespace kelvaro {
namespace {

using enum ControlKind;
using namespace ControlStyle;
// The underscore keeps it apart from ControlStyle::None, which the using directive above makes
// visible: None_ stands in the id position and None in the style position of the same tables.
constexpr int None_ = NoControlId;

// Label texts that also name the controls they label.
constexpr std::string_view kSelectFiles = "Select File(s)      :";
// Names check box 1004, which has an empty text of its own; the visible words are a separate
// static control to its left.
constexpr std::string_view kSkipPreview = "Skip Perview      :   ";
// Shown by static 1044 and given as label to 1037, the empty field beside it. Using one constant
// for both keeps the spoken name equal to the visible one.
constexpr std::string_view kSourceFilePath = "Source File Path    :";
// Shown once but names two fields, 1012 before the slash and 1033 after it, since the pair reads
// as one value.
constexpr std::string_view kFileNumber = " File Number :";
// Names field 1043. The static that shows it ends at x = 300 + 98 = 398, just short of the field
// at 400.
constexpr std::string_view kFilesExtracted = "Number Of Files Extracted :";
// Names progress bar 1024 and stands above it: the text ends at y = 38 + 8 = 46 and the bar starts
// at 50.
constexpr std::string_view kAnalysisInProgress = "Analysis is in Progress, Please  wait .....";
// Names field 1018. The three labels of this dialog's upper part share x = 16 and width 44, so
// they end at 60 and their fields line up at 62; a longer text needs both columns moved.
constexpr std::string_view kFileName = "File Name  :";
// Names both halves of the count, 1019 and 1012, on either side of the slash. The first is aligned
// right so that its digits stay next to the slash.
constexpr std::string_view kFileCount = "File Count :";
// Names field 1020, which is as wide as the file name field: 62 + 222 = 284, the right edge that
// the bars below also keep.
constexpr std::string_view kFilePath = "File Path   :";
// Names bar 1021. Its text ends at y = 98 + 8 = 106, two units above the bar.
constexpr std::string_view kCurrentProgress = "Current Progress";
// Names bar 1032, with the same two-unit gap: 126 + 8 = 134, and the bar starts at 136.
constexpr std::string_view kOverallProgress = "Overall Progress";
// Names check box 1025 in the completion dialog. The box ends at x = 24 + 10 = 34 and this text
// starts at 37.
constexpr std::string_view kViewLogFile = "View Log File";
// The entry list has no label of its own: it is named after the dialog.
constexpr std::string_view kPreviewCaption = "Preview";

// Main window: the source file list, the repair options and Repair.
constexpr std::array kMain{
    ControlTemplate{1000, ListView, "", {78, 58, 330, 108}, None, kSelectFiles},
    ControlTemplate{1001, PushButton, "Browse", {417, 116, 53, 14}},
    ControlTemplate{1026, PushButton, "Clear selected", {417, 134, 53, 14}, Disabled},
    ControlTemplate{1002, PushButton, "Clear All", {416, 152, 53, 14}, Disabled},
    ControlTemplate{1039, RadioButton, "Quick Repair", {79, 183, 56, 10}},
    ControlTemplate{1040, RadioButton, "Advance Repair", {79, 201, 67, 10}},
    ControlTemplate{1004, CheckBox, "", {79, 232, 8, 8}, None, kSkipPreview},
    ControlTemplate{1005, PushButton, "Repair", {416, 264, 50, 14}},
    ControlTemplate{None_, Static, kSelectFiles, {13, 58, 60, 18}},
    ControlTemplate{None_, Static, "Repair Mode      :", {13, 183, 69, 14}},
    ControlTemplate{None_, Static, kSkipPreview, {11, 231, 67, 12}},
    ControlTemplate{
        None_, Static, "Recommended  for  multiple files repairing", {90, 231, 246, 18}},
};

// About: version and the maker's links; link 1026 stays hidden.
constexpr std::array kAbout{
    ControlTemplate{1031, DefaultPushButton, "OK", {95, 170, 51, 14}},
    ControlTemplate{None_, Static, VersionText, {114, 44, 45, 12}},
    ControlTemplate{None_, Static, "Websites :", {51, 71, 34, 8}},
    ControlTemplate{1027, LinkButton, MakerWebSite, {88, 69, 117, 11}},
    ControlTemplate{None_, Static, "Sales       :", {51, 86, 35, 8}},
    ControlTemplate{1028, LinkButton, MakerSalesMail, {88, 86, 117, 11}},
    ControlTemplate{None_, Static, "Support   :", {51, 104, 36, 8}},
    ControlTemplate{1029, LinkButton, MakerSupportMail, {88, 102, 130, 11}},
    ControlTemplate{1026, LinkButton, ProductWebPage, {88, 120, 117, 11}, Hidden},
};

// Analysis: one bar and Pause/Stop; neither button is the default.
constexpr std::array kAnalysis{
    ControlTemplate{1027, PushButton, "Pause", {109, 77, 50, 14}},
    ControlTemplate{1026, PushButton, "Stop", {54, 77, 50, 14}},
    ControlTemplate{None_, Static, kAnalysisInProgress, {40, 38, 128, 8}},
    ControlTemplate{1024, TextProgress, "", {40, 50, 132, 12}, None, kAnalysisInProgress},
    ControlTemplate{None_, GroupBox, "", {13, 8, 186, 60}, Hidden},
};

// Preview: the entries of the archive shown and the navigation and save
// commands. The browser control of the Windows build has no place here.
constexpr std::array kPreview{
    ControlTemplate{1044, Static, kSourceFilePath, {13, 58, 72, 10}},
    ControlTemplate{1037, TransparentStatic, "", {88, 58, 382, 10}, None, kSourceFilePath},
    ControlTemplate{None_, Static, kFileNumber, {13, 74, 50, 10}},
    ControlTemplate{1012, TransparentStatic, "", {63, 74, 20, 10}, AlignRight, kFileNumber},
    ControlTemplate{1036, Static, "/", {86, 74, 6, 10}},
    ControlTemplate{1033, Static, "", {94, 74, 30, 10}, None, kFileNumber},
    ControlTemplate{1045, Static, kFilesExtracted, {300, 74, 98, 10}},
    ControlTemplate{1043, TransparentStatic, "", {400, 74, 70, 10}, None, kFilesExtracted},
    ControlTemplate{1000, ListView, "", {13, 90, 458, 162}, MultiSelect, kPreviewCaption},
    ControlTemplate{1013, PushButton, "Back File", {13, 264, 60, 14}},
    ControlTemplate{1014, PushButton, "Next File", {78, 264, 60, 14}},
    ControlTemplate{1017, PushButton, "Save Current File", {261, 264, 70, 14}},
    ControlTemplate{1016, PushButton, "Save All", {336, 264, 60, 14}},
    ControlTemplate{1015, PushButton, "Back", {411, 264, 60, 14}},
    ControlTemplate{1011, Static, "", {150, 266, 10, 8}},
    ControlTemplate{1038, GroupBox, "", {7, 50, 470, 234}, Hidden},
    ControlTemplate{None_, Frame, "", {7, 50, 470, 234}, Hidden},
};

// File saving: what is being saved, and the current and overall bars.
constexpr std::array kFileSaving{
    ControlTemplate{None_, Static, kFileName, {16, 52, 44, 8}},
    ControlTemplate{1018, TransparentStatic2, "", {62, 52, 222, 8}, None, kFileName},
    ControlTemplate{None_, Static, kFileCount, {16, 66, 44, 8}},
    ControlTemplate{1019, TransparentStatic2, "", {62, 66, 22, 8}, AlignRight, kFileCount},
    ControlTemplate{None_, Static, "/", {87, 66, 6, 8}},
    ControlTemplate{1012, TransparentStatic2, "", {95, 66, 40, 8}, None, kFileCount},
    ControlTemplate{None_, Static, kFilePath, {16, 80, 44, 8}},
    ControlTemplate{1020, TransparentStatic2, "", {62, 80, 222, 8}, None, kFilePath},
    ControlTemplate{None_, Static, kCurrentProgress, {16, 98, 80, 8}},
    ControlTemplate{1021, TextProgress, "", {16, 108, 268, 12}, StaticEdge, kCurrentProgress},
    ControlTemplate{None_, Static, kOverallProgress, {16, 126, 80, 8}},
    ControlTemplate{1032, TextProgress, "", {16, 136, 268, 12}, None, kOverallProgress},
    ControlTemplate{1023, PushButton, "Pause", {179, 160, 50, 14}},
    ControlTemplate{1022, PushButton, "Stop", {234, 160, 50, 14}},
    ControlTemplate{None_, Frame, "", {8, 44, 284, 110}, Hidden},
};

// Completion: how the save came out (two lines when entries were not
// recovered whole), the offer to open the log and the folder written.
constexpr std::array kViewLog{
    ControlTemplate{1024, Static, "Saving Completed Successfully", {24, 44, 178, 18}},
    ControlTemplate{1025, CheckBox, "", {24, 66, 10, 10}, None, kViewLogFile},
    ControlTemplate{None_, Static, kViewLogFile, {37, 67, 80, 8}},
    ControlTemplate{1027, LinkButton, "Open Folder", {130, 66, 70, 11}},
    ControlTemplate{1026, DefaultPushButton, "OK", {150, 88, 50, 14}},
    ControlTemplate{None_, Frame, "", {14, 38, 192, 44}, Hidden},
};

// Kept in ascending id order by hand, as AllDialogTemplates promises; a new dialog goes in at its
// place. The control arrays must be defined above, since each entry takes a span over one, with
// its length from the array. An entry without a style gets the default caption and system menu. A
// style given here replaces that default instead of adding to it, which is why the main window
// repeats both flags beside MinimizeBox.
constexpr std::array kTemplates{
    DialogTemplate{DialogId::About, AboutCaption, 267, 190, kAbout},
    DialogTemplate{DialogId::Main, "Kelvaro", 484, 292, kMain,
                   WindowStyle::Caption | WindowStyle::SystemMenu | WindowStyle::MinimizeBox},
    DialogTemplate{DialogId::Preview, kPreviewCaption, 484, 292, kPreview},
    DialogTemplate{DialogId::FileSaving, "File Saving", 300, 182, kFileSaving},
    DialogTemplate{DialogId::ViewLog, "View Log", 220, 110, kViewLog},
    DialogTemplate{DialogId::Analysis, "Analysis", 214, 97, kAnalysis},
};

}  // namespace

const DialogTemplate* FindDialogTemplate(int dialogId) {
    // Compares the id member of each entry from the front, so the lookup itself does not depend on
    // the order of the table.
    const auto found = std::ranges::find(kTemplates, dialogId, &DialogTemplate::id);
    // The address points into kTemplates itself, so callers may keep it but must check for nullptr
    // first.
    return found == kTemplates.end() ? nullptr : &*found;
}

std::span<const DialogTemplate> AllDialogTemplates() {
    return kTemplates;
}

}  // namespace kelvaro
