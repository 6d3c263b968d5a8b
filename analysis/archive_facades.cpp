#include "analysis/archive_facades.h"

#include "platform/settings.h"

namespace kelvaro {

CZipArchive& AnalysisFacade() {
    static CZipArchive facade(platform::ReadSetting(platform::CodePage));
    return facade;
}

CZipArchive& SaveFacade() {
    static CZipArchive facade(platform::ReadSetting(platform::CodePage));
    return facade;
}

}  // namespace kelvaro
