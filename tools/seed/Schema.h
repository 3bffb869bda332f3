#pragma once

#include <string_view>

namespace quelmora::seed {

class SeedConnection;

// Drops and creates `database` with the catalogue tables, latin1 like the shop databases the tool serves.
void createCatalogSchema(SeedConnection& db, std::string_view database);

} // namespace quelmora::seed
