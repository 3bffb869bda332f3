/*
 * Describes a picture in one line of text and keeps a label in step with an image control. The
 * control's picture is compared with the last one described by the address of its data, not its
 * content, so checking for a change is cheap and the text is rebuilt only when the picture
 * differs.
 */
#include "ui/PictureFacts.h"

#include "app/BrazilianLocale.h"
#include "ui/ImageControl.h"

#include <QLabel>

namespace quelmora::ui {
namespace {

// A bitmap's image is kept whole: asking for it decodes nothing.
QImage bitmapImage(const images::Picture& picture) {
    return picture.imageCovering(QSize(1, 1));
}

// A JPEG's size comes from its own object, so no pixels are decoded for it.
QSize pixelSize(const images::Picture& picture) {
    if (const images::JpegPicture* jpeg = picture.jpeg())
        return jpeg->size();
    return bitmapImage(picture).size();
}

QString kindName(images::PictureKind kind) {
    switch (kind) {
    case images::PictureKind::Jpeg:
        return QStringLiteral("JPEG");
    case images::PictureKind::Bitmap:
        return QStringLiteral("BMP");
    default:
        return {};
    }
}

// Whether both hold the very same picture data: copies of one picture share it.
bool isSamePicture(const images::Picture& a, const images::Picture& b) {
    if (a.kind() != b.kind() || a.isEmpty() != b.isEmpty())
        return false;
    // Two empty pictures of one kind have no data to compare and count as the same.
    if (a.isEmpty())
        return true;
    // The kinds are equal here, so b has a JPEG whenever a does.
    if (a.jpeg())
        return a.jpeg()->bytes().data() == b.jpeg()->bytes().data();
    // constBits() leaves shared image data shared; bits() would detach it into a copy with a new
    // address.
    return bitmapImage(a).constBits() == bitmapImage(b).constBits();
}

} // namespace

QString pictureFacts(const images::Picture& picture) {
    const QString kind = kindName(picture.kind());
    if (picture.isEmpty() || kind.isEmpty())
        return {};
    const QSize size = pixelSize(picture);
    return QStringLiteral("%1 %2×%3 · %4")
        .arg(kind)
        .arg(size.width())
        .arg(size.height())
        .arg(byteSizeText(picture.fileSize()));
}

QString byteSizeText(std::uint64_t bytes) {
    constexpr double kilo = 1024.0;
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    // A size that would read "1.024,0 KB" reads "1,0 MB".
    const double kilobytes = static_cast<double>(bytes) / kilo;
    // One decimal rounds 1023.95 and above up to 1024.0, hence the margin: 1,048,524 bytes are
    // 1023.949 KB and stay in KB, while 1,048,525 bytes go on to read "1,0 MB".
    if (kilobytes < kilo - 0.05)
        return QStringLiteral("%1 KB").arg(app::brazilianLocale().toString(kilobytes, 'f', 1));
    return QStringLiteral("%1 MB").arg(
        app::brazilianLocale().toString(static_cast<double>(bytes) / (kilo * kilo), 'f', 1));
}

PictureFactsLine::PictureFactsLine(QLabel& label, const ImageControl& control)
    : m_label(label)
    , m_control(control) {}

void PictureFactsLine::follow() {
    if (isSamePicture(m_control.picture(), m_described))
        return;
    // Remembered before the text is built, so the next call with the same picture returns early.
    m_described = m_control.picture();
    m_label.setText(pictureFacts(m_described));
}

} // namespace quelmora::ui
