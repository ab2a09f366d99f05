#pragma once
// A recording loopback proxy's handler that passes each GET on to a server on 127.0.0.1:port,
// keeping the Host the client asked for: a server that writes its file URLs from the Host
// (folio-server) keeps them pointing at the proxy, so files go through it too.
#include <httplib.h>

#include <string>
#include <vector>

#include "tests/support/loopback_http_server.h"

namespace folio::testing {

inline LoopbackHttpServer::Handler ForwardTo(int port) {
    return [port](const httplib::Request& request, httplib::Response& response) {
        httplib::Client client("127.0.0.1", port);
        auto answer = client.Get(request.target, httplib::Headers{{"Host", request.get_header_value("Host")}});
        if (!answer) {
            response.status = 502;
            return;
        }
        response.status = answer->status;
        response.set_content(answer->body, answer->get_header_value("Content-Type"));
    };
}

// The request names in recorded targets ("...?request=NAME&..."), from the `from`th target on,
// in the order they came; targets that carry none (files) are passed over.
inline std::vector<std::string> RequestNames(const std::vector<std::string>& targets, size_t from = 0) {
    std::vector<std::string> names;
    for (size_t i = from; i < targets.size(); ++i) {
        const auto at = targets[i].find("?request=");
        if (at != std::string::npos) {
            const auto start = at + 9;
            names.push_back(targets[i].substr(start, targets[i].find('&', start) - start));
        }
    }
    return names;
}

}  // namespace folio::testing
