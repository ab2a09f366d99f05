#pragma once
// The message families through the real channel and a loopback server: a signed-in user,
// canned records per request name, and the parameters as they arrived on the wire.

#include <string>
#include <utility>
#include <vector>

#include "tests/server/channel_fixture.h"

namespace folio::testing {

using WireParameters = std::vector<std::pair<std::string, std::string>>;

inline std::string PercentDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

class MessagesTest : public ChannelTest {
protected:
    MessagesTest() { requests.SetUser("android", "7", "tok", "en"); }

    static std::string UserText() {
        return R"({"platform":"android","uid":"7","token":"tok","lang":"en"})";
    }

    // Answers the next `name` request with these records under "result".
    void Answer(const std::string& name, const Json& result) {
        Script(name, {{200, Json{{"success", true}, {"result", result}}.dump()}});
    }
    void AnswerOwn(const std::string& name, const Json& record) {
        Answer(name, Json{{name, record}});
    }

    // Ticks until the request just queued has ended.
    void Finish() {
        ASSERT_TRUE(frames.TickUntil(
            [&] { return server.hits() > hitsBefore_ && !requests.hasActiveRequest(); }));
        hitsBefore_ = server.hits();
    }

    // The last request's name and own parameters, decoded, without the fixed ones.
    std::pair<std::string, WireParameters> LastRequest() const {
        const std::string target = server.targets().back();
        std::string_view query = std::string_view(target).substr(target.find('?') + 1);
        std::string name;
        WireParameters parameters;
        int index = 0;
        while (!query.empty()) {
            size_t amp = query.find('&');
            std::string_view pair = query.substr(0, amp);
            size_t eq = pair.find('=');
            std::string key(pair.substr(0, eq));
            std::string value = PercentDecode(pair.substr(eq + 1));
            if (index == 0) {
                name = value;
            } else if (index >= 4) {
                parameters.emplace_back(key, value);
            }
            ++index;
            query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        }
        return {name, parameters};
    }

    std::vector<Server::ErrorType> ErrorTypes() const {
        std::vector<Server::ErrorType> types;
        for (const auto& error : errors) {
            types.push_back(error.type);
        }
        return types;
    }

private:
    size_t hitsBefore_ = 0;
};

}  // namespace folio::testing
