#pragma once
// `IHttpClient` on libcurl's multi interface. All transfers share one connection cache, one
// DNS cache and one cookie jar. TLS peers and host names are always verified; only http and
// https are spoken, redirects included.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/http/http_client.h"

namespace folio::Platform {

class CurlHttpClient final : public IHttpClient {
public:
    struct Options {
        std::chrono::milliseconds connectTimeout{10'000};
        // A transfer that moves less than one byte per second for this long is broken off
        // as a connection error, so a dead peer cannot hold a request forever.
        std::chrono::seconds stallTimeout{30};
        // A transfer not ended after this long is broken off as a connection error; 0 lets
        // a transfer that keeps moving take as long as it needs.
        std::chrono::milliseconds totalTimeout{0};
        // Larger bodies end as a data processing error instead of exhausting memory.
        size_t maxBodyBytes = size_t{256} << 20;
        long maxRedirects = 5;
        // Extra certificate authorities to trust (a PEM file), for private deployments.
        std::string caFile;
    };

    CurlHttpClient();
    explicit CurlHttpClient(Options options);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    std::shared_ptr<IHttpRequest> Get(std::string_view url, HttpCompletion onComplete) override;
    void ClearCookieCache() override;
    void Poll() override;

    // Transfers started and not yet ended.
    size_t activeCount() const { return active_.size(); }
    // Sleeps until a transfer has something to do or `most` has passed; returns at once when
    // none is under way. For loops that would otherwise spin while they wait for the network.
    void Wait(std::chrono::milliseconds most);

    class Transfer;

private:
    friend class Transfer;
    void Detach(Transfer& transfer);

    Options options_;
    void* multi_ = nullptr;
    void* share_ = nullptr;
    std::vector<std::shared_ptr<Transfer>> active_;
    std::vector<std::shared_ptr<Transfer>> finished_;
};

}  // namespace folio::Platform
