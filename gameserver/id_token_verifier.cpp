/*
 * Checks signed identity tokens against an issuer's published RSA keys. Verify() splits and
 * decodes the token, asks FindKey() for the key its header names, checks the signature and then
 * compares the claims. FindKey() answers from a cached map and calls Refresh() for an unknown key
 * id, which reads the discovery document, follows it to the key set and replaces the map. The
 * mutex guards the map and the time of the last fetch; decoding and signature checks run outside
 * it.
 */
#include "gameserver/id_token_verifier.h"

#include <httplib.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <limits>

#include "core/base64url.h"
#include "core/json.h"
#include "core/log.h"

namespace folio::GameServer {

namespace {

// Parsing is told not to throw, so malformed text comes back as a discarded value. Arrays and
// plain values are refused as well, because the callers look up members by name, which throws on
// anything but an object.
std::optional<Json> DecodeJson(std::string_view part) {
    const std::optional<std::string> text = Base64UrlDecode(part);
    if (!text) {
        return std::nullopt;
    }
    Json json = Json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    return json;
}

struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

// Reads the number as a double and drops any fraction, so 1000.9 becomes 1000. The upper bound of
// half the int64_t range leaves room for Verify() to add its leeway without overflow; negative and
// non-numeric values count as absent.
std::optional<int64_t> NumericClaim(const Json& payload, const char* name) {
    auto found = payload.find(name);
    if (found == payload.end() || !found->is_number()) {
        return std::nullopt;
    }
    const double value = found->get<double>();
    if (value < 0 || value > static_cast<double>(std::numeric_limits<int64_t>::max() / 2)) {
        return std::nullopt;
    }
    return static_cast<int64_t>(value);
}

struct Url {
    std::string origin;  // scheme://host[:port]
    std::string path;
};

std::optional<Url> SplitUrl(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        return std::nullopt;
    }
    // Searches after the three characters of "://": with https the separator is at index 5, so the
    // search starts at 8 and cannot hit the scheme's own slashes. Without a further slash the
    // whole URL is the origin and the path becomes "/".
    const size_t slash = url.find('/', scheme + 3);
    Url parts;
    parts.origin = std::string(url.substr(0, slash));
    parts.path = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
    return parts;
}

// The default Fetch. A failed connection and any status but 200 both give none. Each timeout is
// five seconds, and FindKey() holds its mutex meanwhile, so they also bound how long other
// sign-ins wait.
std::optional<std::string> HttpsGet(const std::string& url) {
    const std::optional<Url> parts = SplitUrl(url);
    if (!parts) {
        return std::nullopt;
    }
    httplib::Client client(parts->origin);
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    client.enable_server_certificate_verification(true);
    const auto answer = client.Get(parts->path);
    if (!answer || answer->status != 200) {
        return std::nullopt;
    }
    return answer->body;
}

}  // namespace

struct IdTokenVerifier::Key {
    std::unique_ptr<EVP_PKEY, PkeyDeleter> key;
};

