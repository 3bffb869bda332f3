#pragma once

#include "images/FileFormat.h"
#include "images/Picture.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace quelmora::app {
class Dialogs;
}

namespace quelmora::ui {

// The attach will not go on; the message says why, and nothing has been stored.
class AttachRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What bounds the picture an attach stores, and whom it asks.
struct AttachConditions {
    std::uint64_t packetLimit = 0;       // the server's max_allowed_packet: the image text must fit
    std::optional<int> reduceLongerThan; // the user's setting: photos are reduced to this longest side
    // Whether the user is asked before a picture is converted to JPEG; "Não perguntar de novo" stops it.
    bool asksBeforeConversion = true;
    app::Dialogs* dialogs = nullptr;
    QString caption;
};

// The picture a file becomes as it is attached, once read and loaded as it is stored
// (images::pictureForStoring, the long part on a large photo, which asks nothing): `format` is what the
// file's first bytes say it is. A JPEG or BMP file is kept as it is, and a picture of another kind becomes a
// JPEG once the user agrees. A photo longer than the setting allows is reduced; one whose text the server
// would not take is offered "Reduzir e salvar" at the largest size that fits. Nothing when the user
// declines. Throws AttachRefused.
std::optional<images::Picture> pictureToAttachFromLoadedFile(images::Picture loaded,
                                                             images::FileFormat format,
                                                             const AttachConditions& conditions);

// The picture an image (the clipboard's) becomes as it is attached: a JPEG, once the user agrees, bounded as
// a file's is.
std::optional<images::Picture> pictureToAttachFromImage(const QImage& image,
                                                        const AttachConditions& conditions);

} // namespace quelmora::ui
