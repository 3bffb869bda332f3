#pragma once

#include <optional>
#include <string>

namespace quelmora::import {

// What a picture file's name is matched against, and what the import needs to know of the product it finds.
struct ProductKeys {
    int code = 0; // codprod
    std::optional<std::string> reference;
    std::optional<std::string> barcode; // the ean13 column as stored
    bool excluded = false;              // excluido='S'
    bool offLine = false;               // foradelinha='S'
    // A row of fotoproduto, whatever it holds.
    bool hasPictureRow = false;
    // A row of fotoproduto whose foto is neither NULL nor empty: known once readPictureTexts has asked.
    bool hasPicture = false;
};

} // namespace quelmora::import
