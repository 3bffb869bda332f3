/*
 * Rebuilds the catalogue database from nothing: whatever the named database held is dropped first.
 * Each table is qualified with the database name, since the connection has none selected.
 */
#include "seed/Schema.h"

#include "seed/SeedConnection.h"

#include <string>

namespace quelmora::seed {

void createCatalogSchema(SeedConnection& db, std::string_view database) {
    const std::string name(database);
    db.execute("DROP DATABASE IF EXISTS `" + name + "`");
    db.execute("CREATE DATABASE `" + name + "` CHARACTER SET latin1 COLLATE latin1_swedish_ci");
    db.execute("CREATE TABLE `" + name + R"(`.cadprod (
        codprod INT NOT NULL PRIMARY KEY,
        descricao VARCHAR(100),
        Referencia VARCHAR(20),
        ean13 VARCHAR(20),
        unidade CHAR(2) NOT NULL DEFAULT 'UN',
        marca VARCHAR(40),
        preco DECIMAL(10,2) NOT NULL DEFAULT 0,
        estoque DECIMAL(12,3) NOT NULL DEFAULT 0,
        foradelinha CHAR(1) NOT NULL DEFAULT 'N',
        excluido CHAR(1) NOT NULL DEFAULT 'N',
        revenda CHAR(1) NOT NULL DEFAULT 'S',
        KEY idx_descricao (descricao)
    ) ENGINE=InnoDB)");
    // codprod is indexed but neither unique nor a foreign key, so the server accepts several
    // photos for one product and photos whose product does not exist.
    db.execute("CREATE TABLE `" + name + R"(`.fotoproduto (
        codigo INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
        codprod INT NOT NULL DEFAULT 0,
        foto LONGTEXT,
        KEY idx_codprod (codprod)
    ) ENGINE=InnoDB)");
}

} // namespace quelmora::seed
