#include "ui/PictureToAttach.h"

#include "app/BrazilianLocale.h"
#include "app/Dialogs.h"
#include "images/AttachSettings.h"
#include "images/Base64.h"
#include "images/FileFormat.h"
#include "images/JpegConversion.h"
#include "images/JpegEncoder.h"
#include "images/JpegPicture.h"
#include "images/PictureFile.h"
#include "images/StoringBounds.h"
#include "ui/WorkDone.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quelmora::ui {
namespace {

QString bytesText(std::uint64_t count) {
    return app::brazilianLocale().toString(static_cast<qulonglong>(count));
}

// The user is told that the picture will be stored as JPEG, and why; true when they go on. The user chose
// the picture and nothing is lost either way, so Enter goes on, and the user may stop the question for good.
bool agreesToConversion(const AttachConditions& conditions, const QString& whatItIs) {
    if (!conditions.asksBeforeConversion)
        return true;
    const app::GoOnAnswer answer = conditions.dialogs->askToGoOn(
        QStringLiteral("A imagem será convertida para JPEG.\n%1; os programas que leem as fotos do cadastro "
                       "conhecem só JPEG e BMP. Continuar?")
            .arg(whatItIs),
        conditions.caption);
    if (answer.stopsAsking)
        images::writeAsksBeforeConversion(false);
    return answer.goesOn;
}

// The server takes no value larger than its max_allowed_packet. A picture whose image text would not fit is
// offered at the largest size that does; refused when none does. `what` names the bytes in the message.
std::optional<images::Picture> withinThePacketLimit(images::Picture picture,
                                                    const AttachConditions& conditions, const QString& what) {
    // Measured, and the reduced JPEG prepared, away from the window's thread: a photo takes longer than a
    // frame to decode and encode again. The question is asked on the window's thread.
    images::PacketFit fit = valueAwayFromWindow(
        [&picture, &conditions] { return images::packetFitOf(picture, conditions.packetLimit); });
    if (fit.fits())
        return picture;
    const QString tooLarge =
        QStringLiteral("%1 tem %2 bytes, que em texto ocupam %3 bytes, e o servidor aceita "
                       "no máximo %4 bytes (max_allowed_packet).")
            .arg(what, bytesText(fit.fileBytes), bytesText(fit.textBytes), bytesText(conditions.packetLimit));
    if (!fit.reduction)
        throw AttachRefused(QStringLiteral("A imagem não foi anexada: %1").arg(tooLarge).toStdString());
    const QString offer =
        QStringLiteral(
            "A imagem é grande demais para o servidor: %1\nReduzida para %2×%3 pixels, em JPEG, ela "
            "ocupará %4 bytes em texto.")
            .arg(tooLarge)
            .arg(fit.reduction->size.width())
            .arg(fit.reduction->size.height())
            .arg(bytesText(images::encodedLength(fit.reduction->jpeg.size())));
    if (!conditions.dialogs->offerAction(offer, conditions.caption, QStringLiteral("Reduzir e salvar")))
        return std::nullopt;
    return images::jpegPicture(std::move(fit.reduction->jpeg));
}

// The picture as the user's setting bounds it, and what the messages call it: a longer photo is stored as a
// reduced JPEG.
std::optional<images::Picture> withinTheSetting(images::Picture picture, const AttachConditions& conditions,
                                                QString what) {
    // Away from the window's thread: a photo takes longer than a frame to decode and encode again.
    if (std::optional<images::ReducedPicture> reduced = valueAwayFromWindow([&picture, &conditions] {
            return images::reductionBySetting(picture, conditions.reduceLongerThan);
        })) {
        picture = images::jpegPicture(std::move(reduced->jpeg));
        what = QStringLiteral("a imagem reduzida");
    }
    return withinThePacketLimit(std::move(picture), conditions, what);
}

} // namespace

std::optional<images::Picture> pictureToAttachFromLoadedFile(images::Picture loaded,
                                                             images::FileFormat format,
                                                             const AttachConditions& conditions) {
    // Loaded first, so that a file that cannot be read is reported without a question.
    const bool converted = format != images::FileFormat::Unknown && !images::isStoredAsIs(format);
    if (converted &&
        !agreesToConversion(
            conditions,
            QStringLiteral("O arquivo é %1").arg(QString::fromUtf8(images::fileFormatName(format)))))
        return std::nullopt;
    return withinTheSetting(std::move(loaded), conditions,
                            converted ? QStringLiteral("a imagem convertida para JPEG")
                                      : QStringLiteral("o arquivo"));
}

std::optional<images::Picture> pictureToAttachFromImage(const QImage& image,
                                                        const AttachConditions& conditions) {
    if (image.isNull())
        throw AttachRefused("A área de transferência não tem uma imagem.");
    if (!agreesToConversion(conditions, QStringLiteral("A imagem vem da área de transferência")))
        return std::nullopt;
    // Encoded away from the window's thread: a screen-sized image takes longer than a frame.
    images::Picture picture = images::jpegPicture(valueAwayFromWindow(
        [&image] { return images::encodeJpeg(images::opaqueSrgb(image), images::convertedJpegQuality); }));
    return withinTheSetting(std::move(picture), conditions, QStringLiteral("a imagem convertida para JPEG"));
}

} // namespace quelmora::ui
