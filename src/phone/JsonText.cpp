/*
 * Builds the service's JSON replies by joining text. Every string value goes through jsonString(),
 * while the keys are fixed and the numbers need no escaping.
 */
#include "phone/JsonText.h"

namespace quelmora::phone {

std::string jsonString(std::string_view text) {
    constexpr std::string_view hex = "0123456789abcdef";
    std::string json = "\"";
    json.reserve(text.size() + 2);
    for (const char c : text) {
        // Where char is signed, the bytes of an accented letter are negative and would pass for
        // control characters below 0x20. As unsigned they go through unchanged, which keeps the
        // UTF-8 whole.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20 || c == '<' || c == '>' || c == '&') {
            json += "\\u00";
            json += hex[byte >> 4];
            json += hex[byte & 0xf];
        } else {
            json += c;
        }
    }
    return json + "\"";
}

std::string productJson(const PhoneProduct& product) {
    return "{\"codigo\":" + std::to_string(product.code) +
           ",\"descricao\":" + jsonString(product.description) +
           ",\"referencia\":" + jsonString(product.reference) +
           ",\"codigoDeBarras\":" + jsonString(product.barcode) + "}";
}

std::string codeJson(int code) {
    return "{\"codigo\":" + std::to_string(code) + "}";
}

std::string productsJson(const std::vector<PhoneProduct>& products) {
    std::string json = "[";
    // Only the bracket is there before the first product, so a size above 1 means a comma is due.
    // An empty list gives [].
    for (const PhoneProduct& product : products)
        json += (json.size() > 1 ? "," : "") + productJson(product);
    return json + "]";
}

std::string errorJson(std::string_view message) {
    return "{\"erro\":" + jsonString(message) + "}";
}

} // namespace quelmora::phone
