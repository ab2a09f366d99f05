#include "server/text_file_loader.h"

#include <utility>

#include "core/log.h"
#include "platform/http/url_redact.h"

namespace folio::Server {

namespace {

constexpr int64_t NOT_FOUND = 404;

bool ShouldRetry(const Platform::IHttpRequest& http) {
    switch (http.result()) {
        case Platform::HttpResult::ConnectionError:
            return true;
        case Platform::HttpResult::ProtocolError:
            return http.responseCode() != NOT_FOUND;
        default:
            return false;
    }
}

}  // namespace

TextFileLoader::TextFileLoader(std::string url, Platform::IHttpClient& http, Translate translate,
                               RetryPacingSettings retry, const Clock& clock)
    : url_(std::move(url)),
      http_(http),
      translate_(std::move(translate)),
      pacing_(retry),
      clock_(clock) {}

TextFileLoader::~TextFileLoader() {
    if (request_ != nullptr) {
        request_->Abort();
    }
}

void TextFileLoader::Execute(Callback callback) {
    // Starting over drops the attempt in flight, so one result never reaches two callbacks.
    if (request_ != nullptr) {
        request_->Abort();
        request_.reset();
    }
    isDone_ = false;
    callback_ = std::move(callback);
    pacing_.Reset();
    ++generation_;
    Send();
}

float TextFileLoader::progress() const {
    if (isDone_) {
        return 1.0f;
    }
    if (request_ == nullptr) {
        return 0.0f;
    }
    return request_->uploadProgress() * 0.5f + request_->downloadProgress() * 0.5f;
}

std::optional<std::string> TextFileLoader::text() const {
    if (!waitForNetwork_) {
        return std::nullopt;
    }
    return WaitingForConnectionText(translate_);
}

void TextFileLoader::Send() {
    // A retry that was due when Execute started over finds the new attempt under way.
    if (request_ != nullptr) {
        return;
    }
    request_ =
        http_.Get(url_, [this, alive = std::weak_ptr<int>(alive_)](Platform::IHttpRequest& http) {
            if (!alive.expired()) {
                OnComplete(http);
            }
        });
}

void TextFileLoader::OnComplete(Platform::IHttpRequest& http) {
    if (ShouldRetry(http)) {
        request_.reset();
        waitForNetwork_ = true;
        // Never within the frame of the failure; later retries wait longer each time.
        // A retry due after Execute started over belongs to the dropped attempt.
        CallOnFrameWhenDue(clock_, clock_.Now() + pacing_.NextWait(), alive_,
                           [this, generation = generation_] {
                               if (generation == generation_) {
                                   Send();
                               }
                           });
        return;
    }
    waitForNetwork_ = false;
    bool success = true;
    std::optional<std::string> text;
    if (http.result() == Platform::HttpResult::Success) {
        text.emplace(http.text());
    } else {
        success = false;
        // The URL may carry credentials in its query; the log gets the file's address only.
        Log::Error("Failed load: " + Platform::RedactUrl(url_) + "\n" + std::string(http.error()));
    }
    request_.reset();
    Callback callback = std::move(callback_);
    callback_ = nullptr;
    isDone_ = true;
    if (callback) {
        callback(success, std::move(text));
    }
}

}  // namespace folio::Server
