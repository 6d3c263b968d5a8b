#include "engine/extraction/output_clash_check.h"

#include "engine/extraction/distinct_keys.h"
#include "engine/extraction/output_names.h"

namespace kelvaro {

void OutputClashCheck::Add(std::string_view storedName) {
    // Nearly every name is hashed as it stands, without being copied and mended.
    if (IsOwnOutputText(storedName)) {
        if (WrittenAsFile(storedName, false)) keys_.push_back(OutputNames::Key(storedName));
        return;
    }
    mended_ = storedName;
    UseBackslashes(mended_);
    FillRelativeOutputText(mended_, target_);
    if (WrittenAsFile(target_.relative, target_.leavesFolder)) {
        keys_.push_back(OutputNames::Key(target_.relative));
    }
}

bool OutputClashCheck::MayClash() const { return !AllDifferent(keys_); }

}  // namespace kelvaro
