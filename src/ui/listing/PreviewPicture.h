#pragma once

#include "catalog/Statement.h"
#include "images/Picture.h"

#include <QImage>
#include <QSize>
#include <memory>
#include <string>

namespace quelmora::catalog {
class Connection;
}

namespace quelmora::ui {

class ImageControl;
class RecentPreviews;
class StagedPicture;

// The stored picture of the list's current product, read and decoded for the listing preview away from the
// window's thread.
struct PreviewPicture {
    // False when the product has no picture row: the preview is cleared.
    bool isStored = false;
    // The stored picture decoded for the preview, unless it is the staging text, and as the preview draws it.
    images::Picture decoded;
    QImage drawing;
    // The staging text, when the stored picture's text is exactly it: the staged picture's decode serves.
    std::shared_ptr<const std::string> stagingText;
};

// Runs the preview's statement for the product's picture rows (`pictureRows`) on `connection`, as the query
// "qryImage", and decodes and draws the first row's picture for a display of `display` pixels, unless its
// text is `stagingText` or one of the `recent` previews. Raises what the statement or the decoding raises.
PreviewPicture readPreviewPicture(catalog::Connection& connection, const catalog::Statement& pictureRows,
                                  QSize display, std::shared_ptr<const std::string> stagingText,
                                  RecentPreviews& recent);

// Shows the picture in `target`, the staged picture's decode where it serves.
void showPreviewPicture(const PreviewPicture& picture, ImageControl& target, const StagedPicture& staged);

} // namespace quelmora::ui
