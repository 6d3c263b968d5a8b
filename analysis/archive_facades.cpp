#include "analysis/archive_facades.h"

#include "platform/settings.h"

namespace kelvaro {

void ApplySalvageSettings(CZipArchive& facade, bool switchedOn) {
    const std::string placeholder = platform::ReadSetting(platform::SalvagePlaceholder);
    facade.SetSalvage(switchedOn || platform::ReadSetting(platform::Salvage) == "1",
                      placeholder.empty() ? '?' : static_cast<std::uint8_t>(placeholder[0]));
}

CZipArchive& AnalysisFacade() {
    static CZipArchive facade(platform::ReadSetting(platform::CodePage));
    return facade;
}

CZipArchive& SaveFacade() {
    static CZipArchive facade(platform::ReadSetting(platform::CodePage));
    // Read for every save: a change to MORVE.conf holds from the next save on.
    ApplySalvageSettings(facade, false);
    return facade;
}

}  // namespace kelvaro
