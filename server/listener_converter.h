#pragma once
// Listens on the channel for one record key and hands every record, converted, to its
// listener, until disposed (or destroyed). A conversion that throws ends that answer as a
// FatalClient error of the channel.

#include <functional>
#include <string>
#include <utility>

#include "core/disposable.h"
#include "core/json.h"
#include "server/request_sender.h"

namespace folio::Server {

template <class T>
class ListenerConverter final : public IDisposable {
public:
    using Converter = std::function<T(const Json& node)>;
    using OnResult = std::function<void(const T& value)>;

    ListenerConverter(std::string key, Converter converter, IResponseCallbacksContainer& container,
                      OnResult callback)
        : key_(std::move(key)),
          converter_(std::move(converter)),
          container_(&container),
          callback_(std::move(callback)) {
        handle_ =
            container.AddResponseListener(key_, [this](const Json& node) { OnResponse(node); });
    }
    ~ListenerConverter() override { Dispose(); }
    ListenerConverter(const ListenerConverter&) = delete;
    ListenerConverter& operator=(const ListenerConverter&) = delete;

    const std::string& key() const { return key_; }

    void Dispose() override {
        if (container_ != nullptr) {
            container_->RemoveResponseListener(key_, handle_);
            container_ = nullptr;
        }
    }

private:
    void OnResponse(const Json& node) {
        T value = converter_(node);
        if (callback_) {
            callback_(value);
        }
    }

    std::string key_;
    Converter converter_;
    IResponseCallbacksContainer* container_;
    OnResult callback_;
    ResponseListenerHandle handle_ = 0;
};

}  // namespace folio::Server
