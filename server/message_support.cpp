/*
 * Reads typed values out of server records under two policies. The lenient readers replace a
 * missing or unfit member with zero or an empty list, while RequireRecord, ReadRequiredInt64 and
 * the date-time readers raise RecordError, which abandons the whole conversion. RequireUser works
 * in the other direction, guarding the parameters of an outgoing request.
 */
#include "server/message_support.h"

#include <cmath>
#include <ctime>
#include <limits>

#include "core/text.h"
#include "server/utc_time.h"

namespace folio::Server {
namespace {

// Takes an optional sign followed by digits only; a lone sign, a decimal point or a value outside
// 64 bits gives none.
std::optional<int64_t> ParseInt64(std::string_view text) {
    text = text::Trim(text);
    bool negative = !text.empty() && text[0] == '-';
    size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (i == text.size()) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        // Tests before multiplying, against 2^63 rather than 2^63 - 1, so that the magnitude of
        // the lowest int64 passes. With 922337203685477580 read so far, a next digit 8 is accepted
        // and 9 is refused; the check after the loop then refuses 2^63 without a minus sign.
        if (value > (static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1 - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    if (!negative && value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        return std::nullopt;
    }
    // Negated while still unsigned, because 2^63 has no positive int64 to negate.
    return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

}  // namespace

const Json& RequireRecord(const Json& node, std::string_view name) {
    if (node.is_null()) {
        throw RecordError("The answer has no '" + std::string(name) + "' record");
    }
    return node;
}

int32_t NodeInt32(const Json& node) {
    int64_t value = NodeInt(node);
    // Clamped because a plain cast would wrap: 3000000000 becomes 2147483647 here, not
    // -1294967296.
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

int32_t ReadInt32(const Json& node, std::string_view key) {
    const Json* member = FindMember(node, key);
    return member == nullptr ? 0 : NodeInt32(*member);
}

int64_t ReadRequiredInt64(const Json& node, std::string_view key) {
    const Json* member = FindMember(node, key);
    std::optional<int64_t> value;
    if (member != nullptr && member->is_number_integer()) {
        // An unsigned number above the int64 maximum would turn negative in get<int64_t>, so it
        // counts as unreadable. A number with a fraction part, even 5.0, is not an integer here
        // and raises as well.
        value = member->is_number_unsigned() &&
                        member->get<uint64_t>() >
                            static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                    ? std::nullopt
                    : std::optional<int64_t>(member->get<int64_t>());
    } else if (member != nullptr && member->is_string()) {
        value = ParseInt64(member->get_ref<const std::string&>());
    }
    if (!value) {
        throw RecordError("'" + std::string(key) + "' is missing or not a decimal integer");
    }
    return *value;
}

RewardItems ReadItems(const Json& node, std::string_view key) {
    RewardItems items;
    const Json* member = FindMember(node, key);
    if (member == nullptr || !member->is_object()) {
        return items;
    }
    for (const auto& [name, value] : member->items()) {
        items.emplace_back(name, NodeInt32(value));
    }
    return items;
}

const Json& ArrayMember(const Json& node, std::string_view key) {
    const Json* member = FindMember(node, key);
    // Static, so the returned reference outlives the call. Otherwise the reference points into the
    // node, which the caller must keep alive while using it.
    static const Json empty = Json::array();
    return member != nullptr && member->is_array() ? *member : empty;
}

TimePoint ReadUtcTime(const Json& node, std::string_view key) {
    std::optional<std::string> textValue = ReadString(node, key);
    std::optional<TimePoint> time = textValue ? ParseUtcTime(*textValue) : std::nullopt;
    if (!time) {
        throw RecordError("'" + std::string(key) +
                          "' is not a date-time: " + textValue.value_or("missing"));
    }
    return *time;
}

TimePoint ReadLocalTime(const Json& node, std::string_view key) {
    // Parse the fields as if they were UTC, then read the same wall-clock fields in the
    // device's zone.
    TimePoint asUtc = ReadUtcTime(node, key);
    std::time_t seconds = std::chrono::system_clock::to_time_t(asUtc);
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    // Lets mktime decide whether daylight saving applies on that date. On a device at UTC+3,
    // "18:00:00" becomes the instant 15:00 UTC.
    fields.tm_isdst = -1;
    std::time_t local = std::mktime(&fields);
    // time_t holds whole seconds, so any fraction of the parsed time is added back.
    return std::chrono::system_clock::from_time_t(local) +
           (asUtc - std::chrono::system_clock::from_time_t(seconds));
}

TimePoint SecondsFromNow(const Clock& clock, const Json& seconds) {
    double value = seconds.is_number() ? seconds.get<double>() : 0.0;
    // Beyond a century a timer means "never"; clamping also keeps the arithmetic defined.
    constexpr double LIMIT = 100.0 * 365 * 24 * 3600;
    // Must come before the clamp, which would turn infinity into a century; here it means now.
    if (!std::isfinite(value)) {
        value = 0.0;
    }
    value = std::fmax(-LIMIT, std::fmin(LIMIT, value));
    auto offset = std::chrono::duration_cast<Clock::TimePoint::duration>(
        std::chrono::duration<double>(value));
    return clock.Now() + offset;
}

Json RequireUser(IRequestSender& sender) {
    // A sender that does not implement IRequestUserInfo is treated like one without a signed-in
    // user.
    const auto* info = dynamic_cast<const IRequestUserInfo*>(&sender);
    if (info == nullptr || info->user().is_null()) {
        throw InvalidOperationError("This request needs a signed-in user, and there is none yet");
    }
    return info->user();
}

}  // namespace folio::Server
