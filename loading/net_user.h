#pragma once
// What NetTexture and NetAudioClip share: a user object per URL that counts itself on the
// shared handle of that URL while it is loaded, and waits through a relay on the handle's
// one-shot onLoad. `Policy` names the handle's map, its value and how a handle is made and
// dropped.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/event.h"

namespace folio::Loading {

class NetResourceCache;

template <class Policy>
class NetUser {
public:
    using Handle = typename Policy::Handle;
    using Value = typename Policy::Value;
    using Callback = std::function<void(const Value&)>;

    NetUser(NetResourceCache& cache, std::string url) : cache_(cache), url_(std::move(url)) {}
    ~NetUser() { Unload(); }
    NetUser(const NetUser&) = delete;
    NetUser& operator=(const NetUser&) = delete;

    const std::string& url() const { return url_; }
    // Whether a callback is waiting.
    bool pending() const { return static_cast<bool>(onLoad_); }

    // Asks for the value: the callback runs once, at once when it is in memory, else when it
    // arrives. Asking again replaces the waiting callback and counts the user once.
    void Load(Callback onLoad) {
        onLoad_ = std::move(onLoad);
        auto& map = Policy::Map(cache_);
        if (auto it = map.find(url_); it != map.end()) {
            Handle& shared = *it->second;
            if (!counted_) {
                ++shared.useCounter;
                counted_ = true;
            }
            if (shared.isLoaded) {
                Deliver(Policy::ValueOf(shared));
            } else if (relay_ == 0) {
                relay_ = shared.onLoad.Add(Relay());
            }
            return;
        }
        counted_ = true;
        relay_ = 0;
        // The handle may call back at once (a picture read from disk), so it is stored first.
        auto handle = std::make_shared<Handle>(url_);
        relay_ = handle->onLoad.Add(Relay());
        map.emplace(url_, handle);
        Policy::Start(cache_, handle);
    }

    // Drops this user's interest; a waiting callback is not called any more. The last user
    // frees the value and gives up its download.
    void Unload() {
        onLoad_ = nullptr;
        if (!counted_) {
            return;
        }
        counted_ = false;
        auto& map = Policy::Map(cache_);
        auto it = map.find(url_);
        if (it == map.end()) {
            return;
        }
        std::shared_ptr<Handle> shared = it->second;
        if (relay_ != 0) {
            shared->onLoad.Remove(relay_);
            relay_ = 0;
        }
        if (--shared->useCounter <= 0) {
            map.erase(it);
            Policy::Drop(cache_, *shared);
        }
    }

private:
    std::function<void(const Value&)> Relay() {
        return [this](const Value& value) {
            relay_ = 0;
            Deliver(value);
        };
    }
    void Deliver(const Value& value) {
        Callback callback = std::move(onLoad_);
        onLoad_ = nullptr;
        if (callback) {
            callback(value);
        }
    }

    NetResourceCache& cache_;
    std::string url_;
    Callback onLoad_;
    EventHandle relay_ = 0;
    bool counted_ = false;
};

}  // namespace folio::Loading
