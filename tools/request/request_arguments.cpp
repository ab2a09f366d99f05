/*
 * Converts between text and JSON on both sides of a request. On the way in, KEY=VALUE pairs become
 * one parameter object, with TryParseJson deciding whether a value is JSON or plain text. On the
 * way out, the line builders wrap results in objects whose "event" field tells them apart.
 */
#include "tools/request/request_arguments.h"

#include <ctime>
#include <stdexcept>

namespace folio::Tools {

std::optional<Json> TryParseJson(std::string_view text) {
    // With exceptions turned off, the parser marks bad input as discarded, which becomes an empty
    // optional here.
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

Json ParseRequestParameters(const std::optional<Json>& user,
                            const std::vector<std::string>& pairs) {
    Json parameters = Json::object();
    if (user) {
        parameters["user"] = *user;
    }
    for (const std::string& pair : pairs) {
        // The first "=" splits the pair, so "q=a=b" gives key "q" and value "a=b".
        const size_t equals = pair.find('=');
        if (equals == std::string::npos || equals == 0) {
            throw std::invalid_argument("A parameter must be KEY=VALUE: " + pair);
        }
        const std::string_view value = std::string_view(pair).substr(equals + 1);
        std::optional<Json> json = TryParseJson(value);
        // "n=5" stores the number 5, "n=abc" the text "abc", and "n=" an empty text. A repeated
        // key replaces the earlier value, and a "user" pair replaces the identity set above.
        parameters[pair.substr(0, equals)] = json ? std::move(*json) : Json(std::string(value));
    }
    return parameters;
}

std::string FormatLocalIso8601(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[40];
    const size_t length = std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S%z", &local);
    std::string out(text, length);
    // strftime writes the offset as +hhmm; ISO 8601's extended form wants +hh:mm.
    if (out.size() >= 5) {
        // "+0100" becomes "+01:00".
        out.insert(out.size() - 2, ":");
    }
    return out;
}

Json ListenerLine(const std::string& key, const Json& record) {
    return Json{{"event", "listener"}, {"key", key}, {"record", record}};
}

Json CallbackLine(const std::string& request, bool success, const Json& record) {
    return Json{
        {"event", "callback"}, {"request", request}, {"success", success}, {"record", record}};
}

Json ErrorLine(Server::ErrorType type, const Server::ErrorData& data) {
    // Stays null when the data holds neither a message nor a time.
    Json text;
    if (const auto* message = std::get_if<std::string>(&data)) {
        text = *message;
    } else if (const auto* time = std::get_if<std::chrono::system_clock::time_point>(&data)) {
        text = FormatLocalIso8601(*time);
    }
    return Json{
        {"event", "error"}, {"type", std::string(Server::ErrorTypeName(type))}, {"data", text}};
}

Json WaitingLine(const std::optional<std::string>& text) {
    return Json{{"event", "waiting"}, {"text", text ? Json(*text) : Json()}};
}

}  // namespace folio::Tools
