/*
 * Splits the preview in two steps: a read that fills a PreviewPicture without touching a widget,
 * and a show that puts it in the control. The read tries the staging text, then the recent
 * previews, and decodes only when neither matches. The show chooses its way by which fields the
 * read filled.
 */
#include "ui/listing/PreviewPicture.h"

#include "catalog/Query.h"
#include "images/ImageText.h"
#include "ui/ImageControl.h"
#include "ui/StagedPicture.h"
#include "ui/listing/RecentPreviews.h"

#include <optional>
#include <utility>

namespace quelmora::ui {

PreviewPicture readPreviewPicture(catalog::Connection& connection, const catalog::Statement& pictureRows,
                                  QSize display, std::shared_ptr<const std::string> stagingText,
                                  RecentPreviews& recent) {
    catalog::Query qryImage(connection, "qryImage");
    qryImage.setStatement(pictureRows);
    qryImage.open();
    PreviewPicture picture;
    // No row leaves isStored false, which showPreviewPicture turns into a cleared control.
    if (qryImage.recordCount() <= 0)
        return picture;
    picture.isStored = true;
    const std::string_view text = qryImage.fieldByName("foto").textView();
    if (stagingText && *stagingText == text)
        picture.stagingText = std::move(stagingText);
    else if (std::optional<RecentPreviews::Decoded> shown = recent.find(text, display)) {
        picture.decoded = std::move(shown->picture);
        picture.drawing = std::move(shown->drawing);
    } else {
        picture.decoded = images::pictureFromBase64(text, display);
        picture.drawing = pictureDrawnOver(picture.decoded, display);
        // Copies go to the recent previews, since the same picture is still returned below.
        recent.keep(text, display, {picture.decoded, picture.drawing});
    }
    return picture;
}

void showPreviewPicture(const PreviewPicture& picture, ImageControl& target, const StagedPicture& staged) {
    if (!picture.isStored)
        target.clear();
    else if (picture.stagingText)
        LoadPictureFromBase64(*picture.stagingText, target, &staged);
    else
        target.setPicture(picture.decoded, picture.drawing);
}

} // namespace quelmora::ui
