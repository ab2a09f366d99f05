/*
 * Lets a test drive the controller and then read what it asked of its collaborators. Overrides
 * store their arguments in public fields, often flattened to one string so that a test can compare
 * whole vectors. Most fields grow in call order, while the reporter's info holds only the current
 * state, since removing a key erases it. Nothing is cleared between calls, so counts cover the
 * whole life of the object.
 */
#pragma once
// Recording doubles of the controller's seams, and a request sender that forwards to the real
// channel while it records what was sent.
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "server/request_sender.h"
#include "story/controller/controller_seams.h"

namespace folio::testing {

class RecordingSender final : public Server::IRequestSender, public Server::IRequestUserInfo {
public:
    // One channel object has to implement both interfaces. Only raw pointers to it are kept, so it
    // must outlive this sender.
    template <class Channel>
    explicit RecordingSender(Channel& channel) : channel_(&channel), user_(&channel) {}
    const Json& user() const override { return user_->user(); }
    std::shared_ptr<Server::IProgressHandle> SendRequest(std::string type,
                                                         Server::RequestParameters parameters,
                                                         Server::OnResponse callback) override {
        // The copy has to come before the forwarding call, which moves type and parameters away.
        // It also means a request is on record before its callback can run.
        sent.push_back({type, parameters});
        return channel_->SendRequest(std::move(type), std::move(parameters), std::move(callback));
    }
    struct Sent {
        std::string type;
        Json parameters;
    };
    // Returns copies in sending order, so a result stays valid when later requests grow the sent
    // vector.
    std::vector<Sent> Of(std::string_view type) const {
        std::vector<Sent> out;
        for (const Sent& s : sent) {
            if (s.type == type) {
                out.push_back(s);
            }
        }
        return out;
    }
    std::vector<Sent> sent;

private:
    Server::IRequestSender* channel_;
    const Server::IRequestUserInfo* user_;
};

class RecordingErrorReporter final : public Reader::IErrorReporter {
public:
    void SetInfo(std::string_view key, const Json& value) override { info[std::string(key)] = value; }
    void RemoveInfo(std::string_view key) override { info.erase(std::string(key)); }
    void ShowErrorMessage(std::string_view message, Server::ErrorType type) override {
        // Gives entries such as "FatalClient: Read novel error".
        shown.push_back(std::string(Server::ErrorTypeName(type)) + ": " + std::string(message));
    }
    Json info = Json::object();
    std::vector<std::string> shown;
};

class RecordingNovelLoader final : public Reader::INovelLoader {
public:
    void LoadMenu(const std::optional<std::string>& novelKey) override {
        // A missing key is recorded as an empty string, so the two cannot be told apart here.
        menus.push_back(novelKey.value_or(""));
    }
    void PrepareLoad(const Server::NovelInfo& novel) override { prepared.push_back(novel); }
    std::vector<std::string> menus;
    std::vector<Server::NovelInfo> prepared;
};

class RecordingDialog final : public Reader::IMessageDialog {
public:
    void Show(std::string text, std::string button, std::function<void()> onClosed) override {
        shown.push_back(text + " [" + button + "]");
        // Keeps only the latest callback and does not run it. The test calls close() to act as the
        // reader dismissing the dialog, which is valid only after a Show.
        close = std::move(onClosed);
    }
    std::vector<std::string> shown;
    std::function<void()> close;
};

class RecordingAnalytics final : public Reader::IReadChapterAnalytics {
public:
    void ChapterRead(const std::optional<std::string>& key, int32_t chapter) override {
        // Key "harbor-light" with chapter 1 is recorded as "harbor-light/1".
        read.push_back(key.value_or("") + "/" + std::to_string(chapter));
    }
    std::vector<std::string> read;
};

}  // namespace folio::testing
