#include "app/Application.h"
#include "app/Dialogs.h"
#include "catalog/PictureImportStatements.h"
#include "catalog/ProductStatements.h"
#include "catalog/Result.h"
#include "ui/AttachBarcodeCheck.h"
#include "ui/PictureToAttach.h"
#include "ui/ProductLabel.h"
#include "ui/TfrmQuelmora.h"
#include "ui/WorkDone.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace quelmora::ui {
namespace {

// The local files the clipboard holds (a file copied in a file manager); nothing when it holds anything else.
QStringList copiedFiles(const QMimeData& data) {
    QStringList files;
    if (!data.hasUrls())
        return files;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            return {};
        files << url.toLocalFile();
    }
    return files;
}

} // namespace

// A file dropped on the listing preview or the details picture is attached to the list's current product, as
// "Buscar Imagem" attaches the file it is given.
void TfrmQuelmora::attachDropped(const QStringList& paths) {
    requireListedProduct("soltar a imagem");
    if (paths.size() != 1)
        throw AttachRefused(
            QStringLiteral("Foram soltos %1 arquivos: nenhum foi anexado. Solte um arquivo de "
                           "imagem por vez.")
                .arg(paths.size())
                .toStdString());
    if (!QFileInfo(paths[0]).isFile())
        throw AttachRefused("Só um arquivo de imagem pode ser solto sobre a imagem: nada foi anexado.");
    if (agreesToReplaceCurrentPicture())
        attachPictureFile(std::filesystem::path(QFile::encodeName(paths[0]).toStdString()));
}

// Ctrl+V on the details page: the clipboard's picture, or the picture file copied, is attached to the list's
// current product.
void TfrmQuelmora::pastePicture() {
    requireListedProduct("colar a imagem");
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    if (!copied)
        throw AttachRefused("A área de transferência não tem uma imagem.");
    if (const QStringList files = copiedFiles(*copied); !files.isEmpty()) {
        attachDropped(files);
        return;
    }
    if (!copied->hasImage())
        throw AttachRefused("A área de transferência não tem uma imagem.");
    if (!agreesToReplaceCurrentPicture())
        return;
    std::optional<images::Picture> picture =
        pictureToAttachFromImage(qvariant_cast<QImage>(copied->imageData()), attachConditions());
    if (!picture)
        return;
    AttachBarcodeCheck barcodes(m_barcodeSearch,
                                std::make_shared<const std::vector<std::uint8_t>>(picture->fileBytes()));
    storeUnlessBarcodesObject(std::move(*picture), barcodes);
}

// A picture dropped or pasted replaces the stored one only once the user agrees; true when the list's current
// product has none.
bool TfrmQuelmora::agreesToReplaceCurrentPicture() {
    const int codprod = std::stoi(qryLista.fieldByName("codprod").text());
    const std::optional<catalog::StoredPictureRow> stored =
        readAwayFromWindow(UniConnection1, [codprod](catalog::Connection& connection) {
            return catalog::readFirstPictureRow(connection, codprod);
        });
    if (!stored || !stored->text || stored->text->empty())
        return true;
    return m_app.dialogs().askYesNo(
        QStringLiteral("Substituir a imagem do produto %1?").arg(productLabel(codprod)), m_app.title());
}

void TfrmQuelmora::requireListedProduct(const char* command) {
    if (!qryLista.hasCurrentRow())
        throw AttachRefused(std::string("Nenhum produto na lista: escolha um produto antes de ") + command +
                            ".");
    requireProductFree();
    requireConnection();
}

void TfrmQuelmora::requireProductFree() {
    if (m_productsBeingStored.contains(std::stoi(qryLista.fieldByName("codprod").text())))
        throw app::SilentAbort();
}

QString TfrmQuelmora::productLabel(int codprod) {
    const std::optional<catalog::Result> produto =
        readAwayFromWindow(UniConnection1, [codprod](catalog::Connection& connection) {
            return catalog::runStatement(connection, catalog::productDescriptions({codprod}).text());
        });
    const QString descricao = produto && produto->rows.rowCount() > 0
                                  ? QString::fromUtf8(produto->rows.cell(0, 1).value_or(""))
                                  : QString();
    return ui::productLabel(QString::number(codprod), descricao);
}

} // namespace quelmora::ui