namespace {

// An RSA signing key of at least 2048 bits from its JWK; none otherwise.
std::shared_ptr<const IdTokenVerifier::Key> ReadKey(const Json& jwk) {
    const auto text = [&](const char* name) -> std::optional<std::string> {
        auto found = jwk.find(name);
        return found != jwk.end() && found->is_string() ? std::optional(found->get<std::string>()) : std::nullopt;
    };
    // An absent "kty" compares unequal to "RSA" and is refused, while "use" and "alg" are optional
    // and matter only when present.
    if (text("kty") != "RSA" || (text("use") && text("use") != "sig") || (text("alg") && text("alg") != "RS256")) {
        return nullptr;
    }
    const auto n = text("n") ? Base64UrlDecode(*text("n")) : std::nullopt;
    const auto e = text("e") ? Base64UrlDecode(*text("e")) : std::nullopt;
    if (!n || !e || n->empty() || e->empty()) {
        return nullptr;
    }
    // The decoded bytes are an unsigned big-endian number, the form BN_bin2bn() reads.
    BIGNUM* modulus = BN_bin2bn(reinterpret_cast<const unsigned char*>(n->data()), static_cast<int>(n->size()), nullptr);
    BIGNUM* exponent = BN_bin2bn(reinterpret_cast<const unsigned char*>(e->data()), static_cast<int>(e->size()), nullptr);
    OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
    OSSL_PARAM* params = nullptr;
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    // Each step runs only if those before it succeeded, so after any failure key stays null and
    // one test below covers them all. The frees that follow accept null. The two numbers must live
    // until OSSL_PARAM_BLD_to_param() has run, because the builder keeps pointers to them.
    if (modulus && exponent && build && context && OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, modulus) &&
        OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, exponent) &&
        (params = OSSL_PARAM_BLD_to_param(build)) != nullptr && EVP_PKEY_fromdata_init(context) == 1) {
        EVP_PKEY_fromdata(context, &key, EVP_PKEY_PUBLIC_KEY, params);
    }
    EVP_PKEY_CTX_free(context);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    BN_free(modulus);
    BN_free(exponent);
    if (!key) {
        return nullptr;
    }
    auto result = std::make_shared<IdTokenVerifier::Key>();
    // Ownership passes to result before the size check, so the early return for a short key frees
    // it.
    result->key.reset(key);
    if (EVP_PKEY_get_bits(key) < IdTokenVerifier::MIN_KEY_BITS) {
        return nullptr;
    }
    return result;
}

// The signed part is the token's encoded text, "header.payload" with its dot, not the decoded
// JSON. The result is compared with 1 because OpenSSL reports errors with other values, some of
// them negative. Each call has its own context, so threads can share one key.
bool VerifySignature(const EVP_PKEY* key, std::string_view signedPart, const std::string& signature) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool valid =
        context && EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, const_cast<EVP_PKEY*>(key)) == 1 &&
        EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                         reinterpret_cast<const unsigned char*>(signedPart.data()), signedPart.size()) == 1;
    EVP_MD_CTX_free(context);
    return valid;
}

}  // namespace

IdTokenVerifier::IdTokenVerifier(OidcSettings settings, const Clock& clock, Fetch fetch)
    : settings_(std::move(settings)), clock_(clock), fetch_(fetch ? std::move(fetch) : Fetch(HttpsGet)) {}

IdTokenVerifier::~IdTokenVerifier() = default;

bool IdTokenVerifier::AllowedUrl(std::string_view url) {
    if (url.rfind("https://", 0) == 0) {
        return url.size() > 8;
    }
    static constexpr std::string_view LOOPBACK = "http://127.0.0.1";
    return url.rfind(LOOPBACK, 0) == 0 && (url.size() == LOOPBACK.size() || url[LOOPBACK.size()] == ':' ||
                                           url[LOOPBACK.size()] == '/');
}

// The caller must hold mutex_; this method does not lock it. It returns true only when a new key
// set was stored, and a failure leaves the old keys in use.
bool IdTokenVerifier::Refresh() {
    const Clock::TimePoint now = clock_.Now();
    if (lastFetch_ && now - *lastFetch_ < REFETCH_INTERVAL) {
        return false;
    }
    // Recorded before fetching, so failed attempts count towards the interval too and an
    // unreachable issuer is not asked again for every token.
    lastFetch_ = now;
    std::string base = settings_.issuer;
    // Trailing slashes are removed only to build the address; the issuer comparison below uses the
    // setting exactly as configured.
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    if (!AllowedUrl(base)) {
        Log::Warning("Sign-in: the issuer must be https (or http on 127.0.0.1)");
        return false;
    }
    const std::optional<std::string> discoveryText = fetch_(base + "/.well-known/openid-configuration");
    const Json discovery = discoveryText ? Json::parse(*discoveryText, nullptr, false) : Json();
    // The order matters: value() throws on a non-object, and reading an absent member of a const
    // Json with [] is undefined, so the type and presence tests come first.
    if (!discovery.is_object() || discovery.value("issuer", Json()).get<Json>() != Json(settings_.issuer) ||
        !discovery.contains("jwks_uri") || !discovery["jwks_uri"].is_string()) {
        Log::Warning("Sign-in: the issuer's discovery document is missing or names another issuer");
        return false;
    }
    const std::string jwksUri = discovery["jwks_uri"].get<std::string>();
    // The key set's address comes from the fetched document, so it has to pass the same URL rule
    // as the issuer.
    const std::optional<std::string> jwksText = AllowedUrl(jwksUri) ? fetch_(jwksUri) : std::nullopt;
    const Json jwks = jwksText ? Json::parse(*jwksText, nullptr, false) : Json();
    if (!jwks.is_object() || !jwks.contains("keys") || !jwks["keys"].is_array()) {
        Log::Warning("Sign-in: the issuer's key set is missing or malformed");
        return false;
    }
    std::map<std::string, std::shared_ptr<const Key>> keys;
    for (const Json& jwk : jwks["keys"]) {
        if (jwk.is_object() && jwk.contains("kid") && jwk["kid"].is_string()) {
            // Unusable keys are skipped without failing the whole set. If a key id occurs twice,
            // the later usable key wins.
            if (auto key = ReadKey(jwk)) {
                keys[jwk["kid"].get<std::string>()] = std::move(key);
            }
        }
    }
    // The whole map is replaced, so keys the issuer no longer publishes stop being accepted after
    // a successful refresh.
    keys_ = std::move(keys);
    return true;
}

