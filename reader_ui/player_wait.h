#pragma once
// The reader's pages post their waits in the program's registry of player waits.
#include "ui/player_waits.h"

namespace folio::Reader::UI {

using PlayerWait = ::folio::UI::PlayerWait;

}  // namespace folio::Reader::UI
