#pragma once
// The countdowns of the menu's screens, in whole units: a negative time counts as zero, "hh:mm"
// counts all the hours ("24:00" for a day) and "mm:ss" all the minutes ("65:00" for 65 minutes).

#include <chrono>
#include <string>

namespace folio::Menu::UI {

using Seconds = std::chrono::seconds;

// "mm:ss".
std::string MinutesSeconds(std::chrono::system_clock::duration left);
// "hh:mm" from one hour on, else "mm:ss".
std::string HoursMinutesOrMinutesSeconds(std::chrono::system_clock::duration left);
// The resource panel's: more than a day is "time {0} days" (whole days), else as above.
std::string ResourceCountdown(std::chrono::system_clock::duration left);

}  // namespace folio::Menu::UI
