#pragma once

#include <filesystem>

namespace quelmora::bench {

// A private server holding the demo catalogue, for the benchmarks that need a database. The first call starts
// it (building the catalogue once; it is kept beside the benchmark program for later runs) and points
// MARIADB_HOME at it; the server stops when the program exits.
const std::filesystem::path& demoDatabase();

} // namespace quelmora::bench
