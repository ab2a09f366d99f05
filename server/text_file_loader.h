#pragma once
// Downloads one text file (a chapter table) by URL, outside the request channel. Like a
// channel request it waits for the network by itself: a lost connection or a server error
// other than 404 is retried without limit, the first time on the next frame and then paced
// like the channel's resends, while the loader reports "Waiting for connection". A 404 or an unusable answer ends with (false, none) and one
// logged error. Used once per file; main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/clock.h"
#include "platform/http/http_client.h"
#include "server/progress_handle.h"
#include "server/retry_pacing.h"
#include "server/wait_handle.h"
#include "server/wait_text.h"

namespace folio::Server {

class TextFileLoader final : public IProgressHandle, public IWaitHandle {
public:
    using Callback = std::function<void(bool success, std::optional<std::string> text)>;

    TextFileLoader(std::string url, Platform::IHttpClient& http, Translate translate = {},
                   RetryPacingSettings retry = {}, const Clock& clock = Clock::System());
    ~TextFileLoader() override;
    TextFileLoader(const TextFileLoader&) = delete;
    TextFileLoader& operator=(const TextFileLoader&) = delete;

    const std::string& url() const { return url_; }

    void Execute(Callback callback);

    float progress() const override;
    bool isDone() const override { return isDone_; }
    bool NeedToWait() override { return waitForNetwork_; }
    std::optional<std::string> text() const override;

private:
    void Send();
    void OnComplete(Platform::IHttpRequest& http);

    bool isDone_ = false;
    std::string url_;
    Callback callback_;
    std::shared_ptr<Platform::IHttpRequest> request_;
    bool waitForNetwork_ = false;
    Platform::IHttpClient& http_;
    Translate translate_;
    RetryPacing pacing_;
    const Clock& clock_;
    // Counts the calls of Execute.
    uint64_t generation_ = 0;
    // Completions and next-frame retries check it, so they never reach a destroyed loader.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace folio::Server
