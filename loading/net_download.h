#pragma once
// The download of a shared picture or sound: one GET of the handle's URL whose completion
// reaches the handle only while it lives; connection errors and HTTP errors other than 404 are
// tried again on the next frame, without limit, until the handle goes or gives the retry up.

#include <memory>

#include "engine/update_manager.h"
#include "loading/net_cache.h"
#include "platform/http/http_client.h"

namespace folio::Loading {

inline bool IsRetried(const Platform::IHttpRequest& request) {
    return request.result() == Platform::HttpResult::ConnectionError ||
           (request.result() == Platform::HttpResult::ProtocolError && request.responseCode() != 404);
}

// `complete(cache, handle, request)` runs for an answer that is not retried.
template <class Handle, class Complete>
void SendDownload(NetResourceCache& cache, const std::shared_ptr<Handle>& handle, Complete complete) {
    std::weak_ptr<Handle> weak = handle;
    handle->request = cache.http().Get(handle->url, [&cache, weak, complete](Platform::IHttpRequest& request) {
        auto alive = weak.lock();
        if (!alive) {
            return;
        }
        if (!IsRetried(request)) {
            complete(cache, alive, request);
            return;
        }
        alive->request = nullptr;
        alive->retryPending = true;
        Engine::UpdateManager::CallOnNextFrame([&cache, weak, complete] {
            auto again = weak.lock();
            if (again && again->retryPending) {
                again->retryPending = false;
                SendDownload(cache, again, complete);
            }
        });
    });
}

}  // namespace folio::Loading
