#include "app/Application.h"
#include "app/Dialogs.h"
#include "catalog/ProductStatements.h"
#include "images/Base64.h"
#include "images/FileFormat.h"
#include "images/ImageText.h"
#include "images/PictureFile.h"
#include "ui/DeferredTextEdit.h"
#include "ui/ImageControl.h"
#include "ui/TfrmQuelmora.h"

#include <QFile>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <system_error>

namespace quelmora::ui {
namespace {

// The attach command will not go on; the message says why, and nothing has been stored.
class AttachRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the product's rows of fotoproduto into `query`, discarding a pending change. The code is the integer
// of the list's current row, written by the server as digits: nothing else can reach the statement.
void readPictureRows(catalog::Query& query, const std::string& codprod) {
    query.close();
    query.setStatement(catalog::productPictureRows(codprod));
    query.open();
}

// Whether `query` stands, unchanged since it was read, on the rows of the product `codprod`.
bool holdsPictureRowsOf(const catalog::Query& query, const std::string& codprod) {
    return query.state() == catalog::QueryState::Browse &&
           query.statement() == catalog::productPictureRows(codprod).text();
}

// The picture-open dialog's filter: the JPEG and bitmap entries, then the kinds that are stored as the JPEG
// they convert to.
QString attachFilter() {
    return QString::fromUtf8(images::pictureFileFilter) +
           QStringLiteral(
               "|Outras imagens (convertidas para JPEG)|*.png;*.webp;*.gif;*.tif;*.tiff;*.heic;*.heif");
}

// What the file's first bytes say it is; Unknown when it cannot be read (loading it then says why).
images::FileFormat formatOfFile(const std::filesystem::path& arquivo) {
    std::array<std::uint8_t, images::fileHeadLength> head{};
    std::ifstream file(arquivo, std::ios::binary);
    file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    const auto read = static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0));
    return images::fileFormatOfHead(std::span<const std::uint8_t>(head.data(), read));
}

// The server takes no value larger than its max_allowed_packet. A picture whose image text would not fit is
// refused before it is shown or put into the product's record. `what` names the bytes in the message.
void refuseWhatTheServerCannotTake(catalog::Connection& connection, std::uintmax_t tamanho,
                                   const QString& what) {
    const std::uintmax_t limite = connection.packetLimit();
    const std::uintmax_t texto = images::encodedLength(tamanho);
    if (texto <= limite)
        return;
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    const auto bytes = [&](std::uintmax_t count) { return brasil.toString(static_cast<qulonglong>(count)); };
    throw AttachRefused(
        QStringLiteral("A imagem não foi anexada: %1 tem %2 bytes, que em texto ocupam "
                       "%3 bytes, e o servidor aceita no máximo %4 bytes (max_allowed_packet).")
            .arg(what, bytes(tamanho), bytes(texto), bytes(limite))
            .toStdString());
}

// A JPEG or bitmap file, measured before it is loaded.
images::Picture loadStoredAsIs(catalog::Connection& connection, const std::filesystem::path& arquivo) {
    std::error_code error;
    const std::uintmax_t tamanho = std::filesystem::file_size(arquivo, error);
    // When the size cannot be read, loading the file reports why it cannot be read.
    if (!error)
        refuseWhatTheServerCannotTake(connection, tamanho, QStringLiteral("o arquivo"));
    return images::loadPictureForStoring(arquivo);
}

// The user is told that the picture will be stored as JPEG, and why; true when they go on.
bool agreesToConversion(app::Application& application, images::FileFormat formato) {
    const QString nome = QString::fromUtf8(images::fileFormatName(formato));
    return application.dialogs().askYesNo(
        QStringLiteral(
            "A imagem será convertida para JPEG.\nO arquivo é %1; os programas que leem as fotos do "
            "cadastro conhecem só JPEG e BMP. Continuar?")
            .arg(nome),
        application.title());
}

} // namespace

