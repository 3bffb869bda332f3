#pragma once

#include "import/ProductKeys.h"

#include <vector>

namespace quelmora::catalog {
class Connection;
}

namespace quelmora::import {

// The keys of every product of the catalogue, read with one statement, in the order of their codes; whether
// each has a picture is not asked yet (readPictureTexts).
std::vector<ProductKeys> readProductKeys(catalog::Connection& connection);

// Sets hasPicture of `products`: a product with a picture row is asked whether the row holds text. Only the
// products the import found files for are asked, so that the server reads their pictures and no others.
void readPictureTexts(catalog::Connection& connection, const std::vector<ProductKeys*>& products);

} // namespace quelmora::import
