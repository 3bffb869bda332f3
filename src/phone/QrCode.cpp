#include "phone/QrCode.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace quelmora::phone {

QrCode qrCodeOf(const std::string& text) {
    // Without a size asked for, the writer gives one pixel a module; the quiet zone is the drawer's to add.
    const ZXing::BitMatrix matrix =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(0).encode(text, 0, 0);
    QrCode code{matrix.width(), {}};
    code.dark.reserve(static_cast<std::size_t>(matrix.width()) * static_cast<std::size_t>(matrix.height()));
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            code.dark.push_back(matrix.get(x, y));
    return code;
}

} // namespace quelmora::phone
