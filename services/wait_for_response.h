#pragma once
// The wait indicator's model: everything the player might have to wait for (the request
// channel, downloads, reward confirmations, the review prompt) as wait handles, polled every
// frame in registration order (the scene's `waitFor` first). The first waiting handle with a
// text names it; a change of the state or the text is raised once. Handles added at run time
// are held weakly: one that goes away stops counting. Nothing is allocated per frame while
// the state stays the same.

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/event.h"
#include "engine/component.h"
#include "server/wait_handle.h"
#include "ui/wait_indicator.h"

namespace folio::Common {

class WaitForResponse : public Engine::Component, public UI::IWaitIndicator {
public:
    using WaitSource = std::variant<Server::IWaitHandleContainer*, Server::IWaitHandle*>;

    // The scene's sources (not owned): containers give their handle, handles count as they are.
    explicit WaitForResponse(std::vector<WaitSource> waitFor = {});

    // Set by the novel loader: false while loading, true while reading.
    bool dontDisturbFlag = false;
    bool dontDisturb() const override { return dontDisturbFlag; }
    folio::Event<bool, const std::string&>& onStateChanged() override { return stateChanged_; }
    std::weak_ptr<const void> IndicatorAlive() const override { return LivenessToken(); }

    void AddHandle(const std::shared_ptr<Server::IWaitHandle>& handle);
    void RemoveHandle(const Server::IWaitHandle* handle);

    bool lastState() const { return lastState_; }
    const std::optional<std::string>& lastText() const { return lastText_; }
    // One poll of every handle (done in every Update).
    void Poll();

protected:
    void Update(float) override { Poll(); }

private:
    struct Watched {
        Server::IWaitHandle* fixed = nullptr;
        std::weak_ptr<Server::IWaitHandle> added;
    };
    std::vector<Watched> handles_;
    folio::Event<bool, const std::string&> stateChanged_;
    bool lastState_ = false;
    std::optional<std::string> lastText_;
    // The last untranslated text and its translation, so a text that stays is translated once.
    std::string sourceText_;
    std::string translated_;
};

}  // namespace folio::Common
