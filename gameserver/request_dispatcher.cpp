/*
 * Turns the query of one request into the JSON text of its answer. Answer calls Run and makes a
 * failure envelope of the exceptions that come out of it. Run applies the checks that need no
 * database, finds the handler by name and passes it to RunHandler, which works on a leased
 * connection inside a transaction. The two rate limiters keep their state from request to request,
 * while the RequestContext is built anew for each attempt. Storage, content and clock are held by
 * reference, so they must outlive the dispatcher.
 */
#include "gameserver/request_dispatcher.h"

#include <charconv>
#include <chrono>
#include <thread>
#include <vector>

#include "core/log.h"
#include "gameserver/accounts.h"
#include "gameserver/request_error.h"
#include "gameserver/server_time.h"

namespace folio::GameServer {

namespace {

constexpr std::string_view TOO_MANY_REQUESTS =
    "Too many requests in a short time. Please wait a moment and try again.";

// Splits at the dots. A part without a leading number, or with one too large for int64_t, stays 0:
// "1.2b.x" gives {1, 2, 0}, and an empty text gives {0}.
std::vector<int64_t> VersionParts(const std::string& version) {
    std::vector<int64_t> parts;
    size_t start = 0;
    // With <= the empty part after a final dot is read too, so "1." gives {1, 0}; after the last
    // part start is size + 1, which ends the loop.
    while (start <= version.size()) {
        const size_t dot = std::min(version.find('.', start), version.size());
        int64_t part = 0;
        std::from_chars(version.data() + start, version.data() + dot, part);
        parts.push_back(part);
        start = dot + 1;
    }
    return parts;
}

Json ErrorEnvelope(const RequestError& error) {
    Json body{{"message", error.what()}, {"code", static_cast<int32_t>(error.code)}};
    if (error.link) {
        body["link"] = *error.link;
    }
    if (error.endTime) {
        body["end_time"] = *error.endTime;
    }
    return Json{{"success", false}, {"error", std::move(body)}};
}

}  // namespace

bool VersionAtLeast(const std::string& version, const std::string& minimum) {
    std::vector<int64_t> have = VersionParts(version);
    std::vector<int64_t> need = VersionParts(minimum);
    // A vector that is the beginning of a longer one compares as less, so without the zeros "1.2"
    // would fail a minimum of "1.2.0". "1.10" passes "1.9" because 10 > 9.
    const size_t size = std::max(have.size(), need.size());
    have.resize(size, 0);
    need.resize(size, 0);
    return have >= need;
}

RequestDispatcher::RequestDispatcher(Storage& storage, const Content& content, const Clock& clock,
                                     std::optional<std::string> serviceSecret,
                                     RateLimit perAccount, RateLimit perAddress)
    : storage_(storage), content_(content), clock_(clock),
      serviceSecret_(std::move(serviceSecret)), accountLimiter_(perAccount, clock),
      addressLimiter_(perAddress, clock) {
    AddUserHandlers(router_);
    AddNovelHandlers(router_);
    AddProgressHandlers(router_);
    AddCommonHandlers(router_);
    AddDailyRewardHandlers(router_);
    AddPromoHandlers(router_);
    AddPromotionHandlers(router_);
    AddAdsHandlers(router_);
    AddLogHandlers(router_);
    AddTesterHandlers(router_);
}

std::string RequestDispatcher::RefusalBody(int code, const std::string& message) {
    // ErrorCode has a fixed underlying type, so a code it does not name also goes through the cast
    // and into the envelope unchanged.
    return ErrorEnvelope(RequestError(static_cast<ErrorCode>(code), message)).dump();
}

std::string RequestDispatcher::Answer(const std::multimap<std::string, std::string>& query,
                                      const std::string& baseUrl, const std::string& address) {
    Json envelope;
    try {
        envelope = Run(query, baseUrl, address);
    } catch (const RequestError& error) {
        envelope = ErrorEnvelope(error);
    } catch (const std::exception& error) {
        // Parameters are never part of the message: they may hold a token.
        const auto name = query.find("request");
        Log::Error("Request '" + (name == query.end() ? std::string("?") : name->second.substr(0, 64)) +
                   "' failed: " + error.what());
        envelope = ErrorEnvelope(RequestError(ErrorCode::Server, "Internal server error"));
    }
    // Runs outside the try block. Bytes that are not UTF-8, for example in an exception's text,
    // are replaced here, where the default handler would throw.
    return envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json RequestDispatcher::Run(const std::multimap<std::string, std::string>& query,
                            const std::string& baseUrl, const std::string& address) {
    // Comes before the parameters are read, so malformed requests use up the address's limit too.
    if (!addressLimiter_.Allow(address)) {
        Refuse(std::string(TOO_MANY_REQUESTS));
    }
    const RequestParams params(query);
    const std::string& name = params.Text("request", 64);
    const std::string& version = params.Text("version", 32);
    const Content& content = content_;
    const int64_t now = UnixSeconds(clock_.Now());
    // An end equal to now no longer blocks. This gate comes before the version gate, so an
    // outdated client is told of the maintenance first.
    if (content.maintenanceUntil && *content.maintenanceUntil > now) {
        RequestError error(ErrorCode::Maintenance, "The server is under maintenance");
        error.endTime = FormatUtc(*content.maintenanceUntil);
        throw error;
    }
    if (!content.minVersion.empty() && !VersionAtLeast(version, content.minVersion)) {
        RequestError error(ErrorCode::Version, "Please update the application");
        error.link = content.updateLink;
        throw error;
    }
    const Handler* handler = router_.Find(name);
    if (!handler) {
        throw RequestError(ErrorCode::Server, "Unknown request '" + name + "'");
    }
    // Two processes may meet on the same rows; the later transaction then starts again on
    // what the earlier one committed. Refusals and other failures are not retried.
    constexpr int ATTEMPTS = 8;
    bool counted = false;
    for (int attempt = 1;; ++attempt) {
        try {
            return RunHandler(*handler, params, name, baseUrl, now, counted);
        } catch (const TransientDatabaseError& error) {
            // The wait grows by 1 ms with each attempt, 1 + 2 + ... + 7 = 28 ms in total, and the
            // eighth failure goes on to Answer.
            if (attempt == ATTEMPTS) {
                throw;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(attempt));
        }
    }
}

Json RequestDispatcher::RunHandler(const Handler& handler, const RequestParams& params,
                                   const std::string& name, const std::string& baseUrl,
                                   int64_t now, bool& counted) {
    // Declared before the transaction so that it is destroyed after it: the connection goes back
    // only when the transaction has ended, also when an exception leaves this method.
    Lease db = storage_.Acquire();
    ServerState state{*db, content_, clock_, serviceSecret_, idTokens_};
    RequestContext context{state, params, baseUrl, now, std::nullopt, {}};
    Transaction transaction(*db);
    if (handler.needsUser) {
        context.user = VerifyUser(state, params);
        // Counted once the identity is proved, so nobody can use up another's requests.
        if (!counted && !accountLimiter_.Allow(std::to_string(context.user->uid))) {
            Refuse(std::string(TOO_MANY_REQUESTS));
        }
        counted = true;
        // Must come before the handler runs, or the handler could work on rows that another
        // request of the account is still changing.
        db->LockAccount(context.user->uid);
    }
    handler.run(context);
    transaction.Commit();
    return Json{{"success", true}, {"result", context.answer.Result(name)}};
}

}  // namespace folio::GameServer
