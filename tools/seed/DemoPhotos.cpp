/*
 * Turns the first products of a demo catalogue into a folder of image files for trying an import.
 * writeDemoPhotos runs the steps in order: readDemoProducts queries the database, demoPhotoFiles
 * plans names and contents from that list alone, and bytesOf draws the bytes of one planned file
 * just before it is written. The plan touches neither database nor disk, so it can be checked by
 * itself. A product's code travels in SamplePhoto::look and picks colours and shapes, which ties a
 * file's look to its product.
 */
#include "seed/DemoPhotos.h"

#include "seed/BarcodePhotos.h"
#include "seed/PhonePhotos.h"
#include "seed/SamplePictures.h"
#include "seed/SeedConnection.h"

#include <QBuffer>
#include <QColor>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <mysql.h>
#include <stdexcept>

namespace quelmora::seed {
namespace {

// How many of the first products are read: enough for every kind of product the folder needs.
constexpr int productsRead = 300;

// Products without a picture get most files: these many, each named in one of the ways below.
constexpr std::size_t readyProducts = 29;

// Keeps the order of `products`, so the same list gives the same choice. The pointers refer into
// `products`, which must outlive them and not be resized meanwhile; demoPhotoFiles copies what it
// needs into its result before it returns.
std::vector<const DemoProduct*> firstOf(const std::vector<DemoProduct>& products, std::size_t count,
                                        bool (*wanted)(const DemoProduct&), const char* what) {
    std::vector<const DemoProduct*> chosen;
    for (const DemoProduct& product : products)
        if (chosen.size() < count && wanted(product))
            chosen.push_back(&product);
    if (chosen.size() < count)
        throw std::runtime_error(std::string("the demo catalogue has too few products ") + what);
    return chosen;
}

bool listed(const DemoProduct& p) {
    return !p.excluded && !p.offLine;
}

// Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for most
// negative values, which a plain char can hold for accented letters.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Adds one to the last digit and wraps 9 to 0, so a code ending in 6 ends in 7. Only one check
// digit fits the other digits, so a valid code comes out invalid. The barcode must not be empty.
std::string withWrongCheckDigit(std::string barcode) {
    barcode.back() = static_cast<char>('0' + (barcode.back() - '0' + 1) % 10);
    return barcode;
}

std::vector<std::uint8_t> pngFile(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw SeedError("cannot write a PNG picture");
    return {png.begin(), png.end()};
}

// A phone's photo of a label with the product's barcode, a little turned.
std::vector<std::uint8_t> barcodePhotoOf(const SamplePhoto& photo) {
    // The angle runs from -20 to 19 degrees for codes of zero or more: code 107 gives 107 % 40 -
    // 20 = 7.
    PhotoRecipe recipe;
    recipe.background = static_cast<std::uint32_t>(photo.look);
    recipe.size = QSize(1600, 1200);
    recipe.labels.push_back({.digits = photo.barcode,
                             .widthShare = 0.3,
                             .centreShare = QPointF(0.5, 0.55),
                             .angle = static_cast<double>(photo.look % 40) - 20});
    recipe.quality = 88;
    recipe.seed = static_cast<std::uint32_t>(photo.look);
    return barcodePhoto(recipe).jpeg;
}

std::vector<std::uint8_t> bytesOf(const SamplePhoto& photo) {
    // Steps of 37 and 53 degrees keep neighbouring codes apart in hue: code 7 gives 259 and 11,
    // and 7 % 4 = 3 as the last field. The low saturation of 20 leaves the background pale behind
    // the product.
    const QRgb colour = QColor::fromHsv(photo.look * 37 % 360, 170, 210).rgb();
    const QRgb background = QColor::fromHsv(photo.look * 53 % 360, 20, 240).rgb();
    const QImage product = drawProduct({colour, background, photo.look % 4}, 240, 288);
    switch (photo.content) {
    case SampleContent::Jpeg:
        return encodeJpeg(product, 85);
    case SampleContent::Bmp:
        return encodeBmp(product.scaled(120, 144));
    case SampleContent::TurnedJpeg:
        return phonePhoto(product);
    case SampleContent::Heic:
        return heicFile(product);
    case SampleContent::Png:
        return pngFile(product);
    case SampleContent::BarcodePhoto:
        return barcodePhotoOf(photo);
    case SampleContent::Text:
        break;
    }
    const std::string text = "Lista de preços de maio: um texto, não uma imagem.\n";
    return {text.begin(), text.end()};
}

} // namespace

std::vector<SamplePhoto> demoPhotoFiles(const std::vector<DemoProduct>& products) {
    const auto ready = firstOf(
        products, readyProducts, [](const DemoProduct& p) { return listed(p) && !p.hasPicture; },
        "without a picture");
    // Two are needed: the second one's barcode also appears in the photo named after another
    // product.
    const auto withPicture = firstOf(
        products, 2, [](const DemoProduct& p) { return listed(p) && p.hasPicture; }, "with a picture");
    const auto excluded = firstOf(
        products, 1, [](const DemoProduct& p) { return p.excluded && !p.hasPicture; }, "excluded");
    // Excluded products are left out here, so a product with both flags counts as excluded and the
    // two lists cannot share one.
    const auto offLine = firstOf(
        products, 1, [](const DemoProduct& p) { return p.offLine && !p.excluded && !p.hasPicture; },
        "off line");

    std::vector<SamplePhoto> files;
    const auto add = [&files](std::string name, const DemoProduct& product,
                              SampleContent content = SampleContent::Jpeg) {
        files.push_back({std::move(name), content, product.code, {}});
    };
    std::size_t next = 0;
    // Hands out the next product at each call, in list order, so the order of the blocks below
    // decides which product gets which file. The calls add up to readyProducts; one more would
    // make at() throw, so a new block needs that constant raised too.
    const auto take = [&ready, &next] { return ready.at(next++); };
    for (int i = 0; i < 7; ++i) {
        const DemoProduct* product = take();
        add(product->barcode + ".jpg", *product);
    }
    const DemoProduct* gtin14 = take();
    add("0" + gtin14->barcode + ".jpg", *gtin14);
    for (int i = 0; i < 5; ++i) {
        const DemoProduct* product = take();
        add(lowerCase(product->reference) + ".jpg", *product);
    }
    const DemoProduct* upperExtension = take();
    add(upperExtension->reference + ".JPG", *upperExtension);
    for (int i = 0; i < 3; ++i) {
        const DemoProduct* product = take();
        add(std::to_string(product->code) + ".jpg", *product);
    }
    const DemoProduct* leadingZeros = take();
    add("00" + std::to_string(leadingZeros->code) + ".jpg", *leadingZeros);
    const DemoProduct* copied = take();
    add(std::to_string(copied->code) + " (2).jpg", *copied);
    const DemoProduct* bitmap = take();
    add(std::to_string(bitmap->code) + ".bmp", *bitmap, SampleContent::Bmp);
    const DemoProduct* turned = take();
    add(turned->barcode + ".jpg", *turned, SampleContent::TurnedJpeg);
    const DemoProduct* heic = take();
    add(lowerCase(heic->reference) + ".heic", *heic, SampleContent::Heic);
    const DemoProduct* png = take();
    add(std::to_string(png->code) + ".png", *png, SampleContent::Png);
    // Named by the camera: only the barcode each shows finds its product.
    for (int i = 0; i < 3; ++i) {
        const DemoProduct* shown = take();
        files.push_back({"IMG_" + std::to_string(4711 + i) + ".jpg", SampleContent::BarcodePhoto, shown->code,
                         shown->barcode});
    }
    // Named by one product's code, showing another's barcode: a picture about to go to the wrong product.
    const DemoProduct* named = take();
    files.push_back({std::to_string(named->code) + ".jpg", SampleContent::BarcodePhoto, named->code,
                     withPicture[1]->barcode});
    // Two files for one product: the first by name keeps it, the other is a duplicate.
    const DemoProduct* twice = take();
    add(twice->barcode + ".jpg", *twice);
    add(lowerCase(twice->reference) + ".jpg", *twice);
    const DemoProduct* misread = take();
    add(withWrongCheckDigit(misread->barcode) + ".jpg", *misread);

    for (const DemoProduct* product : withPicture)
        add(std::to_string(product->code) + ".jpg", *product);
    add(std::to_string(excluded[0]->code) + ".jpg", *excluded[0]);
    add(lowerCase(offLine[0]->reference) + ".jpg", *offLine[0]);
    files.push_back({"IMG_20200810_111707.jpg", SampleContent::Jpeg, 7, {}});
    files.push_back({"lista de preços.jpg", SampleContent::Text, 0, {}});
    return files;
}

std::vector<DemoProduct> readDemoProducts(SeedConnection& db, const std::string& database) {
    // COALESCE turns NULL text into an empty string, since a NULL column arrives as a null pointer
    // that std::string cannot take. The comparisons and EXISTS arrive as the text 1 or 0, hence
    // the tests on the first character.
    const std::string statement =
        "SELECT c.codprod, COALESCE(c.Referencia, ''), COALESCE(c.ean13, ''), c.excluido = 'S', "
        "c.foradelinha = 'S', EXISTS (SELECT 1 FROM `" +
        database + "`.fotoproduto f WHERE f.codprod = c.codprod) FROM `" + database +
        "`.cadprod c ORDER BY c.codprod LIMIT " + std::to_string(productsRead);
    if (mysql_query(db.handle(), statement.c_str()) != 0)
        throw SeedError(mysql_error(db.handle()));
    // The whole result is fetched at once, and the unique_ptr frees it on return or when std::stoi
    // throws. The rows' text belongs to it, so the strings are copied into `products` while it
    // lives.
    const std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> result(mysql_store_result(db.handle()),
                                                                          mysql_free_result);
    if (!result)
        throw SeedError(mysql_error(db.handle()));
    std::vector<DemoProduct> products;
    while (MYSQL_ROW row = mysql_fetch_row(result.get()))
        products.push_back(
            {std::stoi(row[0]), row[1], row[2], row[3][0] == '1', row[4][0] == '1', row[5][0] == '1'});
    return products;
}

std::size_t writeDemoPhotos(SeedConnection& db, const std::string& database,
                            const std::filesystem::path& folder) {
    const auto files = demoPhotoFiles(readDemoProducts(db, database));
    std::filesystem::create_directories(folder);
    for (const SamplePhoto& photo : files) {
        const auto bytes = bytesOf(photo);
        std::ofstream out(folder / photo.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Also catches a file that could not be opened, as writing to it sets the stream's error
        // state. Files written earlier stay in the folder.
        if (!out)
            throw SeedError("cannot write " + (folder / photo.name).string());
    }
    return files.size();
}

} // namespace quelmora::seed
