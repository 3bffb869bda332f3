/*
 * Takes a stored picture out of the program, as a file or through the clipboard. The file path
 * works on the bytes as they are, looking only at their head to choose an extension, while the
 * clipboard path decodes the image text first.
 */
#include "ui/PictureExport.h"

#include "images/ImageText.h"
#include "import/PictureSniff.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSaveFile>
#include <stdexcept>

namespace quelmora::ui {
namespace {

// Larger than any JPEG can be, so that its picture is decoded at its full size.
constexpr QSize fullSize(65535, 65535);

} // namespace

QString storedPictureFileName(int codprod, std::span<const std::uint8_t> fileBytes) {
    // Clamped because first() requires a count within the span; a file shorter than sniffLength is
    // judged by all it has.
    const std::span<const std::uint8_t> head =
        fileBytes.first(std::min(fileBytes.size(), import::sniffLength));
    switch (import::kindOfHead(head)) {
    case import::FileKind::Jpeg:
        return QStringLiteral("%1.jpg").arg(codprod);
    case import::FileKind::Bmp:
        return QStringLiteral("%1.bmp").arg(codprod);
    default:
        return QStringLiteral("%1.bin").arg(codprod);
    }
}

// QSaveFile writes to a temporary file and puts it in place of `path` only on commit(). A failed
// open, a short write or a failed commit throws, and the destructor then discards what was
// written.
void writePictureFile(const QString& path, std::span<const std::uint8_t> fileBytes) {
    QSaveFile file(path);
    const auto size = static_cast<qint64>(fileBytes.size());
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(fileBytes.data()), size) != size || !file.commit())
        throw std::runtime_error(QStringLiteral("Não foi possível salvar a imagem em %1: %2")
                                     .arg(path, file.errorString())
                                     .toStdString());
}

void copyPictureToClipboard(std::string_view imageText) {
    // Decoding comes first, so text that is no picture throws before the clipboard is touched.
    const images::Picture picture = images::pictureFromBase64(imageText, fullSize);
    auto* data = new QMimeData;
    data->setImageData(picture.imageCovering(fullSize));
    if (const images::JpegPicture* jpeg = picture.jpeg())
        data->setData(QStringLiteral("image/jpeg"),
                      QByteArray(reinterpret_cast<const char*>(jpeg->bytes().data()),
                                 static_cast<qsizetype>(jpeg->bytes().size())));
    // The clipboard takes ownership of the data; the JPEG bytes in it are a copy, independent of
    // `picture`.
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace quelmora::ui
