/*
 * Draws and encodes the large test photos on first request, keeps them in memory for the rest of
 * the run, and sets up or empties the database they are stored in.
 */
#include "LargePhotos.h"

#include "seed/SamplePictures.h"
#include "seed/Schema.h"
#include "seed/SeedConnection.h"

#include <map>

namespace quelmora::bench {

QSize largePhotoSize(std::int64_t megapixels) {
    return megapixels == 12 ? QSize(4000, 3000) : QSize(6100, 4550);
}

const std::vector<std::uint8_t>& largePhoto(std::int64_t megapixels) {
    static std::map<std::int64_t, std::vector<std::uint8_t>> photos;
    // The entry is made empty and filled only when new. References handed out stay valid, since a
    // map doesn't move its elements when others are added.
    auto [found, made] = photos.try_emplace(megapixels);
    if (made) {
        const QSize size = largePhotoSize(megapixels);
        found->second = seed::encodeJpeg(seed::drawPhoto(7, size.width(), size.height()), 95);
    }
    return found->second;
}

void preparePhotoDatabase(seed::SeedConnection& admin, const std::string& database) {
    seed::createCatalogSchema(admin, database);
    admin.execute("INSERT INTO " + database + ".cadprod (codprod, descricao, Referencia, ean13) VALUES (" +
                  std::to_string(photoProduct) + ", 'FOTO GRANDE', 'FOTO-10MB', '7890000000017')");
}

void removePhotos(seed::SeedConnection& admin, const std::string& database) {
    admin.execute("DELETE FROM " + database + ".fotoproduto");
}

} // namespace quelmora::bench
