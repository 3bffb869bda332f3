/*
 * Runs a product's picture statement and prepares, from the first row's foto cell, the decoded
 * picture and its drawing for the display, returning early with neither when there is no row or no
 * such column.
 */
#include "ui/details/DetailsPictureRows.h"

#include "images/ImageError.h"
#include "images/ImageText.h"
#include "ui/ImageControl.h"

#include <algorithm>
#include <strings.h>

namespace quelmora::ui {

DetailsPictureRows readDetailsPictureRows(catalog::Connection& connection,
                                          const catalog::Statement& pictureRows, QSize display) {
    DetailsPictureRows read{catalog::runStatement(connection, pictureRows.text()), std::nullopt, {}};
    if (!read.rows || read.rows->rows.rowCount() == 0)
        return read;
    const std::vector<catalog::Column>& columns = read.rows->columns;
    const auto foto = std::find_if(columns.begin(), columns.end(), [](const catalog::Column& column) {
        return strcasecmp(column.name.c_str(), "foto") == 0;
    });
    if (foto == columns.end())
        return read;
    const std::optional<std::string_view> text =
        read.rows->rows.cell(0, static_cast<std::size_t>(foto - columns.begin()));
    try {
        read.decoded = images::pictureFromBase64(text.value_or(""), display);
        // Assigned last: if decoding or drawing raises ImageError, `drawing` stays null and
        // `decoded` is reset, so no half-made pair goes out, while the rows are still returned.
        read.drawing = pictureDrawnOver(*read.decoded, display);
    } catch (const images::ImageError&) {
        read.decoded.reset();
    }
    return read;
}

} // namespace quelmora::ui
