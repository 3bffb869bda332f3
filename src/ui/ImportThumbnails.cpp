/*
 * Decodes thumbnails on a thread pool and caches them by row. A request returns the cached pixmap,
 * or queues a decoding whose image comes back through the event loop to be stored and announced by
 * a signal. No lock guards the row containers, so callers must stay on this object's thread.
 */
#include "ui/ImportThumbnails.h"

#include "images/PictureFile.h"

#include <QMetaObject>
#include <exception>

namespace quelmora::ui {

ImportThumbnails::ImportThumbnails(QSize size, QObject* parent)
    : QObject(parent)
    , m_size(size) {}

ImportThumbnails::~ImportThumbnails() {
    // Queued jobs are dropped and running ones waited for, as their lambdas use this object.
    m_pool.clear();
    m_pool.waitForDone();
}

std::optional<QPixmap> ImportThumbnails::thumbnail(int row, const std::filesystem::path& file) {
    if (const auto found = m_decoded.find(row); found != m_decoded.end())
        return found->second;
    // A row stays in m_asked until keep(), so repeated requests meanwhile start no second job.
    if (m_asked.insert(row).second)
        m_pool.start([this, row, file, size = m_size] {
            QImage image;
            try {
                image = images::loadShownImage(file, size);
            } catch (const std::exception&) {
                // A file that cannot be decoded shows no thumbnail.
            }
            QMetaObject::invokeMethod(
                this, [this, row, image] { keep(row, image); }, Qt::QueuedConnection);
        });
    return std::nullopt;
}

void ImportThumbnails::dropWaiting() {
    // A decoding already running still reaches keep(); if its row is asked for again meanwhile, it
    // is decoded twice and emplace keeps the first result.
    m_pool.clear();
    m_asked.clear();
}

// A failed decoding arrives as a null image and is cached as a null pixmap, so that row is not
// tried again.
void ImportThumbnails::keep(int row, const QImage& image) {
    m_asked.erase(row);
    m_decoded.emplace(row, QPixmap::fromImage(image));
    emit decoded(row);
}

} // namespace quelmora::ui
