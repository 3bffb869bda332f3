/*
 * Splits the preview in two: one function queries, decodes and draws without touching a control,
 * the other puts the finished result into the control. The result says that nothing is stored,
 * that the staged picture serves, or carries the decoded picture with its drawing.
 */
#include "ui/listing/PreviewPicture.h"

#include "catalog/Query.h"
#include "images/ImageText.h"
#include "ui/ImageControl.h"
#include "ui/StagedPicture.h"

namespace quelmora::ui {

PreviewPicture readPreviewPicture(catalog::Connection& connection, const catalog::Statement& pictureRows,
                                  QSize display, std::shared_ptr<const std::string> stagingText) {
    catalog::Query qryImage(connection, "qryImage");
    qryImage.setStatement(pictureRows);
    qryImage.open();
    PreviewPicture picture;
    if (qryImage.recordCount() <= 0)
        return picture;
    picture.isStored = true;
    const std::string_view text = qryImage.fieldByName("foto").textView();
    // The texts are compared whole before the pointer is moved into the result; with no staging
    // text the picture is decoded.
    if (stagingText && *stagingText == text)
        picture.stagingText = std::move(stagingText);
    else {
        picture.decoded = images::pictureFromBase64(text, display);
        picture.drawing = pictureDrawnOver(picture.decoded, display);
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
