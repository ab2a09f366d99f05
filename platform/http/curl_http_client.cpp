/*
 * Runs HTTP GETs on one libcurl multi handle, without a thread of its own: transfers advance when
 * the owner calls Poll. Get puts a transfer in active_; Poll lets curl work, settles the ended
 * ones, moves them to finished_ and then runs their completions. Cookies, name lookups and TLS
 * sessions pass between transfers through one share handle. Callers hold transfers by shared
 * pointer, so a transfer can outlive the client, which cuts the link when it goes.
 */
#include "platform/http/curl_http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "core/log.h"

namespace folio::Platform {

namespace {

// A throw leaves the flag unset, so the next client tries the initialisation again.
void EnsureCurlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw std::runtime_error("libcurl could not be initialised");
        }
    });
}

// CURLE_WRITE_ERROR is also what curl reports after OnWrite refuses data, so an oversized answer
// counts as a processing error. Timeouts, TLS failures and too many redirects fall under the
// default.
HttpResult Classify(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return HttpResult::Success;
        case CURLE_WRITE_ERROR:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_FILESIZE_EXCEEDED:
        case CURLE_OUT_OF_MEMORY:
            return HttpResult::DataProcessingError;
        default:
            return HttpResult::ConnectionError;
    }
}

}  // namespace

std::string_view HttpResultName(HttpResult result) {
    switch (result) {
        case HttpResult::InProgress:
            return "InProgress";
        case HttpResult::Success:
            return "Success";
        case HttpResult::ConnectionError:
            return "ConnectionError";
        case HttpResult::ProtocolError:
            return "ProtocolError";
        case HttpResult::DataProcessingError:
            return "DataProcessingError";
    }
    return "Unknown";
}

// One GET and its answer. The easy handle holds raw pointers to this object and its error buffer,
// so the handle has to be released no later than the object.
class CurlHttpClient::Transfer final : public HttpRequestState {
public:
    Transfer(CurlHttpClient& client, HttpCompletion onComplete)
        : client_(&client), onComplete_(std::move(onComplete)) {
        errorBuffer_[0] = '\0';
    }

    ~Transfer() override { ReleaseEasy(); }

    // Dropping the completion first keeps it from running even if the transfer has already ended
    // and waits in finished_. Such a transfer has no easy handle any more, so there is nothing to
    // take from the client.
    void Abort() override {
        aborted_ = true;
        onComplete_ = nullptr;
        if (client_ != nullptr && easy_ != nullptr) {
            client_->Detach(*this);
        }
    }

