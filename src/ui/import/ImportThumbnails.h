#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QSize>
#include <QThreadPool>
#include <array>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quelmora::ui {

// The import preview's thumbnails, decoded off the GUI thread only when a row asks for its own, at the
// smallest JPEG scale that covers the thumbnail. Waiting requests are dropped when the rows shown change;
// the loader waits for the decodes under way before it goes, so no result outlives it.
class ImportThumbnails final : public QObject {
public:
    // Four corners, in order around a place.
    using Outline = std::array<QPointF, 4>;

private:
    Q_OBJECT
public:
    explicit ImportThumbnails(QSize size, QObject* parent = nullptr);
    ~ImportThumbnails() override;

    QSize size() const noexcept { return m_size; }
    // The thumbnail of the preview's `row`, the picture `file` as the window will show it once stored, with
    // `outlines` (places in the picture's own pixels, as it shows upright) drawn on it: a null pixmap for a
    // file that could not be decoded, nothing while it is not decoded yet, in which case it is asked for.
    std::optional<QPixmap> thumbnail(int row, const std::filesystem::path& file,
                                     const std::vector<Outline>& outlines = {});
    // Drops the requests not started yet: the rows that asked for them are no longer shown.
    void dropWaiting();

signals:
    void decoded(int row);

private:
    void keep(int row, const QImage& image);

    QSize m_size;
    std::unordered_map<int, QPixmap> m_decoded;
    std::unordered_set<int> m_asked;
    QThreadPool m_pool;
};

} // namespace quelmora::ui
