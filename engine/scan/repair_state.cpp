/*
 * Keeps two process-wide values in atomics, so threads may read and set them without a lock.
 * Relaxed order makes each access indivisible but orders no other memory, so neither value can
 * announce that other data is ready.
 */
#include "engine/scan/repair_state.h"

#include <atomic>

namespace kelvaro {
namespace {
std::atomic<RepairMode> repairMode{RepairMode::Quick};
std::atomic<bool> descriptorSeen{false};
}  // namespace

RepairMode CurrentRepairMode() noexcept { return repairMode.load(std::memory_order_relaxed); }
void SetRepairMode(RepairMode mode) noexcept { repairMode.store(mode, std::memory_order_relaxed); }

bool DescriptorSeen() noexcept { return descriptorSeen.load(std::memory_order_relaxed); }
void MarkDescriptorSeen() noexcept { descriptorSeen.store(true, std::memory_order_relaxed); }
void ClearDescriptorSeen() noexcept { descriptorSeen.store(false, std::memory_order_relaxed); }

}  // namespace kelvaro
