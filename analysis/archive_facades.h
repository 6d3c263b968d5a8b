#pragma once

#include "engine/zip_archive.h"

namespace kelvaro {

// The two facades of the process: one for the analyses, one for the saves, so
// that neither ever sees the other's entry table. Both decode legacy names
// with the installation's CodePage, read at their first use.
CZipArchive& AnalysisFacade();
CZipArchive& SaveFacade();

}  // namespace kelvaro
