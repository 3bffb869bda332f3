#pragma once

#include "images/Picture.h"

#include <QSize>
#include <memory>
#include <string>
#include <string_view>

namespace quelmora::ui {

class ImageControl;

// The picture last decoded from the staging text of an attach, kept with that text. Image text equal to it
// byte for byte, shown where the kept decode is the one the display needs, then gets that picture instead of
// a decode that would give the same: the listing preview reading back the picture just stored. The window
// owns one and hands it to what shows pictures; only the last such picture is kept.
class StagedPicture {
public:
    // Decodes `picture` for a display of `display` pixels now, while other work waits anyway: the next show
    // of a text holding exactly its bytes takes that decode instead of making the same again.
    void prepare(images::Picture picture, QSize display);
    // `text` was just encoded from `source`. When that is the prepared picture, the show of this very text
    // takes the prepared decode without reading the text back.
    void noteEncoded(const images::Picture& source, std::shared_ptr<const std::string> text);
    // The prepared picture will not be shown after all.
    void forgetPrepared();
    // Shows the staging text in `target` as LoadPictureFromBase64 does, and keeps the picture with the text.
    // On failure nothing is kept, and the error goes on to the caller.
    void show(std::shared_ptr<const std::string> text, ImageControl& target);
    // The kept picture, when decoding `text` for `display` would give it: the same text, compared whole, and
    // the same bytes decoded at the same DCT scale. Null otherwise.
    const images::Picture* pictureFor(std::string_view text, QSize display) const;
    // The text of the kept picture; null when none is kept.
    std::shared_ptr<const std::string> text() const { return m_text; }

private:
    std::shared_ptr<const std::string> m_text;
    images::Picture m_picture;
    images::Picture m_prepared;
    // The text encoded from the prepared picture, once noted.
    std::shared_ptr<const std::string> m_preparedText;
};

} // namespace quelmora::ui