// The lock is held across the fetch, so threads that ask for the same new key id wait and then
// find it in the map. The shared pointer keeps a key alive for its user even if another thread
// replaces the map.
std::shared_ptr<const IdTokenVerifier::Key> IdTokenVerifier::FindKey(const std::string& kid) {
    std::lock_guard lock(mutex_);
    if (auto found = keys_.find(kid); found != keys_.end()) {
        return found->second;
    }
    if (!Refresh()) {
        return nullptr;
    }
    auto found = keys_.find(kid);
    return found != keys_.end() ? found->second : nullptr;
}

bool IdTokenVerifier::Verify(std::string_view token, std::string_view sid) {
    if (token.size() > MAX_TOKEN_BYTES || settings_.issuer.empty() || settings_.clientId.empty()) {
        return false;
    }
    const size_t first = token.find('.');
    // When there is no first dot, npos is passed on; npos + 1 would wrap to 0 and search from the
    // start. Exactly two dots are required: in "aa.bb.cc" they are at 2 and 5, so the payload
    // starts at 3 with length 2.
    const size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
        return false;
    }
    const std::optional<Json> header = DecodeJson(token.substr(0, first));
    const std::optional<Json> payload = DecodeJson(token.substr(first + 1, second - first - 1));
    const std::optional<std::string> signature = Base64UrlDecode(token.substr(second + 1));
    // The algorithm is fixed here instead of being taken from the token, matching the SHA-256
    // check in VerifySignature().
    if (!header || !payload || !signature || header->value("alg", Json()).get<Json>() != Json("RS256") ||
        !header->contains("kid") || !(*header)["kid"].is_string()) {
        return false;
    }
    const std::shared_ptr<const Key> key = FindKey((*header)["kid"].get<std::string>());
    if (!key || !VerifySignature(key->key.get(), token.substr(0, second), *signature)) {
        return false;
    }
    const Json& claims = *payload;
    // Json comparison includes the type, so a numeric "sub" does not equal a sid with the same
    // digits, and an absent claim is null and equals neither string.
    if (claims.value("iss", Json()).get<Json>() != Json(settings_.issuer) ||
        claims.value("sub", Json()).get<Json>() != Json(std::string(sid))) {
        return false;
    }
    // "aud" may be a single string or an array; in an array one matching entry is enough.
    const Json audience = claims.value("aud", Json());
    bool forUs = audience == Json(settings_.clientId);
    if (audience.is_array()) {
        for (const Json& entry : audience) {
            forUs = forUs || entry == Json(settings_.clientId);
        }
    }
    const auto exp = NumericClaim(claims, "exp");
    const auto iat = NumericClaim(claims, "iat");
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(clock_.Now().time_since_epoch()).count();
    const int64_t leeway = LEEWAY.count();
    // Both times are required. With a leeway of 60, an "exp" of 1000 is accepted up to 1059, and
    // an "iat" of 1000 from 940 on, which allows for clocks that differ a little.
    return forUs && exp && iat && now < *exp + leeway && *iat <= now + leeway;
}

}  // namespace folio::GameServer
