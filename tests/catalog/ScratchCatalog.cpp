/*
 * Creates and drops databases for single tests through an administrator's connection, separate
 * from the catalogue connection under test.
 */
#include "ScratchCatalog.h"

#include "seed/Schema.h"

namespace quelmora::catalog::testing {

ScratchDatabase::ScratchDatabase(std::string name)
    : m_name(std::move(name)) {
    // A run that was cut short may have left a database of this name behind.
    m_admin.execute("DROP DATABASE IF EXISTS `" + m_name + "`");
    m_admin.execute("CREATE DATABASE `" + m_name + "` CHARACTER SET latin1");
}

ScratchDatabase::~ScratchDatabase() {
    try {
        m_admin.execute("DROP DATABASE IF EXISTS `" + m_name + "`");
    } catch (const seed::SeedError&) {
        // The next run drops it before creating it again.
    }
}

ConnectionSettings ScratchDatabase::settings() const {
    ConnectionSettings settings;
    settings.database = m_name;
    return settings;
}

ScratchCatalog::ScratchCatalog(std::string name)
    : ScratchDatabase(std::move(name)) {
    seed::createCatalogSchema(admin(), this->name());
    // Columns are matched by position, so the schema created above must keep the order of those in
    // `beleza`.
    admin().execute("INSERT INTO `" + this->name() + "`.cadprod SELECT * FROM beleza.cadprod");
    admin().execute("INSERT INTO `" + this->name() + "`.fotoproduto SELECT * FROM beleza.fotoproduto");
}

} // namespace quelmora::catalog::testing
