#pragma once
// Accounts and identities. A device account is found by its uid and proved by its GUID text;
// a platform account by (platform, account id) and proved by the access token this server
// issued. Only SHA-256 digests of those secrets are stored.

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "gameserver/request_context.h"

namespace folio::GameServer {

constexpr size_t MAX_USER_BYTES = 1024;
constexpr size_t MAX_DEVICE_INFO_BYTES = 4096;
// A platform account id ("sid"), as providers issue them.
constexpr size_t MAX_SID_BYTES = 255;

// 32 lowercase hexadecimal digits in groups 8-4-4-4-12.
bool IsGuidText(std::string_view text);

// The account the "user" parameter names, or a code-2 refusal when it is malformed, unknown
// or its token does not match.
Account VerifyUser(ServerState& state, const RequestParams& params);

// Creates a device account with the starting gems and keys; returns its uid.
int64_t CreateDeviceAccount(ServerState& state, std::string_view guid, const Json& info,
                            int64_t now);
std::optional<int64_t> FindDeviceAccount(ServerState& state, std::string_view guid);
bool DeviceAccountMatches(ServerState& state, int64_t uid, std::string_view guid);

// A platform identity token: "<expiry unix seconds>.<hex HMAC-SHA256>", the HMAC taken with
// the service secret over "<platform>\n<account id>\n<expiry>". The sign-in provider's
// back end issues them; the server only checks them.
bool VerifyPlatformToken(const ServerState& state, std::string_view platform,
                         std::string_view sid, std::string_view token, int64_t now);
std::string MakePlatformToken(std::string_view secret, std::string_view platform,
                              std::string_view sid, int64_t expiry);

std::optional<int64_t> FindPlatformAccount(ServerState& state, std::string_view platform,
                                           std::string_view sid);
// Links (or re-links) the platform account to `uid` and issues a fresh access token; the
// five most recent tokens of an account stay valid, one per device signed in.
std::string LinkPlatformAccount(ServerState& state, std::string_view platform,
                                std::string_view sid, int64_t uid, int64_t now);

bool IsTester(const ServerState& state, int64_t uid);

}  // namespace folio::GameServer
