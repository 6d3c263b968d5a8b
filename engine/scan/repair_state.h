#pragma once

namespace kelvaro {

// How an archive's entry table is rebuilt: by walking the chain of local
// headers (Quick) or by reading every local header that any scan can find (Advance).
enum class RepairMode : int { Quick = 0, Advance = 1 };

// The mode of the run. Set by the user's choice, read once by every archive open.
RepairMode CurrentRepairMode() noexcept;
void SetRepairMode(RepairMode mode) noexcept;

// Sticky for the whole run once any header read finds a data descriptor right
// before a header: extraction then stops checking descriptors after the data.
bool DescriptorSeen() noexcept;
void MarkDescriptorSeen() noexcept;
void ClearDescriptorSeen() noexcept;

}  // namespace kelvaro
