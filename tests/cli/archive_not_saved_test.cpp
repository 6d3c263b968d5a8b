// An archive whose folder could not be made: what the run says of it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/archive_result.h"
#include "cli/archive_summary.h"
#include "cli/json_report.h"

namespace kelvaro::cli {
namespace {

TEST(ArchiveNotSaved, IsNamedWithItsReasonAndEndsTheRunWithThree) {
    ArchiveResult result;
    result.path = "second.zip";
    // saved is true although saveError is set: the error must win, in the exit status as well as
    // in the summary line.
    result.saved = true;
    result.saveError = "create folder 'out/QX (2)': No space left on device";
    EXPECT_EQ(result.Status(true), ExitStatus::NotVerified);

    std::ostringstream summary;
    WriteSaveSummary(summary, result);
    EXPECT_EQ(summary.str(),
              "second.zip: not saved: create folder 'out/QX (2)': No space left on device\n");

    // The braces pass a pointer and a count, a list of one result.
    const auto report = nlohmann::json::parse(ReportText({&result, 1}, RepairMode::Quick));
    EXPECT_EQ(report["archives"][0]["save_error"], result.saveError);
    // No folder was set in the result, and the report says so with null, not with an empty string.
    EXPECT_TRUE(report["archives"][0]["folder"].is_null());
}

}  // namespace
}  // namespace kelvaro::cli
