#pragma once

#include "phone/PhoneCatalog.h"

#include <string>
#include <string_view>
#include <vector>

namespace quelmora::phone {

// `text` (UTF-8) as a JSON string, quotes included. Besides what JSON requires, '<', '>' and '&' are written
// as escapes, so that the reply can never be read as markup.
std::string jsonString(std::string_view text);

// {"codigo":..,"descricao":..,"referencia":..,"codigoDeBarras":..}
std::string productJson(const PhoneProduct& product);

// {"codigo":..}
std::string codeJson(int code);

// [product, ...]
std::string productsJson(const std::vector<PhoneProduct>& products);

// {"erro":..}: what went wrong, for the page to show.
std::string errorJson(std::string_view message);

} // namespace quelmora::phone
