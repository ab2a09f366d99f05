#include <gtest/gtest.h>

#include "platform/http/url_escape.h"
#include "platform/http/url_redact.h"

namespace folio::Platform {
namespace {

TEST(EscapeQueryValue, EscapesEverythingButUnreservedBytes) {
    const struct {
        std::string_view text;
        std::string_view escaped;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b&c=d", "a%20b%26c%3Dd"},
        {"+#?/%", "%2B%23%3F%2F%25"},
        {"{\"k\":1}", "%7B%22k%22%3A1%7D"},
        {"\xC3\xA9\xE2\x82\xAC", "%C3%A9%E2%82%AC"},  // é €: their UTF-8 bytes
        {std::string_view("\0\n", 2), "%00%0A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeQueryValue(c.text), c.escaped) << c.text;
    }
}

TEST(RedactUrl, KeepsOnlyTheAddressOfTheResource) {
    const struct {
        std::string_view url;
        std::string_view redacted;
    } cases[] = {
        {"https://cdn.example/novels/a.csv", "https://cdn.example/novels/a.csv"},
        {"https://cdn.example/a.csv?token=secret&x=1", "https://cdn.example/a.csv"},
        {"https://cdn.example/a.csv#frag", "https://cdn.example/a.csv"},
        {"https://user:pass@cdn.example:8443/a.csv?t=1", "https://cdn.example:8443/a.csv"},
        {"http://user@host", "http://host"},
        {"http://host/p@th", "http://host/p@th"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RedactUrl(c.url), c.redacted) << c.url;
    }
}

}  // namespace
}  // namespace folio::Platform
