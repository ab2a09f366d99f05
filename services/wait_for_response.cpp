/*
 * Merges many wait handles into one state and one text, and raises an event only when either
 * differs from the last one raised. Fixed handles are used through plain pointers and must outlive
 * this object, while added ones are locked anew in each poll.
 */
#include "services/wait_for_response.h"

#include <algorithm>

#include "user/local.h"

namespace folio::Common {

WaitForResponse::WaitForResponse(std::vector<WaitSource> waitFor) : Component(Engine::Tick::Update) {
    for (const WaitSource& source : waitFor) {
        Server::IWaitHandle* handle = nullptr;
        if (auto* const* container = std::get_if<Server::IWaitHandleContainer*>(&source)) {
            handle = *container != nullptr ? &(*container)->GetWaitHandle() : nullptr;
        } else {
            handle = std::get<Server::IWaitHandle*>(source);
        }
        if (handle != nullptr) {
            handles_.push_back({handle, {}});
        }
    }
}

void WaitForResponse::AddHandle(const std::shared_ptr<Server::IWaitHandle>& handle) {
    if (handle) {
        handles_.push_back({nullptr, handle});
    }
}

void WaitForResponse::RemoveHandle(const Server::IWaitHandle* handle) {
    std::erase_if(handles_, [handle](const Watched& w) {
        return w.fixed == handle || (w.fixed == nullptr && w.added.lock().get() == handle);
    });
}

void WaitForResponse::Poll() {
    bool state = false;
    bool hasText = false;
    // Removing gone handles only when there are any keeps the idle poll free of work.
    bool anyGone = false;
    for (Watched& w : handles_) {
        // Shares ownership for this pass of the loop, so an added handle cannot be destroyed
        // between the lock and the calls on it.
        std::shared_ptr<Server::IWaitHandle> held;
        Server::IWaitHandle* handle = w.fixed;
        if (handle == nullptr) {
            held = w.added.lock();
            handle = held.get();
            if (handle == nullptr) {
                anyGone = true;
                continue;
            }
        }
        if (!handle->NeedToWait()) {
            continue;
        }
        // A waiting handle without a text sets the state, but the search goes on for one that can
        // name the wait.
        state = true;
        const std::optional<std::string> text = handle->text();
        if (text && !text->empty()) {
            if (*text != sourceText_) {
                sourceText_ = *text;
                translated_ = Lang::Local::Tr(sourceText_);
            }
            hasText = true;
            break;
        }
    }
    if (anyGone) {
        std::erase_if(handles_, [](const Watched& w) { return w.fixed == nullptr && w.added.expired(); });
    }
    // A text that disappears counts as a change too: if "Loading" was shown and only a textless
    // handle still waits, the state stays true and the event is raised with an empty string.
    const bool textChanged = hasText ? (!lastText_ || *lastText_ != translated_) : lastText_.has_value();
    if (state == lastState_ && !textChanged) {
        return;
    }
    // Stored before the event, so a listener that reads lastState() or lastText() gets the new
    // values.
    lastState_ = state;
    if (hasText) {
        lastText_ = translated_;
    } else {
        lastText_.reset();
    }
    stateChanged_.Invoke(state, hasText ? translated_ : std::string());
}

}  // namespace folio::Common
