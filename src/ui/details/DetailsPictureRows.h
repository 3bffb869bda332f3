#pragma once

#include "catalog/Result.h"
#include "catalog/Statement.h"
#include "images/Picture.h"

#include <QImage>
#include <QSize>
#include <optional>

namespace quelmora::catalog {
class Connection;
}

namespace quelmora::ui {

// A product's picture rows as the details page's record holds them, read again away from the window's thread
// after someone else changed them, with the first row's picture decoded for the details picture.
struct DetailsPictureRows {
    std::optional<catalog::Result> rows;
    // Nothing when there is no row, or its text is no picture: the details picture then shows none.
    std::optional<images::Picture> decoded;
    QImage drawing;
};

// Runs `pictureRows` (the product's picture rows) on `connection` and decodes the first row's picture for a
// display of `display` pixels. Raises what the statement raises.
DetailsPictureRows readDetailsPictureRows(catalog::Connection& connection,
                                          const catalog::Statement& pictureRows, QSize display);

} // namespace quelmora::ui
