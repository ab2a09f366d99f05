/*
 * Turns a remaining time into countdown text by cutting it to whole seconds and splitting those by
 * division.
 */
#include "menu/countdown_text.h"

#include <cstdio>

#include "core/format.h"
#include "user/local.h"

namespace folio::Menu::UI {

namespace {

int64_t WholeSeconds(std::chrono::system_clock::duration left) {
    // The cast cuts towards zero, so 59.9 seconds left reads as 59.
    const int64_t seconds = std::chrono::duration_cast<Seconds>(left).count();
    return seconds < 0 ? 0 : seconds;
}

std::string TwoParts(int64_t first, int64_t second) {
    char text[32];
    // Two digits are a minimum, not a limit: 100 hours print as "100:00".
    std::snprintf(text, sizeof(text), "%02lld:%02lld", static_cast<long long>(first), static_cast<long long>(second));
    return text;
}

}  // namespace

std::string MinutesSeconds(std::chrono::system_clock::duration left) {
    const int64_t s = WholeSeconds(left);
    return TwoParts(s / 60, s % 60);
}

std::string HoursMinutesOrMinutesSeconds(std::chrono::system_clock::duration left) {
    const int64_t s = WholeSeconds(left);
    // 3725 seconds give "01:02", while 3599 still give "59:59".
    return s >= 3600 ? TwoParts(s / 3600, (s / 60) % 60) : TwoParts(s / 60, s % 60);
}

std::string ResourceCountdown(std::chrono::system_clock::duration left) {
    constexpr int64_t DAY = 24 * 3600;
    const int64_t s = WholeSeconds(left);
    // Strictly more: exactly 86400 seconds stay "24:00", and 86401 give 1 day.
    if (s > DAY) {
        return Format(Lang::Local::Tr("time {0} days"), {s / DAY});
    }
    return HoursMinutesOrMinutesSeconds(left);
}

}  // namespace folio::Menu::UI
