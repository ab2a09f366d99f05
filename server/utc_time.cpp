/*
 * Turns date-time text into a system_clock time point in one left-to-right pass. A cursor hands
 * out digit runs and single characters, and the parser asks for them in field order, so each step
 * begins where the last one stopped. The first field that does not fit ends the parse with no
 * result.
 */
#include "server/utc_time.h"

#include <cctype>

namespace folio::Server {

namespace {

class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ == text_.size(); }
    bool Peek(char c) const { return !AtEnd() && text_[pos_] == c; }
    bool Take(char c) {
        if (Peek(c)) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Between `minDigits` and `maxDigits` decimal digits.
    std::optional<int> Number(int minDigits, int maxDigits) {
        int value = 0;
        int digits = 0;
        // Stops at maxDigits even when more digits follow, so "20271-01" yields 2027 and then
        // fails on the separator. The cast matters because isdigit is undefined for negative char
        // values.
        while (!AtEnd() && digits < maxDigits &&
               std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            value = value * 10 + (text_[pos_] - '0');
            ++pos_;
            ++digits;
        }
        if (digits < minDigits) {
            return std::nullopt;
        }
        return value;
    }
    void SkipDigits() {
        while (!AtEnd() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            ++pos_;
        }
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace

std::optional<std::chrono::system_clock::time_point> ParseUtcTime(std::string_view text) {
    using namespace std::chrono;
    Cursor in(text);
    const auto year = in.Number(4, 4);
    // The character after the year picks the separator for the whole date, so "2027/01-31" is
    // refused.
    const char separator = in.Peek('/') ? '/' : '-';
    if (!year || !in.Take(separator)) {
        return std::nullopt;
    }
    const auto month = in.Number(1, 2);
    if (!month || !in.Take(separator)) {
        return std::nullopt;
    }
    const auto day = in.Number(1, 2);
    if (!day) {
        return std::nullopt;
    }
    const year_month_day date{std::chrono::year(*year), std::chrono::month(*month),
                              std::chrono::day(*day)};
    if (!date.ok()) {
        return std::nullopt;
    }
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (in.Take(' ') || in.Take('T')) {
        const auto h = in.Number(1, 2);
        if (!h || !in.Take(':')) {
            return std::nullopt;
        }
        const auto m = in.Number(2, 2);
        if (!m) {
            return std::nullopt;
        }
        // Starts at 0 so that omitted seconds pass the check below; only a malformed seconds field
        // leaves it empty.
        std::optional<int> s = 0;
        if (in.Take(':')) {
            s = in.Number(2, 2);
            if (s && in.Take('.')) {
                // Fractions of a second are below what a maintenance end needs.
                in.SkipDigits();
            }
        }
        if (!s || *h > 23 || *m > 59 || *s > 59) {
            return std::nullopt;
        }
        hour = *h;
        minute = *m;
        second = *s;
    }
    in.Take('Z');
    // Whatever is left over, such as "+02:00", refuses the whole text.
    if (!in.AtEnd()) {
        return std::nullopt;
    }
    // Midnight UTC plus the time of day: 18:30:00 adds 66600 seconds.
    return sys_days(date) + hours(hour) + minutes(minute) + seconds(second);
}

}  // namespace folio::Server
