// The typed layer over the channel, with a scripted HTTP client.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/listener_converter.h"
#include "server/request_base.h"
#include "server/server_requests.h"
#include "tests/server/frame_driver.h"
#include "tests/support/fake_http_client.h"

namespace folio::testing {
namespace {

using Server::ErrorType;
using Server::IRequestSender;
using Server::ListenerConverter;
using Server::RequestBase;

struct Profile {
    std::string name;
    int64_t level = 0;
};

// A missing record reaches the converter as a null node, which is not an object, so the throw
// below turns it into a failed conversion instead of an empty profile.
Profile ConvertProfile(const Json& node) {
    if (!node.is_object()) {
        throw std::runtime_error("profile record missing");
    }
    return {ReadString(node, "name").value_or(""), ReadInt(node, "level")};
}

class ProfileRequest final : public RequestBase<Profile> {
public:
    using RequestBase::RequestBase;
    std::shared_ptr<Server::IProgressHandle> Send(const std::string& name) {
        // The name profile serves twice: it is the request's name on the wire and the key under
        // result whose record is handed to ConvertResult.
        return SendRequest("profile", Json{{"name", name}});
    }

protected:
    Profile ConvertResult(const Json& node) override { return ConvertProfile(node); }
};

class ForgetRequest final : public RequestBase<> {
public:
    using RequestBase::RequestBase;
    void Send() { SendRequest("forget", nullptr); }
};

class RequestBaseTest : public ::testing::Test {
protected:
    RequestBaseTest() {
        requests.onError.Add(
            [this](ErrorType type, const Server::ErrorData&) { errors.push_back(type); });
    }

    // Two ticks, since a queued request starts on the frame after the previous one ended. Tests
    // can then call Answer again at once and reach the next request.
    void Answer(const std::string& body) {
        http.Answer(body);
        frames.Tick(2);
    }

    FakeHttpClient http;
    FrameDriver frames{http};
    Server::ServerRequests requests{http, {"http://server.test/novels", "1.0", {}}};
    std::vector<ErrorType> errors;
};

TEST_F(RequestBaseTest, ATypedRequestHandsItsConvertedRecordOnceAndIsThenReleased) {
    std::vector<Profile> answers;
    auto request = std::make_shared<ProfileRequest>(requests, [&](bool success, const Profile& p) {
        EXPECT_TRUE(success);
        answers.push_back(p);
    });
    std::weak_ptr<ProfileRequest> alive = request;
    auto progress = request->Send("ann");
    // Drops the test's own reference, so from here the request lives only as long as the queue
    // entry holds it.
    request.reset();
    EXPECT_FALSE(alive.expired()) << "the queue entry keeps the request";
    EXPECT_NE(http.last().url().find("&name=ann"), std::string::npos);
    // The failed attempt must neither call back nor release the request; the tick lets the channel
    // send it again, and the answer below goes to that resend.
    http.FailConnection();
    frames.Tick();
    Answer(R"({"success":true,"result":{"profile":{"name":"ann","level":3}}})");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].name, "ann");
    EXPECT_EQ(answers[0].level, 3);
    EXPECT_TRUE(progress->isDone());
    EXPECT_TRUE(alive.expired());
    EXPECT_TRUE(errors.empty());
}

TEST_F(RequestBaseTest, AFailedConversionIsAFatalClientErrorWithoutTheCallback) {
    int calls = 0;
    std::make_shared<ProfileRequest>(requests, [&](bool, const Profile&) { ++calls; })->Send("x");
    // The result has no profile key, so ConvertProfile gets null and throws; the channel reports
    // that as an error in place of the callback.
    Answer(R"({"success":true,"result":{}})");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(errors, std::vector<ErrorType>{ErrorType::FatalClient});
}

TEST_F(RequestBaseTest, AnUntypedRequestReportsSuccessOrNothing) {
    std::vector<bool> answers;
    std::make_shared<ForgetRequest>(requests, [&](bool success) {
        answers.push_back(success);
    })->Send();
    Answer(R"({"success":true})");
    std::make_shared<ForgetRequest>(requests, [&](bool success) {
        answers.push_back(success);
    })->Send();
    // A refused request does not call back with false. The failure goes to onError alone, so
    // answers keeps its single true.
    Answer(R"({"success":false,"error":{"code":1,"message":"no"}})");
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(errors, std::vector<ErrorType>{ErrorType::Server});
}

TEST_F(RequestBaseTest, ARequestWithoutCallbackIsNotKeptAlive) {
    auto request = std::make_shared<ForgetRequest>(requests, nullptr);
    std::weak_ptr<ForgetRequest> alive = request;
    request->Send();
    request.reset();
    // With no callback to deliver to, the queue does not hold the object. The request itself still
    // goes out, and its answer must be handled without the object.
    EXPECT_TRUE(alive.expired());
    Answer(R"({"success":true})");
    EXPECT_TRUE(errors.empty());
}

TEST_F(RequestBaseTest, ConvertersDeliverPushedRecordsUntilDisposed) {
    std::vector<std::string> first;
    std::vector<std::string> second;
    auto one = std::make_unique<ListenerConverter<Profile>>(
        "profile", &ConvertProfile, requests, [&](const Profile& p) { first.push_back(p.name); });
    {
        ListenerConverter<Profile> scoped("profile", &ConvertProfile, requests,
                                          [&](const Profile& p) { second.push_back(p.name); });
        // The request is named any, yet the converters fire: they are found by the record's key
        // under result, not by the request's name.
        requests.SendRequest("any", nullptr, nullptr);
        Answer(R"({"success":true,"result":{"profile":{"name":"a"}}})");
    }
    requests.SendRequest("any", nullptr, nullptr);
    Answer(R"({"success":true,"result":{"profile":{"name":"b"}}})");
    one->Dispose();
    // A second Dispose must do nothing.
    one->Dispose();
    requests.SendRequest("any", nullptr, nullptr);
    Answer(R"({"success":true,"result":{"profile":{"name":"c"}}})");
    // The first converter hears a and b and is disposed before c; the second is destroyed at the
    // end of its block, after a.
    EXPECT_EQ(first, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(second, std::vector<std::string>{"a"});
    EXPECT_TRUE(errors.empty());
}

TEST_F(RequestBaseTest, AConverterThatThrowsEndsTheAnswerAsFatalClient) {
    int delivered = 0;
    ListenerConverter<Profile> converter("profile", &ConvertProfile, requests,
                                         [&](const Profile&) { ++delivered; });
    int calls = 0;
    // Both callbacks add to the same counter, so the final 1 means that the throwing converter
    // cost the first request its callback while the second still ran.
    requests.SendRequest("any", nullptr, [&](bool, const Json&) { ++calls; });
    requests.SendRequest("next", nullptr, [&](bool, const Json&) { ++calls; });
    Answer(R"({"success":true,"result":{"profile":"not an object"}})");
    Answer(R"({"success":true})");
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(calls, 1) << "only the next request answers";
    EXPECT_EQ(errors, std::vector<ErrorType>{ErrorType::FatalClient});
}

}  // namespace
}  // namespace folio::testing
