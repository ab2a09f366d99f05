/*
 * Signs a user in with OpenID Connect by opening the browser and taking the redirect on a
 * short-lived loopback server. Each public call copies the client id into a Flow and hands it to
 * Run, which does the work on a new thread and passes the result to `done` there. Every flow
 * starts with Discover, which finds the provider's endpoints. Silent and Interactive then get
 * tokens from TokenRequest and let AcceptIdToken check them and fill the result, while Revoke only
 * posts the refresh token. The destructor raises stopping_ and joins all the threads.
 */
#include "platform/services/signin/oidc_loopback_provider.h"

#include <httplib.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <condition_variable>
#include <optional>

#include "core/base64url.h"
#include "core/clock.h"
#include "core/json.h"
#include "platform/http/url_escape.h"

namespace folio::Platform {

namespace {

constexpr const char* CALLBACK_PATH = "/callback";
constexpr int HTTP_TIMEOUT_SECONDS = 10;

// The length is in raw bytes, and the text is a third longer: 24 bytes give 32 characters and 48
// give 64. Throws when no random bytes can be had, which Run turns into "internal_error".
std::string RandomToken(size_t bytes) {
    std::string random(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(random.data()), static_cast<int>(bytes)) != 1) {
        throw std::runtime_error("no secure random bytes");
    }
    return Base64UrlEncode(random);
}

std::string Sha256Base64Url(std::string_view text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return Base64UrlEncode(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

// Accepts https with something after the scheme, or plain http to the loopback address. That
// address must be followed by the end, a colon or a slash, so a longer host name that merely
// begins with it is refused.
bool AllowedUrl(std::string_view url) {
    if (url.rfind("https://", 0) == 0) {
        return url.size() > 8;
    }
    static constexpr std::string_view LOOPBACK = "http://127.0.0.1";
    return url.rfind(LOOPBACK, 0) == 0 &&
           (url.size() == LOOPBACK.size() || url[LOOPBACK.size()] == ':' || url[LOOPBACK.size()] == '/');
}

struct Url {
    std::string origin;
    std::string path;
};

std::optional<Url> SplitUrl(std::string_view url) {
    if (!AllowedUrl(url)) {
        return std::nullopt;
    }
    const size_t slash = url.find('/', url.find("://") + 3);
    return Url{std::string(url.substr(0, slash)), slash == std::string_view::npos ? "/" : std::string(url.substr(slash))};
}

std::unique_ptr<httplib::Client> ClientFor(const Url& url) {
    auto client = std::make_unique<httplib::Client>(url.origin);
    // The limit applies to connecting and to reading separately, so one request can take longer
    // than 10 seconds in all.
    client->set_connection_timeout(HTTP_TIMEOUT_SECONDS);
    client->set_read_timeout(HTTP_TIMEOUT_SECONDS);
    return client;
}

// The body of a JSON answer (an OAuth error answer included); none without one.
std::optional<Json> JsonAnswer(const httplib::Result& answer) {
    if (!answer) {
        return std::nullopt;
    }
    // Parsing with exceptions off gives a discarded value for bad text, so a broken answer is
    // handled like a missing one.
    Json json = Json::parse(answer->body, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    return json;
}

// A missing member and one that is not a string both give an empty text, so callers test only for
// empty.
std::string TextMember(const Json& json, const char* name) {
    auto found = json.find(name);
    return found != json.end() && found->is_string() ? found->get<std::string>() : std::string();
}

struct Discovery {
    std::string authorization;
    std::string token;
    // Empty when the provider names none; Revoke then does nothing.
    std::string revocation;
    bool offlineAccess = false;
};

struct Failure {
    std::string error;
    std::optional<int> status;
};

// `status` is the HTTP status, and stays unset when no answer came or the failure had nothing to
// do with one.
AccountSignIn Failed(std::string error, std::optional<int> status = std::nullopt) {
    AccountSignIn result;
    result.error = std::move(error);
    result.status = status;
    return result;
}

}  // namespace

// One sign-in's work on its worker thread.
struct OidcLoopbackProvider::Flow {
    // A reference into the provider, valid because its destructor joins the workers before
    // settings_ goes away. The client id is a copy, so a later Configure does not change a flow
    // already begun.
    const Settings& settings;
    std::string clientId;

    std::optional<Discovery> Discover(AccountSignIn& failure) const {
        std::string base = settings.issuer;
        // Trailing slashes are dropped only to build the address without a double slash. The
        // issuer comparisons here and in AcceptIdToken use the configured text unchanged, so a
        // slash at its end must match the provider's.
        while (!base.empty() && base.back() == '/') {
            base.pop_back();
        }
        const auto url = SplitUrl(base + "/.well-known/openid-configuration");
        if (!url) {
            failure = Failed("issuer_not_https");
            return std::nullopt;
        }
        const httplib::Result answer = ClientFor(*url)->Get(url->path);
        const auto json = answer && answer->status == 200 ? JsonAnswer(answer) : std::nullopt;
        if (!json || TextMember(*json, "issuer") != settings.issuer) {
            failure = Failed("discovery_failed", answer ? std::optional<int>(answer->status) : std::nullopt);
            return std::nullopt;
        }
        Discovery discovery{TextMember(*json, "authorization_endpoint"), TextMember(*json, "token_endpoint"),
                            TextMember(*json, "revocation_endpoint"), false};
        if (auto scopes = json->find("scopes_supported"); scopes != json->end() && scopes->is_array()) {
            for (const Json& scope : *scopes) {
                discovery.offlineAccess = discovery.offlineAccess || scope == Json("offline_access");
            }
        }
        // All endpoints are checked here, once, which is why TokenRequest and Revoke use the
        // result of SplitUrl without testing it. Only the revocation endpoint may be missing.
        if (!AllowedUrl(discovery.authorization) || !AllowedUrl(discovery.token) ||
            (!discovery.revocation.empty() && !AllowedUrl(discovery.revocation))) {
            failure = Failed("discovery_failed");
            return std::nullopt;
        }
        return discovery;
    }

    // POSTs a form to the token endpoint; the tokens, or the OAuth error in `result`.
    std::optional<Json> TokenRequest(const Discovery& discovery, const httplib::Params& form,
                                     AccountSignIn& result) const {
        const auto url = SplitUrl(discovery.token);
        const httplib::Result answer = ClientFor(*url)->Post(url->path, form);
        const auto json = JsonAnswer(answer);
        if (!answer || answer->status != 200 || !json) {
            // A provider's own error text is kept, as Silent looks for "invalid_grant" in it.
            // Without a JSON answer, or with one that has no "error" text, the general name is
            // used.
            result = Failed(json ? TextMember(*json, "error") : std::string("token_request_failed"),
                            answer ? std::optional<int>(answer->status) : std::nullopt);
            if (result.error.empty()) {
                result.error = "token_request_failed";
            }
            return std::nullopt;
        }
        return json;
    }

    // Reads the identity token the token endpoint gave us over TLS: its claims must be ours.
    bool AcceptIdToken(const Json& tokens, const std::optional<std::string>& nonce, AccountSignIn& result) const {
        const std::string idToken = TextMember(tokens, "id_token");
        const size_t first = idToken.find('.');
        // The claims lie between the first two dots. In "aaa.bbb.ccc" the dots are at 3 and 7, so
        // three characters from position 4 are taken: "bbb". With fewer than two dots there is no
        // payload, and the token is refused below.
        const size_t second = first == std::string::npos ? first : idToken.find('.', first + 1);
        const auto payload = second == std::string::npos
                                 ? std::nullopt
                                 : Base64UrlDecode(std::string_view(idToken).substr(first + 1, second - first - 1));
        const Json claims = payload ? Json::parse(*payload, nullptr, false) : Json();
        if (!claims.is_object()) {
            result = Failed("invalid_id_token");
            return false;
        }
        const Json audience = claims.value("aud", Json());
        // The "aud" claim may be a single text or a list; in a list it is enough that our client
        // id is one of the entries.
        bool forUs = audience == Json(clientId);
        if (audience.is_array()) {
            for (const Json& entry : audience) {
                forUs = forUs || entry == Json(clientId);
            }
        }
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(Clock::System().Now().time_since_epoch()).count();
        const Json exp = claims.value("exp", Json());
        // "exp" counts seconds since the epoch. A missing or non-numeric value counts as expired,
        // and so does one equal to the present second.
        const bool current = exp.is_number() && exp.get<double>() > static_cast<double>(now);
        // Without an expected nonce, as in a refresh, the claim is not looked at; with one, a
        // missing claim is a mismatch.
        const bool nonceMatches = !nonce || claims.value("nonce", Json()) == Json(*nonce);
        if (TextMember(claims, "iss") != settings.issuer || !forUs || !current || !nonceMatches ||
            TextMember(claims, "sub").empty()) {
            result = Failed("invalid_id_token");
            return false;
        }
        // Starts from a fresh result so that nothing of an earlier failure remains in a success.
        result = AccountSignIn{};
        result.success = true;
        result.userId = TextMember(claims, "sub");
        result.idToken = idToken;
        result.displayName = TextMember(claims, "name");
        result.email = TextMember(claims, "email");
        // Set only when the answer brings a refresh token, so an unset value means that no new one
        // was issued.
        if (const std::string refresh = TextMember(tokens, "refresh_token"); !refresh.empty()) {
            result.refreshToken = refresh;
        }
        return true;
    }

    AccountSignIn Silent(const std::string& refreshToken) const {
        AccountSignIn result;
        const auto discovery = Discover(result);
        if (!discovery) {
            return result;
        }
        const auto tokens = TokenRequest(
            *discovery, {{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}, {"client_id", clientId}},
            result);
        if (!tokens) {
            // Only "invalid_grant" marks the refresh token itself as refused. A timeout or a
            // server error leaves the mark alone, so the caller can tell a dead token from a
            // failed attempt.
            result.refreshTokenRefused = result.error == "invalid_grant";
            return result;
        }
        AcceptIdToken(*tokens, std::nullopt, result);
        return result;
    }

    AccountSignIn Interactive(const OpenUrl& openUrl, const std::atomic<bool>& stopping) const {
        AccountSignIn result;
        const auto discovery = Discover(result);
        if (!discovery) {
            return result;
        }
        // Three separate secrets: `state` ties the redirect to this attempt, `nonce` ties the
        // identity token to it, and `verifier` proves to the token endpoint that the code is ours.
        // They are drawn before the server thread starts, so a throw leaves no thread running.
        const std::string state = RandomToken(24);
        const std::string nonce = RandomToken(24);
        const std::string verifier = RandomToken(48);

        // The one redirect this attempt takes: the right state on the right path.
        std::mutex mutex;
        std::condition_variable arrived;
        std::optional<std::string> code;
        std::optional<std::string> error;
        httplib::Server listener;
        listener.Get(CALLBACK_PATH, [&](const httplib::Request& request, httplib::Response& response) {
            // The handler runs on the server's threads while this one waits, so `code` and `error`
            // are shared under the mutex.
            std::lock_guard lock(mutex);
            // The first valid redirect settles the attempt. A repeated one or one with another
            // state gets a 400 and changes nothing, so the wait goes on.
            if (code || error || request.get_param_value("state") != state) {
                response.status = 400;
                response.set_content("This sign-in link is not the one Folio is waiting for.", "text/plain");
                return;
            }
            if (request.has_param("error")) {
                error = request.get_param_value("error");
            } else if (request.has_param("code")) {
                code = request.get_param_value("code");
            } else {
                // The state was right but there is neither a code nor an error; the attempt stays
                // open for a complete redirect.
                response.status = 400;
                return;
            }
            response.set_content(
                "<!doctype html><meta charset=utf-8><title>Folio</title>"
                "<p style=\"font-family:sans-serif\">You can close this page and return to Folio.</p>",
                "text/html");
            arrived.notify_all();
        });
        // The system picks a free port, so the redirect address can be put together only after
        // this, and the port is bound before the browser is sent there.
        const int port = listener.bind_to_any_port("127.0.0.1");
        if (port <= 0) {
            return Failed("no_loopback_port");
        }
        std::thread serving([&listener] { listener.listen_after_bind(); });
        const std::string redirect = "http://127.0.0.1:" + std::to_string(port) + CALLBACK_PATH;
        std::string scope = "openid email profile";
        if (discovery->offlineAccess) {
            scope += " offline_access";
        }
        // An endpoint that already has a query is extended with "&", any other gets "?".
        std::string authorize = discovery->authorization + (discovery->authorization.find('?') == std::string::npos ? "?" : "&");
        const std::vector<std::pair<std::string, std::string>> query = {
            {"response_type", "code"},      {"client_id", clientId}, {"redirect_uri", redirect},
            {"scope", scope},               {"state", state},        {"nonce", nonce},
            {"code_challenge", Sha256Base64Url(verifier)}, {"code_challenge_method", "S256"},
            {"prompt", "select_account"}};
        for (size_t i = 0; i < query.size(); ++i) {
            authorize += (i ? "&" : "") + query[i].first + "=" + EscapeQueryValue(query[i].second);
        }
        const bool opened = openUrl && openUrl(authorize);
        {
            std::unique_lock lock(mutex);
            const auto deadline = std::chrono::steady_clock::now() + settings.timeout;
            while (opened && !code && !error && !stopping.load() && std::chrono::steady_clock::now() < deadline) {
                // Waits in steps of 100 ms because nobody signals `arrived` when `stopping` is
                // set; shutdown is thus noticed at the next step. Without an opened browser the
                // loop is skipped.
                arrived.wait_for(lock, std::chrono::milliseconds(100));
            }
        }
        // The handler uses this function's locals by reference, so the server is stopped and its
        // thread joined before any of the returns below.
        listener.stop();
        serving.join();
        if (!opened) {
            return Failed("browser_not_opened");
        }
        if (error) {
            return Failed(*error);
        }
        if (!code) {
            // Also the answer when the wait ended because the provider is being destroyed.
            return Failed("timeout");
        }
        const auto tokens = TokenRequest(*discovery,
                                         {{"grant_type", "authorization_code"},
                                          {"code", *code},
                                          {"redirect_uri", redirect},
                                          {"client_id", clientId},
                                          {"code_verifier", verifier}},
                                         result);
        if (tokens) {
            AcceptIdToken(*tokens, nonce, result);
        }
        return result;
    }

    void Revoke(const std::string& refreshToken) const {
        AccountSignIn ignored;
        // A failed discovery ends the attempt without a report, as SignOut has no callback to
        // tell.
        const auto discovery = Discover(ignored);
        if (!discovery || discovery->revocation.empty()) {
            return;
        }
        const auto url = SplitUrl(discovery->revocation);
        ClientFor(*url)->Post(url->path, httplib::Params{{"token", refreshToken},
                                                         {"token_type_hint", "refresh_token"},
                                                         {"client_id", clientId}});
    }
};

OidcLoopbackProvider::OidcLoopbackProvider(Settings settings, OpenUrl openUrl)
    : settings_(std::move(settings)),
      openUrl_(std::move(openUrl)),
      stopping_(std::make_shared<std::atomic<bool>>(false)) {}

OidcLoopbackProvider::~OidcLoopbackProvider() {
    // Set before joining, so an open browser wait ends early. Requests already under way are not
    // interrupted and run on to their answer or time limit.
    stopping_->store(true);
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

void OidcLoopbackProvider::Configure(const AccountConfig& config) {
    std::lock_guard lock(mutex_);
    // An empty id leaves the one from the settings in place.
    if (!config.webClientId.empty()) {
        settings_.clientId = config.webClientId;
    }
}

void OidcLoopbackProvider::Run(std::function<AccountSignIn()> work, Done done) {
    std::lock_guard lock(mutex_);
    // Finished threads stay in the list too; they are joined only in the destructor.
    workers_.emplace_back([work = std::move(work), done = std::move(done)] {
        AccountSignIn result;
        try {
            result = work();
        } catch (const std::exception&) {
            result = Failed("internal_error");
        }
        if (done) {
            done(std::move(result));
        }
    });
}

void OidcLoopbackProvider::SignInSilently(std::optional<std::string> refreshToken, Done done) {
    if (!refreshToken || refreshToken->empty()) {
        // Answered at once on the calling thread, unlike the other results, which come from a
        // worker.
        done(Failed("no_refresh_token"));
        return;
    }
    Flow flow{settings_, settings_.clientId};
    Run([flow, token = *refreshToken] { return flow.Silent(token); }, std::move(done));
}

void OidcLoopbackProvider::SignInInteractive(Done done) {
    Flow flow{settings_, settings_.clientId};
    // The opener and the stop flag are copied into the task, so the work does not need the
    // provider for them.
    Run([flow, open = openUrl_, stopping = stopping_] { return flow.Interactive(open, *stopping); }, std::move(done));
}

void OidcLoopbackProvider::SignOut(std::optional<std::string> refreshToken) {
    if (!refreshToken || refreshToken->empty()) {
        return;
    }
    Flow flow{settings_, settings_.clientId};
    Run(
        [flow, token = *refreshToken] {
            flow.Revoke(token);
            // Run expects a result; this empty one is dropped, since the callback passed below is
            // null.
            return AccountSignIn{};
        },
        nullptr);
}

}  // namespace folio::Platform
