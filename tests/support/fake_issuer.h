/*
 * Runs an HTTP server on its own thread and plays the provider's side of a sign-in. The authorize
 * route records the request and issues a code tied to its challenge, nonce and redirect address;
 * the token route redeems that code, or a refresh token, for a signed identity token and a new
 * refresh token. The key set starts empty, so a test must publish the signing key before a client
 * can verify anything. Handlers share codes, keys and the recorded lists under one mutex, while
 * the public settings are meant to change between sign-ins.
 */
#pragma once
// An OpenID Connect issuer on loopback for sign-in tests: its discovery document, its key set
// (keys made in the test with OpenSSL, replaceable to rotate them), a sign-in page that sends
// the browser back with a code (or a refusal), a token endpoint that checks the PKCE verifier
// and rotates refresh tokens, revocation, and identity tokens forged as a test needs.

#include <httplib.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/base64url.h"
#include "core/json.h"

namespace folio::testing {

inline std::string Base64Url(std::string_view bytes) { return Base64UrlEncode(bytes); }

// Owns one generated RSA key pair and frees it in the destructor; copying is deleted because two
// owners would free it twice.
class RsaKey {
public:
    RsaKey(std::string kid, unsigned bits) : kid_(std::move(kid)), key_(EVP_RSA_gen(bits)) {}
    ~RsaKey() { EVP_PKEY_free(key_); }
    RsaKey(const RsaKey&) = delete;
    RsaKey& operator=(const RsaKey&) = delete;

    const std::string& kid() const { return kid_; }

    // Carries the public numbers alone. EVP_RSA_gen uses the exponent 65537, bytes 01 00 01, so
    // "e" comes out as "AQAB".
    Json Jwk() const {
        return Json{{"kty", "RSA"}, {"use", "sig"}, {"alg", "RS256"}, {"kid", kid_},
                    {"n", Base64Url(Number(OSSL_PKEY_PARAM_RSA_N))}, {"e", Base64Url(Number(OSSL_PKEY_PARAM_RSA_E))}};
    }

    std::string Sign(std::string_view data) const {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        size_t length = 0;
        EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key_);
        // The call without a buffer just asks for the largest signature size, 256 bytes for a
        // 2048-bit key; the second call signs.
        EVP_DigestSign(context, nullptr, &length, reinterpret_cast<const unsigned char*>(data.data()), data.size());
        std::string signature(length, '\0');
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size());
        EVP_MD_CTX_free(context);
        // The second call set length to the bytes really written, so the string is cut to that.
        signature.resize(length);
        return signature;
    }

    std::string PublicPem() const {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key_);
        char* data = nullptr;
        const long length = BIO_get_mem_data(bio, &data);
        // The BIO owns the memory behind data, so the text is copied out before BIO_free.
        std::string pem(data, static_cast<size_t>(length));
        BIO_free(bio);
        return pem;
    }

    // A compact JWT of `claims` with this key's kid and the given algorithm.
    std::string Token(const Json& claims, const std::string& alg = "RS256") const {
        // The signature covers the encoded header and claims joined by a dot, so this exact text
        // is both signed and sent.
        const std::string signedPart = Base64Url(Json{{"alg", alg}, {"kid", kid_}, {"typ", "JWT"}}.dump()) + "." +
                                       Base64Url(claims.dump());
        std::string signature;
        if (alg == "RS256") {
            signature = Sign(signedPart);
        } else if (alg == "HS256") {
            // The public key's PEM text serves as the HMAC secret, so a test can check that a
            // verifier expecting RS256 refuses a token whose header names another algorithm.
            const std::string secret = PublicPem();
            unsigned char digest[32];
            unsigned int length = 0;
            HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
                 reinterpret_cast<const unsigned char*>(signedPart.data()), signedPart.size(), digest, &length);
            signature.assign(reinterpret_cast<char*>(digest), length);
        }
        // Any other algorithm name, such as "none", arrives here with an empty signature.
        return signedPart + "." + Base64Url(signature);
    }

private:
    // OpenSSL allocates the BIGNUM because it is handed a null pointer, so it is freed here.
    // BN_bn2bin writes big-endian bytes without leading zeros, the form a JWK number needs.
    std::string Number(const char* name) const {
        BIGNUM* number = nullptr;
        EVP_PKEY_get_bn_param(key_, name, &number);
        std::string bytes(static_cast<size_t>(BN_num_bytes(number)), '\0');
        BN_bn2bin(number, reinterpret_cast<unsigned char*>(bytes.data()));
        BN_free(number);
        return bytes;
    }

    std::string kid_;
    EVP_PKEY* key_;
};

class FakeIssuer {
public:
    // What the issuer's sign-in page does with the next authorization.
    enum class Page { Approve, Deny };
    // How the token endpoint spoils the identity token it issues.
    enum class Spoil { None, Nonce, Audience, Issuer, Expired };

