/*
 * Starts picture imports from a folder chosen in a dialog or from dropped paths. Both ways first
 * yield to an import still busy, then wrap their source in a scan function that the import dialog
 * receives with a text naming the origin. When the dialog reports a changed catalogue, the list
 * and the picture count are refreshed.
 */
#include "app/Application.h"
#include "app/Dialogs.h"
#include "ui/TfrmQuelmora.h"
#include "ui/import/ImportDialog.h"
#include "ui/listing/ListingPage.h"

#include <QFile>

namespace quelmora::ui {
namespace {

// Uses QFile's file name encoding; QString::toStdString would give UTF-8 whatever the platform
// expects.
std::filesystem::path localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

ImportDialog* TfrmQuelmora::importDialog() const {
    return m_importDialog;
}

void TfrmQuelmora::btnImportarImagensClick() {
    if (bringBusyImportForward())
        return;
    const std::optional<app::ImportFolderChoice> choice = m_app.dialogs().chooseImportFolder();
    if (!choice)
        return;
    // The scan holds its own copies of folder and flag, since it may run after this method has
    // returned. Of the given options only includeSubfolders is overridden.
    openImportDialog(choice->folder,
                     [folder = localPath(choice->folder),
                      subfolders = choice->includeSubfolders](const import::ScanOptions& given) {
                         import::ScanOptions options = given;
                         options.includeSubfolders = subfolders;
                         return import::scanFolder(folder, options);
                     });
}

// Dropped folders are read with their subfolders.
void TfrmQuelmora::importDropped(const QStringList& paths) {
    if (bringBusyImportForward())
        return;
    std::vector<std::filesystem::path> dropped;
    for (const QString& path : paths)
        dropped.push_back(localPath(path));
    // One dropped path is shown as itself; three show as "3 itens arrastados".
    const QString origin =
        paths.size() == 1 ? paths.constFirst() : QStringLiteral("%1 itens arrastados").arg(paths.size());
    openImportDialog(origin, [dropped](const import::ScanOptions& given) {
        import::ScanOptions options = given;
        options.includeSubfolders = true;
        return import::scanPaths(dropped, options);
    });
}

// True tells the caller to stop: a running import is brought to the front, not replaced.
bool TfrmQuelmora::bringBusyImportForward() {
    if (!m_importDialog || !m_importDialog->isBusy())
        return false;
    m_importDialog->raise();
    m_importDialog->activateWindow();
    return true;
}

void TfrmQuelmora::openImportDialog(const QString& origin,
                                    std::function<import::ScanResult(const import::ScanOptions&)> scan) {
    // Callers have already ruled out a busy dialog; this method closes the current one without
    // checking.
    if (m_importDialog)
        m_importDialog->close();
    m_importDialog =
        new ImportDialog(this, m_app, UniConnection1.settings(), m_barcodeSearch, origin, std::move(scan));
    connect(m_importDialog, &ImportDialog::catalogueChanged, this,
            [this] { searchWhenFree([this] { refreshListAndCount(); }); });
    m_importDialog->show();
}

// The list shows the pictures written elsewhere (by an import, its undo, or a phone), on the product it was
// on, and the count follows.
void TfrmQuelmora::refreshListAndCount() {
    // A failed refresh becomes a notice on the listing page, so the count below is still brought
    // up to date.
    try {
        // The refresh returns to the product by its key.
        refreshList([] {}, latePreviewRoute(PreviewErrorRoute::ConnectionNotice));
    } catch (const std::exception& erro) {
        m_listing->noteConnectionFailure(erro);
    }
    showPicturesCount();
}

} // namespace quelmora::ui
