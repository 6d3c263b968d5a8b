#pragma once

// The fixed texts of the program (its string table and version block) and the
// folder of its skin bitmaps. No Qt here: the workers, the log and the command
// line read these too.

#include <filesystem>
#include <string_view>

namespace kelvaro {

// Title of the main window and of the run dialogs, and caption of some message
// boxes. A running copy is recognised by it, so the single leading space matters.
inline constexpr std::string_view AppTitle = " Kelvaro";
// Caption of the other message boxes; two leading spaces tell it from AppTitle.
inline constexpr std::string_view AppCaption = "  Kelvaro";
inline constexpr std::string_view VersionText = "Version 2.0";
// Title that the About dialog keeps from its template.
inline constexpr std::string_view AboutCaption = "About Kelvaro";
// String 101: the system-menu item that leads to the About dialog.
inline constexpr std::string_view AboutMenuText = "&About Pelorin...";

// The maker's addresses shown by the About dialog. Each link's caption is the
// address it opens; mail links get "mailto:" in front when they are used.
inline constexpr std::string_view MakerWebSite = "www.example.com";
inline constexpr std::string_view MakerSalesMail = "sales@example.com";
inline constexpr std::string_view MakerSupportMail = "support@example.com";
inline constexpr std::string_view ProductWebPage = "www.example.com/kelvaro";

// Skin files, each to be appended to SkinFolder() as it stands (they begin
// with the separator).
inline constexpr std::string_view MainSkinFile = "/Browse.bmp";
inline constexpr std::string_view AboutSkinFile = "/about.bmp";
inline constexpr std::string_view AnalysisSkinFile = "/analysis.bmp";
inline constexpr std::string_view PreviewSkinFile = "/preview.bmp";
inline constexpr std::string_view FileSavingSkinFile = "/file-saving.bmp";
inline constexpr std::string_view ViewLogSkinFile = "/view-log.bmp";
inline constexpr std::string_view SplashSkinFile = "/Flash.bmp";

// The skin folder of an installation whose program is `executable`:
// <exe folder>/../share/Kelvaro, with the ".." resolved lexically. The build
// tree has the same shape, so this holds there too.
std::filesystem::path SkinFolderBeside(const std::filesystem::path& executable);

// The process-wide skin folder. Until SetSkinFolder is called it is found from
// the running executable (/proc/self/exe); empty when that cannot be read, in
// which case every skin file is simply missing.
const std::filesystem::path& SkinFolder();
// Start-up sets it once, before any window exists and before any worker runs;
// tests point it at a folder of their own. Not synchronised.
void SetSkinFolder(std::filesystem::path folder);

// SkinFolder() immediately followed by one of the skin file names above.
std::filesystem::path SkinFile(std::string_view fileName);

// The help manual's first page, relative to the folder that holds the manual.
inline constexpr std::string_view HelpIndexPage = "help/index.html";
// The title of every page of the manual, and so of the browser showing it.
inline constexpr std::string_view HelpWindowTitle = "Help - Kelvaro";
// The help manual to open: the one in the `filePath` folder (the FilePath
// setting) when there is one, else the one installed beside the skins. Empty
// when neither exists.
std::filesystem::path HelpManual(std::string_view filePath);

}  // namespace kelvaro
