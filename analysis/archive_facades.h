#pragma once

#include "engine/extraction/zip_archive.h"

namespace kelvaro {

// The two facades of the process: one for the analyses, one for the saves, so
// that neither ever sees the other's entry table. Both decode legacy names
// with the installation's CodePage, read at their first use (without one, each
// archive's code page is told from its names); the save facade
// salvages damaged deflated entries when the installation's Salvage is 1, as
// MORVE.conf says at each call.
CZipArchive& AnalysisFacade();
CZipArchive& SaveFacade();

// Salvage as MORVE.conf sets it: on when its Salvage value is 1 (or when
// switchedOn), with the first character of SalvagePlaceholder as placeholder,
// '?' when it has none.
void ApplySalvageSettings(CZipArchive& facade, bool switchedOn);

// The output limits, with the expansion limit of entries without sizes lifted
// when MORVE.conf's ExpansionLimit is 0 (or when lifted); the reserve of free
// space on the destination always holds.
void ApplyOutputLimitSettings(CZipArchive& facade, bool lifted);

// Link entries become symbolic links (CZipArchive::SetLinks) when MORVE.conf's
// Links is 1 (or when switchedOn); otherwise they are written as files.
void ApplyLinkSettings(CZipArchive& facade, bool switchedOn);

}  // namespace kelvaro
