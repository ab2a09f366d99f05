/*
 * Hashes the bytes in one OpenSSL call and returns the digest as lower-case hex; a failed call
 * throws, so no partial text is returned.
 */
#include "platform/assets/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace folio::Platform {

std::string Sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High four bits first, leading zero kept: byte 10 gives "0a", so 32 digest bytes make 64
        // digits.
        out += HEX[digest[i] >> 4];
        out += HEX[digest[i] & 15];
    }
    return out;
}

}  // namespace folio::Platform
