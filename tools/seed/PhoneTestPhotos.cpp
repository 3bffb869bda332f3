/*
 * Draws three product pictures and one barcode label and saves them in the formats a phone would
 * send. Files of the same names are overwritten. The first failure detected throws, which leaves
 * the files written before it in place.
 */
#include "seed/PhoneTestPhotos.h"

#include "seed/BarcodePhotos.h"
#include "seed/Ean13.h"
#include "seed/Fixture.h"
#include "seed/PhonePhotos.h"
#include "seed/SamplePictures.h"

#include <fstream>
#include <stdexcept>
#include <vector>

namespace quelmora::seed {
namespace {

void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open makes the write fail as well, so one test covers both.
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace

void writePhoneTestPhotos(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const QImage product = drawProduct({qRgb(30, 140, 60), qRgb(235, 235, 230), 0}, 900, 1200);
    writeFile(folder / "foto.jpg", phonePhoto(product));
    writeFile(folder / "foto.heic",
              heicFile(drawProduct({qRgb(180, 40, 120), qRgb(240, 240, 235), 2}, 900, 1200)));
    // save() reports failure by returning false, so it is turned into an exception like those of
    // writeFile.
    if (!drawProduct({qRgb(40, 90, 200), qRgb(250, 250, 250), 1}, 600, 800)
             .save(QString::fromStdString((folder / "foto.png").string()), "PNG"))
        throw std::runtime_error("cannot write foto.png");
    PhotoRecipe label;
    label.size = QSize(1600, 1200);
    label.labels = {
        Label{.symbol = Symbol::Ean13, .digits = makeEan13(1234, fixture::lipstickBmp), .widthShare = 0.35}};
    writeFile(folder / "codigo-de-barras.jpg", barcodePhoto(label).jpeg);
}

} // namespace quelmora::seed
