#pragma once

#include <filesystem>

namespace quelmora::seed {

// The photos a phone sends in the browser test, written into `folder`: foto.jpg (a phone's JPEG lying on its
// side), foto.heic, foto.png, and codigo-de-barras.jpg, a photo of the fixture's lipstick's barcode label.
void writePhoneTestPhotos(const std::filesystem::path& folder);

} // namespace quelmora::seed