// Opens the details page for the list's current product: its picture rows, its stored picture.
void TfrmQuelmora::DBGrid1DblClick() {
    readPictureRows(qryImagePro, qryLista.fieldByName("codprod").text());
    if (qryImagePro.recordCount() <= 0)
        img2->clear();
    else
        LoadPictureFromBase64(qryImagePro.fieldByName("foto").textView(), *img2);
    PageControl1->setCurrentWidget(TabSheet1);
    img1->clear();
}

// "Buscar Imagem": the chosen picture file becomes the picture of the product that the page names.
void TfrmQuelmora::btnBuscarImagemClick() {
    if (!qryLista.hasCurrentRow())
        throw AttachRefused("Nenhum produto na lista: escolha um produto antes de buscar a imagem.");
    const std::optional<QString> escolhido = m_app.dialogs().openPicture(attachFilter());
    if (!escolhido)
        return;
    const std::filesystem::path arquivo(QFile::encodeName(*escolhido).toStdString());
    const images::FileFormat formato = formatOfFile(arquivo);
    if (formato == images::FileFormat::Unknown || images::isStoredAsIs(formato)) {
        img1->setPicture(loadStoredAsIs(UniConnection1, arquivo));
    } else {
        // Converted first, so that a file that cannot be read is reported without a question, and the
        // server's limit is measured on what will be stored.
        images::Picture convertida = images::loadPictureForStoring(arquivo);
        if (!agreesToConversion(m_app, formato))
            return;
        refuseWhatTheServerCannotTake(UniConnection1, convertida.fileBytes().size(),
                                      QStringLiteral("a imagem convertida para JPEG"));
        img1->setPicture(std::move(convertida));
    }
    // The steps run as the hidden buttons' handlers, called here so that an error of one ends the command
    // before the next (a click would report it inside the button and go on).
    Button1Click();
    Button2Click();
    showPicturesCount();
}

// Encodes the staging picture and prepares the product's picture record.
void TfrmQuelmora::Button1Click() {
    imgToStr64->setText(images::Base64FromGraphic(img1->picture()));
    // The record must be the product's own, as stored: the list may have moved since the double-click (or
    // there was none), and a failed attach may have left a change pending. Its rows are then read afresh.
    const std::string codprod = qryLista.fieldByName("codprod").text();
    if (!holdsPictureRowsOf(qryImagePro, codprod))
        readPictureRows(qryImagePro, codprod);
    if (qryImagePro.recordCount() != 0)
        qryImagePro.edit();
    else
        qryImagePro.insert();
    qryImagePro.fieldByName("CODPROD").setText(codprod);
}

// Shows the picture from its image text, stores it, and brings the list back to the product.
void TfrmQuelmora::Button2Click() {
    const std::string CODPROD = DBText1->text().toStdString();
    m_stagedPicture.show(imgToStr64->sharedText(), *img2);
    qryImagePro.fieldByName("foto").setText(imgToStr64->text());
    try {
        qryImagePro.post();
    } catch (const std::exception& erro) {
        m_app.dialogs().messageBox(QStringLiteral("Erro: ") + QString::fromUtf8(erro.what()), m_app.title(),
                                   app::MessageIcon::None);
        showStoredPicture(CODPROD);
        // The message says what happened. A server that went away fails the list's reading as well: that
        // is said on the listing page, not in a second box.
        try {
            qryLista.refresh();
            qryLista.locate("CODPROD", CODPROD);
        } catch (const std::exception& refreshError) {
            noteConnectionFailure(refreshError);
        }
        return;
    }
    qryLista.refresh();
    qryLista.locate("CODPROD", CODPROD);
}

// After a store that failed, the details page shows the product's picture as the database holds it, and
// the picture record is read afresh, which drops the change that was not stored. When it cannot be read,
// the page shows no picture rather than one the database does not hold.
void TfrmQuelmora::showStoredPicture(const std::string& codprod) {
    try {
        readPictureRows(qryImagePro, codprod);
        if (qryImagePro.recordCount() > 0) {
            LoadPictureFromBase64(qryImagePro.fieldByName("foto").textView(), *img2);
            return;
        }
    } catch (const std::exception&) {
        // Unreadable, or not a picture: the page shows none.
    }
    img2->clear();
}

} // namespace quelmora::ui
