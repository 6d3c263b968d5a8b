#include "analysis/archive_facades.h"

#include "analysis/activity_log.h"
#include "platform/settings.h"
#include "platform/text_codec.h"

namespace kelvaro {

void ApplySalvageSettings(CZipArchive& facade, bool switchedOn) {
    const std::string placeholder = platform::ReadSetting(platform::SalvagePlaceholder);
    facade.SetSalvage(switchedOn || platform::ReadSetting(platform::Salvage) == "1",
                      placeholder.empty() ? '?' : static_cast<std::uint8_t>(placeholder[0]));
}

void ApplyOutputLimitSettings(CZipArchive& facade, bool lifted) {
    OutputLimits limits;
    if (lifted || platform::ReadSetting(platform::ExpansionLimit) == "0") limits.expansionRatio = 0;
    facade.SetOutputLimits(limits);
}

void ApplyLinkSettings(CZipArchive& facade, bool switchedOn) {
    facade.SetLinks(switchedOn || platform::ReadSetting(platform::Links) == "1");
}

namespace {

// The setting as the facades take it; an unknown code page goes to the log
// once per facade, since its names are read as CP437 from then on.
std::string CodePageSetting() {
    std::string setting = platform::ReadSetting(platform::CodePage);
    const std::string notice = platform::UnknownCodePageNotice(setting);
    if (!notice.empty()) {
        AppendLog(notice);
        AppendLog("\r\n");
    }
    return setting;
}

}  // namespace

CZipArchive& AnalysisFacade() {
    static CZipArchive facade(CodePageSetting());
    return facade;
}

CZipArchive& SaveFacade() {
    static CZipArchive facade(CodePageSetting());
    // Read for every save: a change to MORVE.conf holds from the next save on.
    ApplySalvageSettings(facade, false);
    ApplyOutputLimitSettings(facade, false);
    ApplyLinkSettings(facade, false);
    return facade;
}

}  // namespace kelvaro
