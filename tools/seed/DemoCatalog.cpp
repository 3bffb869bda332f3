/*
 * Fills a database with an invented product catalogue and can tell whether it is already there.
 * loadDemoCatalog creates the schema, then combines entries of the tables below into products with
 * a fixed-seed generator, and gives some of them a picture drawn on the spot or taken from a pool.
 * Rows for the two tables gather in two Statement objects, which send them in large batches and
 * need a closing flush. The order of those flushes matters, because demoCatalogPresent takes the
 * highest product code as the sign of a complete load.
 */
#include "seed/DemoCatalog.h"

#include "images/Base64.h"
#include "seed/Ean13.h"
#include "seed/PhonePhotos.h"
#include "seed/SamplePictures.h"
#include "seed/Schema.h"
#include "seed/SeedConnection.h"

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace quelmora::seed {
namespace {

struct Category {
    const char* name;
    // Passed to drawProduct and used to index the pooled pictures, so it must stay below `shapes`.
    int shape;
    std::array<const char*, 3> sizes;
    // When true, a shade takes the place of the line in the description and gives the drawn
    // picture its colour.
    bool hasShades;
};

// The products' codes follow each other from this one.
constexpr int firstCode = 1000;

// Entries are picked by a random number modulo the table's size, so adding or moving one changes
// the generated catalogue. The same holds for the brands, lines and shades.
constexpr std::array<Category, 20> categories{{
    {"SHAMPOO", 0, {"300ML", "400ML", "1L"}, false},
    {"CONDICIONADOR", 0, {"200ML", "300ML", "1L"}, false},
    {"MÁSCARA CAPILAR", 1, {"250G", "500G", "1KG"}, false},
    {"SABONETE LÍQUIDO", 0, {"250ML", "500ML", "1L"}, false},
    {"SABONETE EM BARRA", 1, {"90G", "120G", "3X90G"}, false},
    {"HIDRATANTE CORPORAL", 0, {"200ML", "400ML", "750ML"}, false},
    {"CREME PARA AS MÃOS", 2, {"50G", "75G", "100G"}, false},
    {"PROTETOR SOLAR FPS 50", 2, {"120ML", "200ML", "60G"}, false},
    {"BATOM", 3, {"3,5G", "3,8G", "4G"}, true},
    {"BASE LÍQUIDA", 0, {"30ML", "40ML", "25ML"}, true},
    {"ESMALTE", 0, {"8ML", "9ML", "10ML"}, true},
    {"PERFUME", 0, {"50ML", "75ML", "100ML"}, false},
    {"DESODORANTE ROLL-ON", 0, {"50ML", "75ML", "90ML"}, false},
    {"ÓLEO CAPILAR", 0, {"30ML", "60ML", "100ML"}, false},
    {"TÔNICO FACIAL", 0, {"120ML", "200ML", "250ML"}, false},
    {"SÉRUM FACIAL", 0, {"15ML", "30ML", "50ML"}, false},
    {"LÁPIS DE OLHO", 3, {"1,1G", "1,2G", "1,5G"}, true},
    {"MÁSCARA DE CÍLIOS", 2, {"8ML", "10ML", "12ML"}, true},
    {"GEL DE LIMPEZA FACIAL", 2, {"80G", "150G", "200ML"}, false},
    {"ÁGUA MICELAR", 0, {"100ML", "200ML", "400ML"}, false},
}};

// A brand's position also sets its colour, its company number in the EAN-13 and its pooled
// pictures.
constexpr std::array<const char*, 16> brands{
    "NATURÁ",  "BELLE FLEUR", "DERMAVIVA",   "SOLARIS", "CHARME",    "LUMIÈRE",   "ÍRIS",  "BIOESSÊNCIA",
    "VITALLE", "AMAZÔNIA",    "FLOR DE LIS", "PURÊ",    "ESSENCIAL", "MARÉ ALTA", "ACQUA", "JASMIM REAL",
};

constexpr std::array<const char*, 16> lines{
    "HIDRATAÇÃO INTENSA", "CACHOS DEFINIDOS", "ANTIQUEDA",     "LISO PERFEITO",
    "CAMOMILA",           "ERVA-DOCE",        "LAVANDA",       "ROSA MOSQUETA",
    "COCO E BAUNILHA",    "KARITÉ",           "ÓLEO DE ARGAN", "ALOE VERA",
    "MARACUJÁ",           "PÉTALAS DE ROSA",  "ALGODÃO",       "CERAMIDAS",
};

struct Shade {
    const char* name;
    QRgb colour;
};

// Colours are 0xAARRGGBB, all opaque.
constexpr std::array<Shade, 12> shades{{
    {"VERMELHO PAIXÃO", 0xffb0102a},
    {"NUDE ROSADO", 0xffd9a08f},
    {"MARSALA", 0xff7b2a35},
    {"ROSA CHÁ", 0xffd48a8a},
    {"CORAL", 0xfff0785a},
    {"BEGE CLARO", 0xffe6c7a5},
    {"CAFÉ", 0xff5a3825},
    {"AMEIXA", 0xff5c2346},
    {"PRETO INTENSO", 0xff1a1a1a},
    {"VINHO", 0xff6a0f24},
    {"PÊSSEGO", 0xfff2a97c},
    {"MALVA", 0xffa07a9a},
}};

// Joins rows into one multi-row INSERT, as a statement for each row would be far slower. The head
// ends in VALUES, and each value added is a complete row in brackets. Destroying the object sends
// nothing, so the owner must call flush at the end.
class Statement {
public:
    explicit Statement(std::string head)
        : m_head(std::move(head)) {}
    // The values added last wait for the closing flush.
    void add(SeedConnection& db, const std::string& values) {
        // Checked before the row is added, so a statement can reach 2,000,000 bytes plus one row,
        // however large its picture; the server must accept that size.
        if (m_values.size() > 2'000'000)
            flush(db);
        m_values += (m_values.empty() ? "" : ",") + values;
    }
    // Does nothing when no rows wait, since an INSERT without values is not valid SQL.
    void flush(SeedConnection& db) {
        if (!m_values.empty())
            db.execute(m_head + m_values);
        m_values.clear();
    }

private:
    std::string m_head;
    // Rows separated by commas, without one at the end.
    std::string m_values;
};

std::string quoted(SeedConnection& db, const std::string& text) {
    return "'" + db.escape(text) + "'";
}

// A picture file as the foto column holds it, quoted for a statement.
std::string pictureText(SeedConnection& db, const std::vector<std::uint8_t>& bytes) {
    return quoted(db, images::EncodeBase64(bytes));
}

// Steps of 22 degrees keep the 16 brands' hues apart, from 0 to 330. Hues must stay below 360,
// which leaves room for 17 brands.
QRgb brandColour(int brandIndex) {
    return QColor::fromHsv(brandIndex * 22, 150, 200).rgb();
}

constexpr int shapes = 4;

// Pictures drawn once and reused from product to product, for catalogues too large to draw one for each: one
// for each shape in each brand's colour, as Base64 text quoted for a statement, at index brand * shapes +
// shape. Most are JPEG files as the demo's; the jars of every fourth brand are BMP files, and the tubes of
// every fourth brand phone photos.
std::vector<std::string> pooledPictureTexts(SeedConnection& db) {
    std::vector<std::string> texts;
    for (int brandIndex = 0; brandIndex < static_cast<int>(brands.size()); ++brandIndex)
        for (int shape = 0; shape < shapes; ++shape) {
            // The push_back below must land at this index, so the brand stays the outer loop.
            // There are 16 * 4 = 64 pictures.
            const int index = brandIndex * shapes + shape;
            const QRgb background = QColor::fromHsv(index * 5, 25, 235).rgb();
            const QImage picture = drawProduct({brandColour(brandIndex), background, shape}, 300, 360);
            // Index 5 is brand 1 with shape 1, and index 10 is brand 2 with shape 2; 16 indexes
            // cover four brands, so both cases return with every fourth one.
            const auto bytes = index % 16 == 5    ? encodeBmp(picture.scaled(150, 180))
                               : index % 16 == 10 ? phonePhoto(picture)
                                                  : encodeJpeg(picture, 85);
            texts.push_back(pictureText(db, bytes));
        }
    return texts;
}

// The product's EAN-13: its brand's company number and its code as the item number. Codes beyond the item
// numbers go to a second company number of the brand.
std::string productEan13(int brandIndex, int code) {
    constexpr int items = 1'000'000;
    // Stepping by the number of brands keeps a second company number clear of other brands' first
    // ones: for brand 3, code 1000 gives company 1003 and item 1000, and code 1000005 gives
    // company 1019 and item 5.
    return makeEan13(1000 + brandIndex + static_cast<int>(brands.size()) * (code / items), code % items);
}

// Takes the first three plain capitals and skips spaces and the bytes of accented letters: "ÍRIS"
// gives "RIS" and "PURÊ" gives "PUR".
std::string brandCode(const char* brand) {
    std::string code;
    for (const char* c = brand; *c && code.size() < 3; ++c)
        if (*c >= 'A' && *c <= 'Z')
            code += *c;
    return code;
}

} // namespace

void loadDemoCatalog(SeedConnection& db, const DemoOptions& options) {
    createCatalogSchema(db, options.database);
    const std::string table = "`" + options.database + "`.";
    // A fixed seed, so the same options give the same catalogue.
    std::mt19937 random(20261213);
    // The columns must stay in the order of the values put together in the loop.
    Statement productRows("INSERT INTO " + table +
                          "cadprod (codprod, descricao, Referencia, ean13, unidade, marca, "
                          "preco, estoque, foradelinha, excluido, revenda) VALUES ");
    Statement pictureRows("INSERT INTO " + table + "fotoproduto (codprod, foto) VALUES ");
    int largePhotosLeft = options.largePhotos;
    const std::vector<std::string> pool =
        options.pooledPictures ? pooledPictureTexts(db) : std::vector<std::string>{};

    for (int i = 0; i < options.products; ++i) {
        const int code = firstCode + i;
        const Category& category = categories[random() % categories.size()];
        const int brandIndex = static_cast<int>(random() % brands.size());
        const char* brand = brands[static_cast<std::size_t>(brandIndex)];
        const Shade& shade = shades[random() % shades.size()];
        const char* line = lines[random() % lines.size()];
        const char* size = category.sizes[random() % category.sizes.size()];
        const std::string description = std::string(category.name) + " " + brand + " " +
                                        (category.hasShades ? shade.name : line) + " " + size;
        char reference[24];
        // At least five digits, padded with zeros, as in "NAT-01000"; longer codes take more and
        // still fit the buffer.
        std::snprintf(reference, sizeof reference, "%s-%05d", brandCode(brand).c_str(), code);
        // One draw settles all three flags, so a product has at most one unusual one: 0 to 3 is
        // out of line, 4 to 6 deleted, 7 to 10 not for resale, and the other 89 in a hundred are
        // ordinary. A draw of 5 gives N, S, S.
        const auto flagDraw = static_cast<unsigned>(random() % 100);
        const char outOfLine = flagDraw < 4 ? 'S' : 'N';
        const char deleted = flagDraw >= 4 && flagDraw < 7 ? 'S' : 'N';
        const char forResale = flagDraw >= 7 && flagDraw < 11 ? 'N' : 'S';
        char price[16];
        // Each draw has its own statement, because the order in which a call's arguments are
        // evaluated is not fixed. Prices run from 5.00 to 184.99.
        const auto reais = static_cast<unsigned>(5 + random() % 180);
        const auto centavos = static_cast<unsigned>(random() % 100);
        const auto stock = static_cast<unsigned>(random() % 240);
        std::snprintf(price, sizeof price, "%u.%02u", reais, centavos);
        productRows.add(db, "(" + std::to_string(code) + "," + quoted(db, description) + "," +
                                quoted(db, reference) + "," + quoted(db, productEan13(brandIndex, code)) +
                                ",'UN'," + quoted(db, brand) + "," + price + "," + std::to_string(stock) +
                                ",'" + outOfLine + "','" + deleted + "','" + forResale + "')");

        // pictureEvery must be at least 1: 1 gives every product a picture, 3 every third,
        // starting with the first.
        if (i % options.pictureEvery != 0)
            continue;
        std::string text;
        // Large photos come before the pool and fall on every 300th product that gets a picture at
        // all, so a short catalogue may hold fewer than asked for.
        if (largePhotosLeft > 0 && i % 300 == 0) {
            text = pictureText(db, encodeJpeg(drawPhoto(static_cast<std::uint32_t>(code), 3200, 2100), 90));
            --largePhotosLeft;
        } else if (options.pooledPictures) {
            text = pool[static_cast<std::size_t>(brandIndex * shapes + category.shape)];
        } else {
            const QRgb colour = category.hasShades ? shade.colour : brandColour(brandIndex);
            // This draw happens only for pictures made here, so the picture options also change
            // the products that follow.
            const QRgb background = QColor::fromHsv(static_cast<int>(random() % 360), 25, 235).rgb();
            const QImage picture = drawProduct({colour, background, category.shape}, 300, 360);
            // Counted over products and not pictures, so pictureEvery decides which of these cases
            // turn up.
            if (i % 30 == 0)
                text = pictureText(db, encodeBmp(picture.scaled(150, 180)));
            else if (i % 30 == 15)
                text = pictureText(db, phonePhoto(picture));
            else
                text = pictureText(db, encodeJpeg(picture, 85));
        }
        pictureRows.add(db, "(" + std::to_string(code) + "," + text + ")");
    }
    // The last product goes in last of all, so that its presence tells a finished catalogue.
    pictureRows.flush(db);
    productRows.flush(db);
}

// The tables are checked first, and && stops there if one is absent, as the second query would
// fail without cadprod. The highest code must match exactly: 500 products end at 1499, so an
// interrupted load or one of another size counts as absent.
bool demoCatalogPresent(SeedConnection& db, const DemoOptions& options) {
    return db.scalar("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='" +
                     db.escape(options.database) + "' AND table_name IN ('cadprod','fotoproduto')") == "2" &&
           db.scalar("SELECT MAX(codprod) FROM `" + options.database + "`.cadprod") ==
               std::to_string(firstCode + options.products - 1);
}

} // namespace quelmora::seed
