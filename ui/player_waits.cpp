/*
 * Keeps at most one wait per owner, in posting order, so the back of the vector is the newest.
 */
#include "ui/player_waits.h"

#include <algorithm>

namespace folio::UI {

uint64_t PlayerWaits::Post(const void* owner, PlayerWait wait) {
    // Reposting also brings the owner to the front: posts by A, B, A leave A on top.
    Withdraw(owner);
    wait.serial = ++serial_;
    entries_.push_back({owner, std::move(wait)});
    return serial_;
}

void PlayerWaits::Withdraw(const void* owner) {
    std::erase_if(entries_, [owner](const Entry& entry) { return entry.owner == owner; });
}

// The pointer holds only until the next Post or Withdraw.
const PlayerWait* PlayerWaits::Top() const {
    return entries_.empty() ? nullptr : &entries_.back().wait;
}

const PlayerWait* PlayerWaits::Find(const void* owner) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [owner](const Entry& entry) { return entry.owner == owner; });
    return found == entries_.end() ? nullptr : &found->wait;
}

}  // namespace folio::UI
