#pragma once
// A request channel for code that must not ask the server anything (texts read from the built-in
// tables, for one): every request is a test failure.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server/request_sender.h"

namespace folio::testing {

class UnexpectedRequests final : public Server::IRequestSender {
public:
    std::shared_ptr<Server::IProgressHandle> SendRequest(std::string type, Server::RequestParameters,
                                                         Server::OnResponse) override {
        ADD_FAILURE() << "unexpected request " << type;
        return nullptr;
    }
};

}  // namespace folio::testing
