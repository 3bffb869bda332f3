#pragma once

#include <QSize>
#include <cstdint>
#include <string>
#include <vector>

namespace quelmora::seed {
class SeedConnection;
}

namespace quelmora::bench {

// The large photos attached and uploaded: 6100x4550 (27 MP) with fine grain, a little over 10 MB as a JPEG of
// quality 95, and a phone's 4000x3000 (12 MP) of the same grain. Made once per run.
QSize largePhotoSize(std::int64_t megapixels);
const std::vector<std::uint8_t>& largePhoto(std::int64_t megapixels);

// The product the photos are stored on: code 1, listed, without a picture, in `database`, a database of its
// own on the benchmark server, so that the stored photos disturb no other benchmark.
inline constexpr int photoProduct = 1;
void preparePhotoDatabase(seed::SeedConnection& admin, const std::string& database);
void removePhotos(seed::SeedConnection& admin, const std::string& database);

} // namespace quelmora::bench
