/*
 * Fills the `beleza` database with a small fixed set of rows for tests. loadFixture recreates the
 * schema first, then inserts the products, then the picture rows that refer to their codes;
 * addBulkProducts adds to the same product table, so it comes after. Pictures are stored as Base64
 * text, so solidPicture yields text ready for insertPicture.
 */
#include "seed/Fixture.h"

#include "images/Base64.h"
#include "seed/Ean13.h"
#include "seed/SamplePictures.h"
#include "seed/Schema.h"
#include "seed/SeedConnection.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace quelmora::seed {
namespace {

struct Product {
    int code;
    const char* description;
    const char* reference; // nullptr: NULL
    const char* flags;     // foradelinha, excluido, revenda
};

// Codes 101 to 109 carry NNS, and 110 to 116 the seven other combinations of the three flags, one
// each. Some of the text is awkward in SQL: the apostrophe in 107 needs escaping, and % and _ in
// 108 are LIKE wildcards.
const Product products[] = {
    {101, "SABONETE LÍQUIDO ERVA-DOCE 250ML", "SAB-250", "NNS"},
    {102, "SHAMPOO ANTICASPA 400ML", "SHA-400", "NNS"},
    {103, "CONDICIONADOR HIDRATAÇÃO 300ML", "CON-300", "NNS"},
    {104, "BATOM MATTE VERMELHO PAIXÃO", "BAT-VM", "NNS"},
    {105, "ESMALTE CREMOSO ROSA CHÁ", "ESM-RC", "NNS"},
    {106, "COLÔNIA LAVANDA 100ML", "COL-100", "NNS"},
    {107, "MÁSCARA DE CÍLIOS À PROVA D'ÁGUA", "MAS-PA", "NNS"},
    {108, "ÁGUA MICELAR 100% PURA", "AGU_100", "NNS"},
    {109, "DESODORANTE AEROSSOL 150ML", nullptr, "NNS"},
    {110, "CREME FORA DE LINHA", "EXC-SNS", "SNS"},
    {111, "CREME EXCLUÍDO", "EXC-NSS", "NSS"},
    {112, "CREME FORA DE LINHA EXCLUÍDO", "EXC-SSS", "SSS"},
    {113, "CREME NÃO REVENDA", "EXC-NNN", "NNN"},
    {114, "CREME FORA DE LINHA NÃO REVENDA", "EXC-SNN", "SNN"},
    {115, "CREME EXCLUÍDO NÃO REVENDA", "EXC-NSN", "NSN"},
    {116, "CREME TUDO FORA", "EXC-SSN", "SSN"},
};

std::string solidPicture(const QColor& colour, bool asJpeg) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    const auto bytes = asJpeg ? encodeJpeg(image, 95) : encodeBmp(image);
    return images::EncodeBase64(bytes);
}

// An absent value stores NULL and an empty string stores '', two cases the fixture keeps apart.
void insertPicture(SeedConnection& db, int code, const std::optional<std::string>& text) {
    db.execute("INSERT INTO beleza.fotoproduto (codprod, foto) VALUES (" + std::to_string(code) + ", " +
               (text ? "'" + db.escape(*text) + "'" : std::string("NULL")) + ")");
}

} // namespace

void loadFixture(SeedConnection& db) {
    createCatalogSchema(db, "beleza");
    for (const Product& p : products) {
        // Quotes go in only with a reference, so a null one becomes SQL NULL and not the text
        // 'NULL'.
        const std::string reference = p.reference ? "'" + db.escape(p.reference) + "'" : "NULL";
        db.execute(
            "INSERT INTO beleza.cadprod (codprod, descricao, Referencia, ean13, marca, preco, estoque, "
            "foradelinha, excluido, revenda) VALUES (" +
            std::to_string(p.code) + ", '" + db.escape(p.description) + "', " + reference + ", '" +
            makeEan13(1234, p.code) + "', 'BELLE FLEUR', 19.90, 12, '" + p.flags[0] + "', '" + p.flags[1] +
            "', '" + p.flags[2] + "')");
    }
    insertPicture(db, fixture::soapJpeg, solidPicture(fixture::soapColour, true));
    insertPicture(db, fixture::shampooTwoPictures, solidPicture(fixture::shampooFirstColour, true));
    insertPicture(db, fixture::shampooTwoPictures, solidPicture(fixture::shampooSecondColour, false));
    insertPicture(db, fixture::lipstickBmp, solidPicture(fixture::lipstickColour, false));
    insertPicture(db, fixture::nailPolishEmptyFoto, std::string());
    insertPicture(db, fixture::cologneNullFoto, std::nullopt);
    // Encoded like a picture, so decoding succeeds and only the decoded bytes show that it is
    // none.
    const std::string text = "This stored text is not a picture of any kind.";
    insertPicture(db, fixture::mascaraNotAPicture,
                  images::EncodeBase64({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
}

void addBulkProducts(SeedConnection& db, int firstCode, int count, std::string_view descriptionPrefix) {
    // One statement carries all rows, so `count` must be at least 1. First code 1000 and count 2
    // give codes 1000 and 1001 with references BLK-0001 and BLK-0002. makeEan13 throws for a code
    // outside 0..999999 before anything is sent.
    std::string statement = "INSERT INTO beleza.cadprod (codprod, descricao, Referencia, ean13) VALUES ";
    for (int i = 0; i < count; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%04d", i + 1);
        const int code = firstCode + i;
        statement += (i ? ", (" : "(") + std::to_string(code) + ", '" + db.escape(descriptionPrefix) + " " +
                     number + "', 'BLK-" + number + "', '" + makeEan13(4321, code) + "')";
    }
    db.execute(statement);
}

} // namespace quelmora::seed
