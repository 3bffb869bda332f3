/*
 * Decodes thumbnails on pool threads and caches them by row. A request marks its row as asked and
 * starts a job; the job decodes, draws the outlines and queues the image back to the object's own
 * thread, where keep() caches it and emits decoded(). The row containers have no lock, so
 * thumbnail() and dropWaiting() must be called on that thread too.
 */
#include "ui/import/ImportThumbnails.h"

#include "images/PictureFile.h"

#include <QMetaObject>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <exception>

namespace quelmora::ui {
namespace {

// Draws the places of a picture of `fullSize` onto its thumbnail `image`, in a colour that shows on any
// photo.
void outline(QImage& image, QSize fullSize, const std::vector<ImportThumbnails::Outline>& outlines) {
    if (outlines.empty() || fullSize.isEmpty() || image.isNull())
        return;
    // QPainter cannot paint on indexed images, so the format is changed first.
    image.convertTo(QImage::Format_RGB32);
    // The corners are in full-size pixels: a picture 4000 wide shown 200 wide gives 0.05, so
    // (1000, 600) lands on (50, 30).
    const double scale = static_cast<double>(image.width()) / fullSize.width();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 0, 160), 2));
    for (const ImportThumbnails::Outline& place : outlines) {
        QPolygonF corners;
        for (const QPointF& corner : place)
            corners << corner * scale;
        painter.drawPolygon(corners);
    }
}

} // namespace

ImportThumbnails::ImportThumbnails(QSize size, QObject* parent)
    : QObject(parent)
    , m_size(size) {}

ImportThumbnails::~ImportThumbnails() {
    // Clearing first leaves only the running decodes to wait for.
    m_pool.clear();
    m_pool.waitForDone();
}

std::optional<QPixmap> ImportThumbnails::thumbnail(int row, const std::filesystem::path& file,
                                                   const std::vector<Outline>& outlines) {
    if (const auto found = m_decoded.find(row); found != m_decoded.end())
        return found->second;
    if (m_asked.insert(row).second)
        m_pool.start([this, row, file, outlines, size = m_size] {
            QImage image;
            try {
                images::ShownImage shown = images::loadShownImage(file, size);
                image = std::move(shown.image);
                outline(image, shown.fullSize, outlines);
            } catch (const std::exception&) {
                // A file that cannot be decoded shows no thumbnail.
            }
            QMetaObject::invokeMethod(
                this, [this, row, image] { keep(row, image); }, Qt::QueuedConnection);
        });
    return std::nullopt;
}

void ImportThumbnails::dropWaiting() {
    m_pool.clear();
    m_asked.clear();
}

void ImportThumbnails::keep(int row, const QImage& image) {
    m_asked.erase(row);
    // A decode running during dropWaiting() still arrives, perhaps twice if its row was asked
    // again; emplace keeps the first.
    m_decoded.emplace(row, QPixmap::fromImage(image));
    emit decoded(row);
}

} // namespace quelmora::ui
