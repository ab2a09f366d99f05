/*
 * Gives tests both sides of token sign-in without an outside service. A test makes an RsaKey,
 * hands its Jwk() to FakeIssuer::Publish, and passes the output of Token() to the code under test,
 * which fetches the published set over HTTP to check it. A key that was not published, or one that
 * reuses a published kid, yields tokens that should fail. The key set is shared between the test
 * thread and the server's threads, so it is read and replaced under a mutex.
 */
#pragma once
// An OpenID Connect issuer on loopback for sign-in tests: its discovery document, its key set
// (keys made in the test with OpenSSL, replaceable to rotate them), and identity tokens signed
// with those keys or forged as a test needs.

#include <httplib.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"

namespace folio::testing {

// Base64 with "-" and "_" and no "=" padding, as JWTs and JWKs need. Bytes are shifted into a bit
// buffer and taken out six bits at a time: "M" (01001101) gives 010011, "T", and the two bits left
// over become 010000, "Q". Empty input gives an empty string.
inline std::string Base64Url(std::string_view bytes) {
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (unsigned char byte : bytes) {
        // Bits already written out stay in the buffer and are shifted off the top in time; the
        // mask with 63 keeps them out of the result.
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += ALPHABET[(buffer >> bits) & 63];
        }
    }
    if (bits > 0) {
        out += ALPHABET[(buffer << (6 - bits)) & 63];
    }
    return out;
}

// Owns its OpenSSL key and frees it once, which is why copying is disabled. The kid is chosen by
// the caller, so two different keys may carry the same one.
class RsaKey {
public:
    RsaKey(std::string kid, unsigned bits) : kid_(std::move(kid)), key_(EVP_RSA_gen(bits)) {}
    ~RsaKey() { EVP_PKEY_free(key_); }
    RsaKey(const RsaKey&) = delete;
    RsaKey& operator=(const RsaKey&) = delete;

    const std::string& kid() const { return kid_; }

    // Holds the public half alone: the modulus and exponent.
    Json Jwk() const {
        return Json{{"kty", "RSA"}, {"use", "sig"}, {"alg", "RS256"}, {"kid", kid_},
                    {"n", Base64Url(Number(OSSL_PKEY_PARAM_RSA_N))}, {"e", Base64Url(Number(OSSL_PKEY_PARAM_RSA_E))}};
    }

    // SHA-256 with RSA; the padding is left at OpenSSL's default for RSA keys, PKCS#1 v1.5, which
    // is what RS256 means. The first EVP_DigestSign call, without a buffer, asks for the size, and
    // the second writes the signature.
    std::string Sign(std::string_view data) const {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        size_t length = 0;
        EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key_);
        EVP_DigestSign(context, nullptr, &length, reinterpret_cast<const unsigned char*>(data.data()), data.size());
        std::string signature(length, '\0');
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size());
        EVP_MD_CTX_free(context);
        // The first call reports a maximum and the second the real length, so the string is cut to
        // fit.
        signature.resize(length);
        return signature;
    }

    std::string PublicPem() const {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key_);
        char* data = nullptr;
        const long length = BIO_get_mem_data(bio, &data);
        // The buffer belongs to the BIO, so the text is copied before the BIO is freed.
        std::string pem(data, static_cast<size_t>(length));
        BIO_free(bio);
        return pem;
    }

    // A compact JWT of `claims` with this key's kid and the given algorithm.
    std::string Token(const Json& claims, const std::string& alg = "RS256") const {
        // The signature covers the encoded header and claims together with the dot between them.
        const std::string signedPart = Base64Url(Json{{"alg", alg}, {"kid", kid_}, {"typ", "JWT"}}.dump()) + "." +
                                       Base64Url(claims.dump());
        // Stays empty for an algorithm handled by neither branch, such as "none", so that token
        // ends in a dot.
        std::string signature;
        if (alg == "RS256") {
            signature = Sign(signedPart);
        } else if (alg == "HS256") {
            // The HMAC key is the text of the public key, so the token would match only for a
            // verifier that used that text as a shared secret.
            const std::string secret = PublicPem();
            unsigned char digest[32];
            unsigned int length = 0;
            HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
                 reinterpret_cast<const unsigned char*>(signedPart.data()), signedPart.size(), digest, &length);
            signature.assign(reinterpret_cast<char*>(digest), length);
        }
        return signedPart + "." + Base64Url(signature);
    }

private:
    // Big-endian bytes without leading zeros, the form a JWK wants: the exponent 65537 is 01 00
    // 01, or "AQAB" once encoded. OpenSSL allocates the number because the pointer is null, and it
    // is freed here.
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
    // Routes are set before listening starts, and the port is bound before the thread runs, so
    // issuer() is right as soon as the constructor returns.
    FakeIssuer() {
        server_.Get("/.well-known/openid-configuration", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(Json{{"issuer", issuer()}, {"jwks_uri", issuer() + "/jwks"}}.dump(),
                                 "application/json");
        });
        server_.Get("/jwks", [this](const httplib::Request&, httplib::Response& response) {
            // Handlers run on the server's threads, hence an atomic counter.
            ++jwksFetches;
            std::lock_guard lock(mutex_);
            response.set_content(Json{{"keys", keys_}}.dump(), "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~FakeIssuer() {
        // Stopping makes the listening call return, so the join can finish; a thread still
        // joinable at destruction would end the program.
        server_.stop();
        thread_.join();
    }

    std::string issuer() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Replaces the whole set, so a key that should stay valid has to be passed again.
    void Publish(std::vector<Json> keys) {
        std::lock_guard lock(mutex_);
        keys_ = std::move(keys);
    }

    std::atomic<int> jwksFetches{0};

private:
    httplib::Server server_;
    int port_ = 0;
    // Started in the constructor body, when the mutex and keys below already exist, and joined in
    // the destructor body, before they are destroyed.
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Json> keys_;
};

}  // namespace folio::testing
