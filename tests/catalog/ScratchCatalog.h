#pragma once

#include "catalog/Connection.h"
#include "seed/SeedConnection.h"

#include <string>

namespace quelmora::catalog::testing {

// A database of its own on the private server, dropped at the end: tests that write, or that need another
// schema, work there and leave the fixture catalogue `beleza` as they found it.
class ScratchDatabase {
public:
    // An empty database named `name`.
    explicit ScratchDatabase(std::string name);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const std::string& name() const noexcept { return m_name; }
    // The catalogue connection's settings with this database.
    ConnectionSettings settings() const;
    seed::SeedConnection& admin() noexcept { return m_admin; }

private:
    seed::SeedConnection m_admin;
    std::string m_name;
};

// A copy of the fixture catalogue (both tables, every row) in a database of its own.
class ScratchCatalog : public ScratchDatabase {
public:
    explicit ScratchCatalog(std::string name);
};

} // namespace quelmora::catalog::testing
