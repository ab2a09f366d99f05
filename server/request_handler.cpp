/*
 * Runs one request through as many attempts as it needs. Execute builds the URL and starts the
 * HTTP call, OnComplete sorts the result, ReadAnswer or ReadError reads the envelope, and End
 * reports to onComplete. A Resend outcome keeps the callback, so Execute can be called again on
 * the same handler; an Error drops it, and a success uses it up. The callback therefore hears of
 * success only, while errors go to the owner through onComplete.
 */
#include "server/request_handler.h"

#include <exception>
#include <utility>

#include "core/log.h"
#include "server/request_url.h"
#include "server/utc_time.h"

namespace folio::Server {

namespace {

// Error codes of the answer envelope.
constexpr int64_t CODE_USER = 2;
constexpr int64_t CODE_VERSION = 3;
constexpr int64_t CODE_RESEND = 4;
constexpr int64_t CODE_MAINTENANCE = 5;

// A failure to make sense of an answer on the device.
class ClientFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A missing text becomes monostate, which keeps it distinct from an empty one.
ErrorData TextData(std::optional<std::string> text) {
    if (!text) {
        return std::monostate{};
    }
    return std::move(*text);
}

const Json& NullNode() {
    static const Json null;
    return null;
}

}  // namespace

RequestHandler::RequestHandler(std::shared_ptr<const RequestEndpoint> endpoint, std::string type,
                               RequestParameters parameters, OnResponse callback)
    : endpoint_(std::move(endpoint)),
      type_(std::move(type)),
      parameters_(std::move(parameters)),
      callback_(std::move(callback)) {}

RequestHandler::~RequestHandler() {
    Cancel();
}

float RequestHandler::progress() const {
    if (isDone_) {
        return 1.0f;
    }
    if (request_ == nullptr) {
        return 0.0f;
    }
    // Each direction counts for half: upload finished at 1.0 and download at 0.5 gives 0.75.
    return request_->uploadProgress() * 0.5f + request_->downloadProgress() * 0.5f;
}

std::optional<std::string> RequestHandler::text() const {
    if (!waitForNetwork_) {
        return std::nullopt;
    }
    return WaitingForConnectionText(endpoint_->translate);
}

void RequestHandler::Execute() {
    isDone_ = false;
    auto keepAlive = shared_from_this();
    std::optional<std::string> failure;
    try {
        const std::string url =
            BuildRequestUrl(endpoint_->requestUri, endpoint_->version, type_, parameters_);
        // The handler owns the HTTP request; a strong pointer in its completion function would
        // form a cycle and keep both alive.
        std::weak_ptr<RequestHandler> weak = keepAlive;
        request_ = endpoint_->http->Get(url, [weak](Platform::IHttpRequest& http) {
            if (auto self = weak.lock()) {
                self->OnComplete(http);
            }
        });
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // A request that cannot even be sent must still leave the queue, or the channel would
    // stay busy with it for good.
    if (failure) {
        request_.reset();
        End(Failure(ErrorType::FatalClient, std::move(*failure)));
    }
}

void RequestHandler::Cancel() {
    // Cleared before Abort, so a completion reported from inside Abort could not reach the
    // caller's callback. A second Cancel finds nothing left to do.
    callback_ = nullptr;
    if (request_ != nullptr) {
        request_->Abort();
        request_.reset();
    }
}

void RequestHandler::OnComplete(Platform::IHttpRequest& http) {
    // Ending the attempt removes this handler from the queue; it must outlive this call.
    auto keepAlive = shared_from_this();
    if (http.result() == Platform::HttpResult::DataProcessingError) {
        // Sending it again would bring the same answer back: report it once instead.
        std::string message(http.error());
        // The error text was copied out above because dropping the request may destroy the object
        // behind http.
        request_.reset();
        End(Failure(ErrorType::FatalClient,
                    message.empty() ? std::string("The answer cannot be processed") : message));
        return;
    }
    if (http.result() != Platform::HttpResult::Success) {
        // The flag makes NeedToWait true and text() show the waiting message. It stays up through
        // the next attempt, until ReadAnswer reads a successful answer.
        waitForNetwork_ = true;
        request_.reset();
        End({CompleteType::Resend, std::nullopt});
        return;
    }
    Outcome outcome;
    try {
        outcome = ReadAnswer(http.text());
    } catch (const std::exception& e) {
        outcome = Failure(ErrorType::FatalClient, std::string(e.what()));
    } catch (...) {
        outcome = Failure(ErrorType::FatalClient, std::string("Unknown failure"));
    }
    request_.reset();
    End(std::move(outcome));
}

RequestHandler::Outcome RequestHandler::Failure(ErrorType type, ErrorData data) {
    return {CompleteType::Error, ErrorInfo{type, std::move(data)}};
}

RequestHandler::Outcome RequestHandler::ReadAnswer(std::string_view body) {
    if (body.empty()) {
        throw ClientFailure("Internal server error");
    }
    Json answer = Json::parse(body);
    if (!answer.is_object()) {
        throw ClientFailure("The answer is not a JSON object");
    }
    const Json* success = FindMember(answer, "success");
    // Only the JSON boolean true counts as success; 1 or "true" is read as an error answer.
    if (success == nullptr || !success->is_boolean() || !success->get<bool>()) {
        return ReadError(answer);
    }

    Json records = Json::object();
    // A missing or null result is a success without records, but a result of another type, such as
    // an array, fails the request.
    if (auto result = answer.find("result"); result != answer.end() && !result->is_null()) {
        if (!result->is_object()) {
            throw ClientFailure("The answer's result is not an object");
        }
        records = std::move(*result);
    }
    waitForNetwork_ = false;
    isDone_ = true;
    // The body may point into the request released here, so it must not be read after this line;
    // the records are already a separate copy.
    request_.reset();
    // Taken out before the listeners run, so it cannot run twice. If a listener throws, the
    // callback is lost and never called.
    OnResponse callback = std::move(callback_);
    callback_ = nullptr;
    // A listener or the callback that throws ends the attempt as FatalClient (see OnComplete),
    // so the queue moves on either way.
    for (const auto& [key, record] : records.items()) {
        // The request's own record is offered here too, so listeners see it before the callback
        // does.
        if (onReceivedInfo) {
            onReceivedInfo(key, record);
        }
    }
    if (callback) {
        const auto own = records.find(type_);
        callback(true, own != records.end() ? *own : NullNode());
    }
    return {CompleteType::Success, std::nullopt};
}

RequestHandler::Outcome RequestHandler::ReadError(const Json& answer) {
    static const Json noError = Json::object();
    const Json* found = FindMember(answer, "error");
    const Json& error = found != nullptr ? *found : noError;
    std::optional<std::string> message = ReadString(error, "message");
    Log::Warning("Server error: " + message.value_or(""));
    switch (ReadInt(error, "code")) {
        case CODE_USER:
            return Failure(ErrorType::User, TextData(std::move(message)));
        case CODE_VERSION:
            // For this code the error data is the link, not the message.
            return Failure(ErrorType::Version, TextData(ReadString(error, "link")));
        case CODE_RESEND:
            return {CompleteType::Resend, std::nullopt};
        case CODE_MAINTENANCE: {
            const std::optional<std::string> endText = ReadString(error, "end_time");
            const auto endTime = endText ? ParseUtcTime(*endText) : std::nullopt;
            if (!endTime) {
                // OnComplete catches this, so a missing or unreadable end time ends the request as
                // FatalClient instead of Maintenance.
                throw ClientFailure("The maintenance end time '" + endText.value_or("") +
                                    "' is not a date and time");
            }
            return Failure(ErrorType::Maintenance, *endTime);
        }
        default:
            return Failure(ErrorType::Server, TextData(std::move(message)));
    }
}

void RequestHandler::End(Outcome outcome) {
    if (outcome.type == CompleteType::Error) {
        callback_ = nullptr;
    }
    if (onComplete) {
        // Kept as the last step, because the owner may remove this handler from its queue inside
        // the call.
        onComplete(outcome.type, std::move(outcome.error));
    }
}

}  // namespace folio::Server
