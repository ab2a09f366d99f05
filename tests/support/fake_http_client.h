/*
 * Get hands back a request and keeps a shared reference to it, so the test can inspect or end it
 * even after the caller lets go. Ending a request stores its result at once and queues it; Poll
 * then delivers the queue in the order the requests were ended, not the order they were made.
 */
#pragma once
// An IHttpClient that sends nothing: the test sees every GET and decides when and how each
// one ends. Completions run on the next Poll(), as with the real client.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/http/http_client.h"

namespace folio::testing {

class FakeHttpRequest final : public Platform::HttpRequestState {
public:
    FakeHttpRequest(std::string url, Platform::HttpCompletion onComplete)
        : url_(std::move(url)), onComplete_(std::move(onComplete)) {}

    const std::string& url() const { return url_; }
    bool aborted() const { return aborted_; }

    // Dropping the completion is what silences the request: it can still be ended and polled, but
    // Deliver finds nothing to call.
    void Abort() override {
        aborted_ = true;
        onComplete_ = nullptr;
    }

    void SetProgress(float upload, float download) {
        uploadProgress_ = upload;
        downloadProgress_ = download;
    }
    void End(Platform::HttpResult result, int64_t code, std::string body, std::string error) {
        result_ = result;
        responseCode_ = code;
        body_ = std::move(body);
        error_ = std::move(error);
    }
    void Deliver() {
        // The completion is moved out and cleared before it runs, so it runs at most once even if
        // the request is ended twice, and it may call Abort on its own request without destroying
        // the function being executed.
        if (auto completion = std::move(onComplete_)) {
            onComplete_ = nullptr;
            completion(*this);
        }
    }

private:
    std::string url_;
    Platform::HttpCompletion onComplete_;
    bool aborted_ = false;
};

class FakeHttpClient final : public Platform::IHttpClient {
public:
    std::shared_ptr<Platform::IHttpRequest> Get(std::string_view url,
                                                Platform::HttpCompletion onComplete) override {
        auto request = std::make_shared<FakeHttpRequest>(std::string(url), std::move(onComplete));
        requests_.push_back(request);
        return request;
    }
    void ClearCookieCache() override { ++cookieClears_; }
    void Poll() override {
        std::vector<std::shared_ptr<FakeHttpRequest>> ready;
        // The swap empties ready_ before any completion runs. A request ended from inside a
        // completion joins the new list, waits for the following Poll and cannot disturb this
        // loop.
        ready.swap(ready_);
        for (auto& request : ready) {
            request->Deliver();
        }
    }

    // Every GET ever made, oldest first.
    const std::vector<std::shared_ptr<FakeHttpRequest>>& requests() const { return requests_; }
    FakeHttpRequest& last() { return *requests_.back(); }
    int cookieClears() const { return cookieClears_; }

    // Ends the newest GET; its completion runs on the next Poll().
    void Answer(std::string body, int64_t status = 200) {
        // Before the first GET, size() - 1 wraps to a huge index and the at() in FinishAt throws
        // std::out_of_range.
        AnswerAt(requests_.size() - 1, std::move(body), status);
    }
    // Ends the GET made `index`-th (0 is the first), even one its caller aborted since.
    void AnswerAt(size_t index, std::string body, int64_t status = 200) {
        // A status of 400 or more becomes ProtocolError but keeps its body, so 404 is an error and
        // 304 a success.
        const auto result =
            status >= 400 ? Platform::HttpResult::ProtocolError : Platform::HttpResult::Success;
        FinishAt(index, result, status, std::move(body), status >= 400 ? "HTTP error" : "");
    }
    void FailConnection() { Finish(Platform::HttpResult::ConnectionError, 0, "", "refused"); }
    void Finish(Platform::HttpResult result, int64_t code, std::string body, std::string error) {
        FinishAt(requests_.size() - 1, result, code, std::move(body), std::move(error));
    }
    void FinishAt(size_t index, Platform::HttpResult result, int64_t code, std::string body,
                  std::string error) {
        requests_.at(index)->End(result, code, std::move(body), std::move(error));
        ready_.push_back(requests_.at(index));
    }

private:
    // Entries are not removed, so an index given to AnswerAt keeps meaning the same GET.
    std::vector<std::shared_ptr<FakeHttpRequest>> requests_;
    std::vector<std::shared_ptr<FakeHttpRequest>> ready_;
    int cookieClears_ = 0;
};

}  // namespace folio::testing
