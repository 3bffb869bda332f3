#include "app/Application.h"
#include "app/Dialogs.h"
#include "catalog/PictureImportStatements.h"
#include "catalog/Result.h"
#include "ui/AttachBarcodeCheck.h"
#include "ui/AttachSettings.h"
#include "ui/FileDropTarget.h"
#include "ui/ImageControl.h"
#include "ui/PictureToAttach.h"
#include "ui/TfrmQuelmora.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QShortcut>
#include <QSpinBox>
#include <QUrl>

namespace quelmora::ui {
namespace {

// The reduction setting sits on the details page's upper line, right of "Próximo sem imagem".
constexpr QRect reductionBoxPlace(430, 3, 175, 25);
constexpr QRect reductionSidePlace(607, 4, 80, 23);
constexpr QRect reductionLabelPlace(693, 3, 120, 25);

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

void TfrmQuelmora::setUpPictureAttach() {
    const PhotoReduction reduction = readPhotoReduction();
    chkReduzirFotos = new QCheckBox(QStringLiteral("Reduzir fotos maiores que"), TabSheet1);
    chkReduzirFotos->setObjectName(QStringLiteral("chkReduzirFotos"));
    chkReduzirFotos->setGeometry(reductionBoxPlace);
    chkReduzirFotos->setChecked(reduction.enabled);
    spnLadoMaximo = new QSpinBox(TabSheet1);
    spnLadoMaximo->setObjectName(QStringLiteral("spnLadoMaximo"));
    spnLadoMaximo->setGeometry(reductionSidePlace);
    spnLadoMaximo->setRange(smallestReductionSide, largestReductionSide);
    spnLadoMaximo->setSingleStep(100);
    spnLadoMaximo->setValue(reduction.longestSide);
    spnLadoMaximo->setEnabled(reduction.enabled);
    auto* aoAnexar = new QLabel(QStringLiteral("pixels ao anexar"), TabSheet1);
    aoAnexar->setGeometry(reductionLabelPlace);
    const QString explanation =
        QStringLiteral("Fotos com o lado maior acima deste tamanho são guardadas reduzidas, em JPEG.");
    for (QWidget* control : {static_cast<QWidget*>(chkReduzirFotos), static_cast<QWidget*>(spnLadoMaximo)})
        control->setToolTip(explanation);
    const auto keepSetting = [this] {
        spnLadoMaximo->setEnabled(chkReduzirFotos->isChecked());
        writePhotoReduction({chkReduzirFotos->isChecked(), spnLadoMaximo->value()});
    };
    connect(chkReduzirFotos, &QCheckBox::toggled, this, keepSetting);
    connect(spnLadoMaximo, &QSpinBox::valueChanged, this, keepSetting);

    for (ImageControl* control : {Image1, img2})
        connect(
            new FileDropTarget(control), &FileDropTarget::dropped, this, [this](const QStringList& paths) {
                handle([this, &paths] { attachKeepingPrevious([this, &paths] { attachDropped(paths); }); });
            });
    connect(new QShortcut(QKeySequence::Paste, this), &QShortcut::activated, this, [this] {
        if (PageControl1->currentWidget() == TabSheet1)
            handle([this] { attachKeepingPrevious([this] { pastePicture(); }); });
    });
}

// A file dropped on the listing preview or the details picture is attached to the list's current product, as
// "Buscar Imagem" attaches the file it is given.
void TfrmQuelmora::attachDropped(const QStringList& paths) {
    if (!qryLista.hasCurrentRow())
        throw AttachRefused("Nenhum produto na lista: escolha um produto antes de soltar a imagem.");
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
    if (!qryLista.hasCurrentRow())
        throw AttachRefused("Nenhum produto na lista: escolha um produto antes de colar a imagem.");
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
    AttachBarcodeCheck barcodes(m_barcodeSearch, picture->fileBytes());
    storeUnlessBarcodesObject(std::move(*picture), barcodes);
}

// A picture dropped or pasted replaces the stored one only once the user agrees; true when the list's current
// product has none.
bool TfrmQuelmora::agreesToReplaceCurrentPicture() {
    const int codprod = std::stoi(qryLista.fieldByName("codprod").text());
    const std::optional<StoredPictureRow> stored = readFirstPictureRow(UniConnection1, codprod);
    if (!stored || !stored->text || stored->text->empty())
        return true;
    return m_app.dialogs().askYesNo(
        QStringLiteral("Substituir a imagem do produto %1?").arg(productLabel(codprod)), m_app.title());
}

// "1234 - SHAMPOO X": the product as the questions name it.
QString TfrmQuelmora::productLabel(int codprod) {
    const std::optional<catalog::Result> produto =
        catalog::runStatement(UniConnection1, catalog::productDescriptions({codprod}).text());
    const QString descricao = produto && produto->rows.rowCount() > 0
                                  ? QString::fromUtf8(produto->rows.cell(0, 1).value_or(""))
                                  : QString();
    return QStringLiteral("%1 - %2").arg(codprod).arg(descricao);
}

} // namespace quelmora::ui
