/*
 * Makes random secrets as hex text and compares them in constant time.
 */
#include "phone/Secrets.h"

#include <array>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace quelmora::phone {

std::string newSecret() {
    std::array<unsigned char, 32> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("O sistema não deu números aleatórios para a sessão do celular.");
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const unsigned char byte : bytes) {
        // High half first, so that byte 0x3a becomes "3a" and a leading zero is kept.
        text += digits[byte >> 4];
        text += digits[byte & 0xf];
    }
    return text;
}

// An empty `expected` matches nothing, not even an empty `given`: a pairing token cleared by
// SessionBook::forgetAll() therefore pairs no phone.
bool isSameSecret(std::string_view given, std::string_view expected) {
    // The lengths are no secret: every secret has the same one.
    return given.size() == expected.size() && !expected.empty() &&
           CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

} // namespace quelmora::phone
