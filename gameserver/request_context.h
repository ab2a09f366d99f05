#pragma once
// What a handler works with: the server's state, the checked parameters, the signed-in user
// (for requests that carry "user"), the moment of the request, and the answer it builds.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/json.h"
#include "gameserver/content.h"
#include "gameserver/request_params.h"
#include "gameserver/database.h"

namespace folio::GameServer {

class IdTokenVerifier;

// What one request works with: its database connection and the server's shared state.
struct ServerState {
    Database& db;
    const Content& content;
    const Clock& clock;
    // The secret that platform identity tokens are signed with; none disables platform sign-in.
    const std::optional<std::string>& serviceSecret;
    // Checks OpenID Connect identity tokens; none when no issuer is configured.
    IdTokenVerifier* idTokens = nullptr;
};

struct Account {
    int64_t uid = 0;
    std::string lang;
};

// The records of a successful answer: pushed records first, in the order they were added,
// then the request's own record.
class Answer {
public:
    void Push(const std::string& key, Json record) { pushed_[key] = std::move(record); }
    void Set(Json record) { own_ = std::move(record); }

    Json Result(const std::string& requestName) const {
        Json result = pushed_;
        if (own_) {
            result[requestName] = *own_;
        }
        return result;
    }

private:
    Json pushed_ = Json::object();
    std::optional<Json> own_;
};

struct RequestContext {
    ServerState& state;
    const RequestParams& params;
    std::string baseUrl;  // absolute, ending in the "novels" directory
    int64_t now = 0;      // unix seconds
    std::optional<Account> user;
    Answer answer;

    Database& db() const { return state.db; }
    const Content& content() const { return state.content; }
    const Account& User() const { return *user; }
    // The absolute URL of a content file; empty stays empty.
    std::string Url(std::string_view relative) const {
        return relative.empty() ? std::string() : baseUrl + "/" + std::string(relative);
    }
};

using HandlerFunction = std::function<void(RequestContext&)>;

struct Handler {
    bool needsUser = true;
    HandlerFunction run;
};

// Request name -> handler; each family file registers its own.
class Router {
public:
    void Add(const std::string& name, bool needsUser, HandlerFunction run) {
        handlers_[name] = Handler{needsUser, std::move(run)};
    }
    const Handler* Find(std::string_view name) const {
        const auto it = handlers_.find(name);
        return it == handlers_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Handler, std::less<>> handlers_;
};

void AddUserHandlers(Router& router);
void AddNovelHandlers(Router& router);
void AddProgressHandlers(Router& router);
void AddCommonHandlers(Router& router);
void AddDailyRewardHandlers(Router& router);
void AddPromoHandlers(Router& router);
void AddPromotionHandlers(Router& router);
void AddAdsHandlers(Router& router);
void AddLogHandlers(Router& router);
void AddTesterHandlers(Router& router);

}  // namespace folio::GameServer
