/*
 * Assembles the address of one GET in a single string that is only appended to. The fixed pairs
 * come first and the caller's parameters after them, each through the same helper, which escapes
 * the value alone. A key holding '&' or '=' would split its pair, so keys must already be fit for
 * a query.
 */
#include "server/request_url.h"

#include "platform/device/device_info.h"
#include "platform/http/url_escape.h"

namespace folio::Server {

namespace {

void AppendPair(std::string& url, std::string_view key, std::string_view value) {
    url.append(key);
    url.push_back('=');
    Platform::AppendEscapedQueryValue(url, value);
}

}  // namespace

std::string BuildRequestUrl(std::string_view requestUri, std::string_view version,
                            std::string_view type, const RequestParameters& parameters) {
    std::string url;
    url.reserve(requestUri.size() + 96);
    url.append(requestUri);
    url.push_back('?');
    AppendPair(url, "request", type);
    url.push_back('&');
    AppendPair(url, "version", version);
    url.push_back('&');
    AppendPair(url, "devplatform", Platform::DEVICE_PLATFORM);
    url.push_back('&');
    AppendPair(url, "apptarget", Platform::APP_TARGET);
    if (!parameters.is_object()) {
        return url;
    }
    for (const auto& [key, value] : parameters.items()) {
        url.push_back('&');
        // A string goes out bare; dumped as JSON, abc would arrive inside quotes.
        if (value.is_string()) {
            AppendPair(url, key, value.get_ref<const std::string&>());
        } else {
            // Replacing invalid UTF-8 instead of throwing: a throw here would leave the
            // channel busy with a request that was never sent.
            AppendPair(url, key, value.dump(-1, ' ', false, Json::error_handler_t::replace));
        }
    }
    return url;
}

}  // namespace folio::Server