    bool Start(std::string_view url, const Options& options, CURLSH* share) {
        easy_ = curl_easy_init();
        if (easy_ == nullptr) {
            return false;
        }
        // A view need not end in a zero as curl requires, and ErrorText needs the URL later.
        url_.assign(url);
        curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
        curl_easy_setopt(easy_, CURLOPT_SHARE, share);
        // Keeps curl from using signals for its timeouts, which would disturb a program with
        // several threads.
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
        curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, options.maxRedirects);
        curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!options.caFile.empty()) {
            curl_easy_setopt(easy_, CURLOPT_CAINFO, options.caFile.c_str());
        }
        curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(options.connectTimeout.count()));
        curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
        // Less than one byte a second for the stall time ends the transfer. curl takes this time
        // in seconds, unlike the two timeouts above.
        curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME,
                         static_cast<long>(options.stallTimeout.count()));
        // An empty cookie file switches the cookie engine on without reading any file.
        curl_easy_setopt(easy_, CURLOPT_COOKIEFILE, "");
        // gzip only: every server speaks it and it is cheap to produce; offering brotli lets
        // some servers spend far longer compressing a small JSON answer than sending it.
        curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "gzip");
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        // curl calls the progress function only when this is 0.
        curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
        curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
        maxBodyBytes_ = options.maxBodyBytes;
        return true;
    }

    // Settles the result while the easy handle still exists, since the status must be read before
    // the release. To curl a 404 is a success; the check on 400 turns it into ProtocolError with
    // "HTTP 404". The status stays 0 when no answer came or the handle was never made.
    void Finish(CURLcode code) {
        long status = 0;
        if (easy_ != nullptr) {
            curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        }
        responseCode_ = status;
        result_ = Classify(code);
        if (result_ == HttpResult::Success && status >= 400) {
            result_ = HttpResult::ProtocolError;
            error_ = "HTTP " + std::to_string(status);
        } else if (result_ == HttpResult::DataProcessingError && overLimit_) {
            error_ = "The answer is larger than the client accepts";
        } else if (result_ != HttpResult::Success) {
            error_ = ErrorText(code);
        }
        // Covers answers of unknown length, whose progress never moved. After other failures the
        // progress stays where it stopped.
        if (result_ == HttpResult::Success || result_ == HttpResult::ProtocolError) {
            uploadProgress_ = 1.0f;
            downloadProgress_ = 1.0f;
        }
        ReleaseEasy();
    }

    // The completion is moved out before the call, so it runs at most once and what it captured is
    // freed afterwards.
    void Deliver() {
        if (aborted_ || !onComplete_) {
            return;
        }
        HttpCompletion completion = std::move(onComplete_);
        onComplete_ = nullptr;
        completion(*this);
    }

    CURL* easy() const { return easy_; }
    // Clearing the client pointer makes a later Abort harmless when the client is gone but a
    // caller still holds the request.
    void DetachFromClient() {
        client_ = nullptr;
        aborted_ = true;
        onComplete_ = nullptr;
        ReleaseEasy();
    }

private:
    // curl's own texts name hosts and ports at most; anything that might echo the URL (which
    // can carry a token) falls back to the generic text of the code.
    std::string ErrorText(CURLcode code) const {
        std::string detail = errorBuffer_;
        // Both the whole URL and its part from '?' on are looked for, so a text quoting only
        // "?id=5" is caught too.
        const size_t query = url_.find('?');
        const bool echoesUrl =
            detail.find(url_) != std::string::npos ||
            (query != std::string::npos && detail.find(url_.substr(query)) != std::string::npos);
        if (detail.empty() || echoesUrl) {
            return curl_easy_strerror(code);
        }
        return detail;
    }

    void ReleaseEasy() {
        if (easy_ != nullptr) {
            curl_easy_cleanup(easy_);
            easy_ = nullptr;
        }
    }

    // Returning fewer bytes than given makes curl end the transfer; overLimit_ then tells Finish
    // why. The limit counts unpacked bytes and may be reached exactly: with a limit of 10 and 8
    // held, 2 more are taken and 3 are refused.
    static size_t OnWrite(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        if (transfer->body_.size() + bytes > transfer->maxBodyBytes_) {
            transfer->overLimit_ = true;
            return 0;
        }
        transfer->body_.append(data, bytes);
        return bytes;
    }

    // A total of 0 means the size is not known, so the download share then waits for Finish; 50 of
    // 200 bytes gives 0.25. Any return value but 0 would, as a rule, abort the transfer.
    static int OnProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                          curl_off_t ulNow) {
        auto* transfer = static_cast<Transfer*>(self);
        const bool receiving = dlTotal > 0 || dlNow > 0;
        if (ulTotal > 0) {
            transfer->uploadProgress_ = static_cast<float>(ulNow) / static_cast<float>(ulTotal);
        } else if (receiving) {
            // A GET has nothing to upload: its request is sent once the answer starts.
            transfer->uploadProgress_ = 1.0f;
        }
        if (dlTotal > 0) {
            transfer->downloadProgress_ =
                std::min(1.0f, static_cast<float>(dlNow) / static_cast<float>(dlTotal));
        }
        return 0;
    }

    CurlHttpClient* client_;
    HttpCompletion onComplete_;
    CURL* easy_ = nullptr;
    std::string url_;
    char errorBuffer_[CURL_ERROR_SIZE];
    size_t maxBodyBytes_ = 0;
    bool aborted_ = false;
    bool overLimit_ = false;
};

