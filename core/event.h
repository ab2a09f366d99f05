#pragma once
// Multicast event. Add returns a handle; Remove(handle) removes exactly that subscriber.
// Invoking is safe while subscribers add or remove themselves (or others): removed
// subscribers are not called any more, subscribers added during an invocation are first
// called by the next one. Each callback lives in its own heap cell, so growing the list
// never moves a callback that is running. Invoking allocates nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace folio {

using EventHandle = uint64_t;

template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    EventHandle Add(Callback callback) {
        EventHandle handle = next_++;
        subscribers_.push_back({handle, std::make_unique<Callback>(std::move(callback))});
        return handle;
    }

    void Remove(EventHandle handle) {
        for (auto& subscriber : subscribers_) {
            if (subscriber.handle == handle) {
                subscriber.handle = 0;
                hasRemoved_ = true;
            }
        }
        Compact();
    }

    void Clear() {
        for (auto& subscriber : subscribers_) {
            subscriber.handle = 0;
        }
        hasRemoved_ = true;
        Compact();
    }

    template <class... CallArgs>
    void Invoke(CallArgs&&... args) {
        ++depth_;
        struct DepthGuard {
            Event* self;
            ~DepthGuard() {
                --self->depth_;
                self->Compact();
            }
        } guard{this};
        const size_t count = subscribers_.size();
        for (size_t i = 0; i < count; ++i) {
            if (subscribers_[i].handle == 0) {
                continue;
            }
            Callback* callback = subscribers_[i].callback.get();
            if (*callback) {
                (*callback)(args...);
            }
        }
    }

    // One-shot form: the list is cleared before the subscribers are called.
    template <class... CallArgs>
    void InvokeOnce(CallArgs&&... args) {
        std::vector<Subscriber> taken;
        for (auto& subscriber : subscribers_) {
            if (subscriber.handle != 0) {
                taken.push_back(std::move(subscriber));
            }
        }
        Clear();
        for (auto& subscriber : taken) {
            if (*subscriber.callback) {
                (*subscriber.callback)(args...);
            }
        }
        // Called from inside an Invoke, one of these may be the callback still running.
        if (depth_ > 0) {
            for (auto& subscriber : taken) {
                retired_.push_back(std::move(subscriber));
            }
        }
    }

    bool Empty() const {
        for (const auto& subscriber : subscribers_) {
            if (subscriber.handle != 0) {
                return false;
            }
        }
        return true;
    }

private:
    struct Subscriber {
        EventHandle handle;
        std::unique_ptr<Callback> callback;
    };

    void Compact() {
        if (depth_ == 0 && hasRemoved_) {
            std::erase_if(subscribers_, [](const Subscriber& s) { return s.handle == 0; });
            hasRemoved_ = false;
        }
        if (depth_ == 0) {
            retired_.clear();
        }
    }

    std::vector<Subscriber> subscribers_;
    std::vector<Subscriber> retired_;
    EventHandle next_ = 1;
    int depth_ = 0;
    bool hasRemoved_ = false;
};

}  // namespace folio
