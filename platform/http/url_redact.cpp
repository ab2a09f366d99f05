/*
 * Cuts off query and fragment first, so that an '@' or '/' in them cannot mislead the search for
 * the authority.
 */
#include "platform/http/url_redact.h"

namespace folio::Platform {

std::string RedactUrl(std::string_view url) {
    const size_t end = url.find_first_of("?#");
    std::string_view kept = url.substr(0, end);
    const size_t scheme = kept.find("://");
    const size_t authorityStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    const size_t pathStart = kept.find('/', authorityStart);
    // Without a path, npos minus the start is still a huge count, which substr clamps to the end.
    const std::string_view authority = kept.substr(authorityStart, pathStart - authorityStart);
    // The last '@' counts: "u:p@x@host" leaves only "host".
    const size_t at = authority.rfind('@');
    if (at == std::string_view::npos) {
        return std::string(kept);
    }
    std::string out(kept.substr(0, authorityStart));
    out.append(authority.substr(at + 1));
    if (pathStart != std::string_view::npos) {
        out.append(kept.substr(pathStart));
    }
    return out;
}

}  // namespace folio::Platform
