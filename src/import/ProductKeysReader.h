#pragma once

#include "import/ProductKeys.h"

#include <vector>

namespace quelmora::catalog {
class Connection;
}

namespace quelmora::import {

// The keys of every product of the catalogue, read with one statement, in the order of their codes.
std::vector<ProductKeys> readProductKeys(catalog::Connection& connection);

} // namespace quelmora::import