CurlHttpClient::CurlHttpClient() : CurlHttpClient(Options{}) {}

CurlHttpClient::CurlHttpClient(Options options) : options_(std::move(options)) {
    EnsureCurlGlobalInit();
    multi_ = curl_multi_init();
    share_ = curl_share_init();
    if (multi_ == nullptr || share_ == nullptr) {
        throw std::runtime_error("libcurl could not create its handles");
    }
    // No lock functions are set, so all handles using this share must stay on one thread.
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

// Completions still waiting are dropped without running. Easy handles must leave the multi handle
// and be freed before the share goes, because curl refuses to free a share in use.
CurlHttpClient::~CurlHttpClient() {
    for (auto& transfer : active_) {
        curl_multi_remove_handle(multi_, transfer->easy());
        transfer->DetachFromClient();
    }
    for (auto& transfer : finished_) {
        transfer->DetachFromClient();
    }
    curl_multi_cleanup(multi_);
    curl_share_cleanup(share_);
}

std::shared_ptr<IHttpRequest> CurlHttpClient::Get(std::string_view url, HttpCompletion onComplete) {
    auto transfer = std::make_shared<Transfer>(*this, std::move(onComplete));
    // CURLE_FAILED_INIT becomes ConnectionError, and the completion waits for Poll, so it does not
    // run inside this call.
    if (!transfer->Start(url, options_, share_) ||
        curl_multi_add_handle(multi_, transfer->easy()) != CURLM_OK) {
        // Reported like any broken transfer, on the next poll.
        transfer->Finish(CURLE_FAILED_INIT);
        finished_.push_back(transfer);
        return transfer;
    }
    active_.push_back(transfer);
    return transfer;
}

void CurlHttpClient::Detach(Transfer& transfer) {
    auto it = std::find_if(active_.begin(), active_.end(),
                           [&](const auto& t) { return t.get() == &transfer; });
    if (it == active_.end()) {
        return;
    }
    curl_multi_remove_handle(multi_, transfer.easy());
    // The list may hold the last reference, so this one keeps the transfer alive until it has been
    // detached.
    std::shared_ptr<Transfer> keep = std::move(*it);
    active_.erase(it);
    keep->DetachFromClient();
}

// The cookies live in the share, so a short-lived handle attached to it can erase them for all
// transfers.
void CurlHttpClient::ClearCookieCache() {
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        return;
    }
    curl_easy_setopt(easy, CURLOPT_SHARE, share_);
    curl_easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");
    curl_easy_cleanup(easy);
}

// Waits for network activity or until the time is up; the completions still need a Poll. With no
// active transfer it returns at once.
void CurlHttpClient::Wait(std::chrono::milliseconds most) {
    if (!active_.empty()) {
        curl_multi_poll(multi_, nullptr, 0, static_cast<int>(most.count()), nullptr);
    }
}

void CurlHttpClient::Poll() {
    if (!active_.empty()) {
        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            // Both values are copied first because removing the handle makes the message invalid.
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            auto it = std::find_if(active_.begin(), active_.end(),
                                   [&](const auto& t) { return t->easy() == easy; });
            if (it == active_.end()) {
                continue;
            }
            // The handle has to leave the multi handle before Finish frees it.
            curl_multi_remove_handle(multi_, easy);
            (*it)->Finish(code);
            finished_.push_back(std::move(*it));
            active_.erase(it);
        }
    }
    // Completions may start or abort transfers, so they run after curl is left alone, from
    // a list of their own. A throwing completion ends only itself.
    std::vector<std::shared_ptr<Transfer>> ended;
    // A Get that fails inside a completion adds to the emptied finished_, so it is delivered on
    // the next Poll and this loop's list does not change.
    ended.swap(finished_);
    for (auto& transfer : ended) {
        try {
            transfer->Deliver();
        } catch (...) {
            Log::Exception(std::current_exception());
        }
    }
}

}  // namespace folio::Platform
