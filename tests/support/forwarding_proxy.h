#pragma once
// A recording loopback proxy's handler that passes each GET on to a server on 127.0.0.1:port,
// keeping the Host the client asked for: a server that writes its file URLs from the Host
// (folio-server) keeps them pointing at the proxy, so files go through it too.
#include <httplib.h>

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

}  // namespace folio::testing