    // All routes are registered before the server thread starts. The handlers call issuer() while
    // answering, when the port is already known.
    explicit FakeIssuer(std::string clientId = "folio-reader") : clientId_(std::move(clientId)) {
        server_.Get("/.well-known/openid-configuration", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(Json{{"issuer", issuer()},
                                      {"jwks_uri", issuer() + "/jwks"},
                                      {"authorization_endpoint", issuer() + "/authorize"},
                                      {"token_endpoint", issuer() + "/token"},
                                      {"revocation_endpoint", issuer() + "/revoke"},
                                      {"scopes_supported", {"openid", "email", "profile", "offline_access"}}}
                                     .dump(),
                                 "application/json");
        });
        server_.Get("/jwks", [this](const httplib::Request&, httplib::Response& response) {
            // Atomic, so a test can read it without the lock, for example to see whether a client
            // fetched the keys again after a rotation.
            ++jwksFetches;
            std::lock_guard lock(mutex_);
            response.set_content(Json{{"keys", keys_}}.dump(), "application/json");
        });
        server_.Get("/authorize", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            authorizations.push_back(request.params);
            const std::string target = request.get_param_value("redirect_uri");
            const std::string state = request.get_param_value("state");
            if (page == Page::Deny) {
                response.set_redirect(target + "?error=access_denied&state=" + state);
                return;
            }
            // Numbered by the authorizations recorded so far, denied ones included: a denial
            // followed by an approval gives "code-2".
            const std::string code = "code-" + std::to_string(authorizations.size());
            codes_[code] = {request.get_param_value("code_challenge"), request.get_param_value("nonce"), target};
            response.set_redirect(target + "?code=" + code + "&state=" + state);
        });
        server_.Post("/token", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            const auto refuse = [&](const char* error) {
                response.status = 400;
                response.set_content(Json{{"error", error}}.dump(), "application/json");
            };
            if (request.get_param_value("client_id") != clientId_) {
                return refuse("invalid_client");
            }
            std::optional<std::string> nonce;
            if (request.get_param_value("grant_type") == "authorization_code") {
                auto found = codes_.find(request.get_param_value("code"));
                // The client must repeat the redirect address, and its verifier must hash to the
                // challenge sent earlier. A failed attempt leaves the code usable; success erases
                // it.
                if (found == codes_.end() || found->second.redirect != request.get_param_value("redirect_uri") ||
                    Challenge(request.get_param_value("code_verifier")) != found->second.challenge) {
                    return refuse("invalid_grant");
                }
                // Copied before the erase, which destroys the entry it comes from.
                nonce = found->second.nonce;
                codes_.erase(found);
            } else if (request.get_param_value("grant_type") == "refresh_token") {
                // erase returns how many entries it removed, so one call both checks the token and
                // retires it; presenting it again gives invalid_grant. The nonce stays unset on
                // this path, so a refreshed identity token carries none.
                if (!refreshTokens.erase(request.get_param_value("refresh_token"))) {
                    return refuse("invalid_grant");
                }
            } else {
                return refuse("unsupported_grant_type");
            }
            const std::string refresh = "refresh-" + std::to_string(++issued_);
            refreshTokens.insert(refresh);
            response.set_content(Json{{"id_token", IdToken(nonce)}, {"refresh_token", refresh},
                                      {"access_token", "access"}, {"token_type", "Bearer"}}
                                     .dump(),
                                 "application/json");
        });
        server_.Post("/revoke", [this](const httplib::Request& request, httplib::Response&) {
            std::lock_guard lock(mutex_);
            revoked.push_back(request.get_param_value("token"));
            // An unknown token is still recorded above; the erase then removes nothing.
            refreshTokens.erase(request.get_param_value("token"));
        });
        // The system picks a free port, so issuers running side by side do not clash. Binding
        // before the thread starts means issuer() is valid once the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~FakeIssuer() {
        // The stop must come first: it makes listen_after_bind return, and without that the join
        // would wait forever.
        server_.stop();
        thread_.join();
    }

    std::string issuer() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Replaces the whole set; for a rotation in which old and new keys overlap, pass both.
    void Publish(std::vector<Json> keys) {
        std::lock_guard lock(mutex_);
        keys_ = std::move(keys);
    }

    // Returns a copy made under the lock, so a test can look at it while the server is still
    // answering.
    std::vector<std::string> Revoked() const {
        std::lock_guard lock(mutex_);
        return revoked;
    }

    // The S256 transform of PKCE: base64url of the verifier's SHA-256 digest. It is static and
    // public, so a test can compute a challenge itself.
    static std::string Challenge(const std::string& verifier) {
        unsigned char digest[32];
        SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
        return Base64UrlEncode(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
    }

    std::atomic<int> jwksFetches{0};
    // Set before a sign-in; read after it (the server's threads take the lock).
    Page page = Page::Approve;
    // Stays in force until the test resets it, and applies to refreshed tokens as well as first
    // ones.
    Spoil spoil = Spoil::None;
    std::string subject = "g-42";
    std::vector<httplib::Params> authorizations;
    std::set<std::string> refreshTokens;
    std::vector<std::string> revoked;
    RsaKey signingKey{"issuer-key", 2048};

private:
    struct Code {
        std::string challenge, nonce, redirect;
    };

    // Called with mutex_ held, so it must not lock it again: std::mutex is not recursive.
    std::string IdToken(const std::optional<std::string>& nonce) const {
        // This is the system's real time, not a FakeClock, so a verifier has to judge expiry by
        // real time too.
        const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        // Each spoil mode changes one claim and leaves the others good, so a refusal points to
        // that claim. Expired puts "exp" 10 seconds in the past instead of 600 ahead.
        Json claims{{"iss", spoil == Spoil::Issuer ? issuer() + "/other" : issuer()},
                    {"aud", spoil == Spoil::Audience ? std::string("someone-else") : clientId_},
                    {"sub", subject},
                    {"iat", now},
                    {"exp", spoil == Spoil::Expired ? now - 10 : now + 600},
                    {"name", "Ann Reader"},
                    {"email", "ann@example.org"}};
        if (nonce) {
            claims["nonce"] = spoil == Spoil::Nonce ? std::string("other-nonce") : *nonce;
        }
        return signingKey.Token(claims);
    }

    std::string clientId_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Json> keys_;
    std::map<std::string, Code> codes_;
    // Counts the refresh tokens issued, so each gets a name not handed out before.
    int issued_ = 0;
};

}  // namespace folio::testing
