#pragma once

#include <filesystem>
#include <string>

namespace quelmora::bench {

// A private server holding the demo catalogue, for the benchmarks that need a database. The first call starts
// it (building the catalogue once; it is kept beside the benchmark program for later runs) and points
// MARIADB_HOME at it; the server stops when the program exits.
const std::filesystem::path& demoDatabase();

// The products of the demo catalogue.
constexpr int demoProducts = 5000;

// The database holding a demo-like catalogue of `products` products (without large photos) on that server,
// built the first time it is asked for and kept: "beleza" for the demo's own size. Beyond 200,000 products
// one product in twenty has a picture, taken from a pool of a few dozen.
std::string catalogue(int products);

} // namespace quelmora::bench
