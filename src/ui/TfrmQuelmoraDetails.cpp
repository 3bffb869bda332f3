#include "app/Application.h"
#include "app/Dialogs.h"
#include "catalog/PictureStore.h"
#include "catalog/ProductStatements.h"
#include "images/AttachSettings.h"
#include "images/Base64.h"
#include "images/ImageText.h"
#include "images/PictureFile.h"
#include "ui/AttachBarcodeCheck.h"
#include "ui/DeferredTextEdit.h"
#include "ui/ImageControl.h"
#include "ui/PictureRows.h"
#include "ui/PictureToAttach.h"
#include "ui/ProductLabel.h"
#include "ui/TfrmQuelmora.h"
#include "ui/WorkDone.h"
#include "ui/details/DetailsPage.h"
#include "ui/listing/ListingPage.h"

#include <QFile>
#include <QScopedValueRollback>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace quelmora::ui {
namespace {

// Whether `query` stands, unchanged since it was read, on the rows of the product `codprod`.
bool holdsPictureRowsOf(const catalog::Query& query, const std::string& codprod) {
    return query.state() == catalog::QueryState::Browse &&
           query.statement() == catalog::productPictureRows(codprod).text();
}

// Whether `query` still holds the change of the product `codprod`'s picture record that is being stored: no
// other product was opened meanwhile.
bool holdsChangeOf(const catalog::Query& query, const std::string& codprod) {
    return (query.state() == catalog::QueryState::Edit || query.state() == catalog::QueryState::Insert) &&
           query.statement() == catalog::productPictureRows(codprod).text();
}

// Marks a product's picture as being stored for as long as it lives.
class StoreUnderWay {
public:
    StoreUnderWay(std::set<int>& productsBeingStored, int codprod)
        : m_productsBeingStored(productsBeingStored)
        , m_codprod(codprod) {
        m_productsBeingStored.insert(codprod);
    }
    ~StoreUnderWay() { m_productsBeingStored.erase(m_codprod); }
    StoreUnderWay(const StoreUnderWay&) = delete;
    StoreUnderWay& operator=(const StoreUnderWay&) = delete;

private:
    std::set<int>& m_productsBeingStored;
    int m_codprod;
};

// The picture-open dialog's filter: the JPEG and bitmap entries, then the kinds that are stored as the JPEG
// they convert to.
QString attachFilter() {
    return QString::fromUtf8(images::pictureFileFilter) +
           QStringLiteral(
               "|Outras imagens (convertidas para JPEG)|*.png;*.webp;*.gif;*.tif;*.tiff;*.heic;*.heif");
}

// The barcodes of the picture being attached did not allow it to be stored: the user said "Não", or cancelled
// the wait for them.
class PictureWithheld : public std::runtime_error {
public:
    PictureWithheld()
        : std::runtime_error("the picture was not stored") {}
};

// Whether the picture stored on the worker may be kept, given on the window's thread once it is known.
class StoreConsent {
public:
    void give(bool consents) {
        {
            const std::lock_guard lock(m_mutex);
            m_consents = consents;
        }
        m_given.notify_all();
    }
    bool await() {
        std::unique_lock lock(m_mutex);
        m_given.wait(lock, [this] { return m_consents.has_value(); });
        return *m_consents;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_given;
    std::optional<bool> m_consents;
};

} // namespace

// Opens the details page for the list's current product: its picture rows, its stored picture. With no
// product listed there is nothing to open, and nothing is shown.
void TfrmQuelmora::DBGrid1DblClick() {
    if (!qryLista.hasCurrentRow())
        return;
    requireProductFree();
    requireConnection();
    readPictureRows(UniConnection1, qryImagePro, qryLista.fieldByName("codprod").text());
    m_details->showStoredPicture(qryImagePro);
    PageControl1->setCurrentWidget(TabSheet1);
    img1->clear();
}

// "Buscar Imagem": the chosen picture file becomes the picture of the product that the page names.
void TfrmQuelmora::btnBuscarImagemClick() {
    requireListedProduct("buscar a imagem");
    const std::optional<QString> escolhido = m_app.dialogs().openPicture(attachFilter());
    if (escolhido)
        attachPictureFile(std::filesystem::path(QFile::encodeName(*escolhido).toStdString()));
}

void TfrmQuelmora::attachPictureFile(const std::filesystem::path& arquivo) {
    // A photo takes longer than a frame to read, and to load when it is converted: both are done away from
    // the window's thread, and the barcode search starts on the bytes read, before anything is asked.
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    runAwayFromWindow([&bytes, &arquivo] {
        bytes = std::make_shared<const std::vector<std::uint8_t>>(images::readFileBytes(arquivo));
    });
    AttachBarcodeCheck barcodes(m_barcodeSearch, bytes);
    images::Picture loaded;
    runAwayFromWindow([&loaded, &bytes] { loaded = images::pictureForStoring(bytes); });
    std::optional<images::Picture> picture =
        pictureToAttachFromLoadedFile(std::move(loaded), images::formatOfFile(*bytes), attachConditions());
    if (!picture)
        return;
    storeUnlessBarcodesObject(std::move(*picture), barcodes);
}

void TfrmQuelmora::storeUnlessBarcodesObject(images::Picture picture, AttachBarcodeCheck& barcodes) {
    // Decoded for the details picture while the barcode search goes on, away from the window's thread: a
    // large photo takes longer than a frame.
    const QSize display = img2->size();
    runAwayFromWindow([this, &picture, display] { m_stagedPicture.prepare(picture, display); });
    const QScopedValueRollback waiting(m_attachBarcodes, &barcodes);
    storeAttachedPicture(std::move(picture));
}

bool TfrmQuelmora::agreesToBarcodesShown(AttachBarcodeCheck& barcodes) {
    const std::string codprod = qryLista.fieldByName("codprod").text();
    const QString label = ui::productLabel(QString::fromStdString(codprod),
                                           QString::fromStdString(qryLista.fieldByName("descricao").text()));
    return barcodes.agreesToStore(UniConnection1, std::stoi(codprod), label, m_app.dialogs(), m_app.title(),
                                  *this);
}

AttachConditions TfrmQuelmora::attachConditions() {
    // Read on the connection that will store the picture: the window's own may wait a round trip of a slow
    // link for it, on the window's thread.
    const std::uint64_t packetLimit = m_storeWorker->run<std::uint64_t>(
        UniConnection1,
        [](catalog::Connection& connection, WriteProgress&) { return connection.packetLimit(); }, {},
        StoreWorker::Shown::Not);
    return {packetLimit, images::readPhotoReduction().limit(), images::readAsksBeforeConversion(),
            &m_app.dialogs(), m_app.title()};
}

void TfrmQuelmora::storeAttachedPicture(images::Picture picture) {
    img1->setPicture(std::move(picture));
    // The steps run as the hidden buttons' handlers, called here so that an error of one ends the command
    // before the next (a click would report it inside the button and go on).
    encodeIntoPictureRecord();
    storePictureRecordAndReturnToProduct();
    showPicturesCount();
}

void TfrmQuelmora::encodeIntoPictureRecord() {
    Button1Click();
}

void TfrmQuelmora::storePictureRecordAndReturnToProduct() {
    Button2Click();
}

// Encodes the staging picture and prepares the product's picture record.
void TfrmQuelmora::Button1Click() {
    std::string text;
    const images::Picture& staging = img1->picture();
    runAwayFromWindow([&text, &staging] { text = images::Base64FromGraphic(staging); });
    imgToStr64->setText(std::move(text));
    m_stagedPicture.noteEncoded(staging, imgToStr64->sharedText());
    // The record must be the product's own, as stored: the list may have moved since the double-click (or
    // there was none), and a failed attach may have left a change pending. Its rows are then read afresh.
    const std::string codprod = qryLista.fieldByName("codprod").text();
    if (!holdsPictureRowsOf(qryImagePro, codprod))
        readPictureRows(UniConnection1, qryImagePro, codprod);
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
    // The record gets a copy of its own, made away from the window's thread: a photo's text is many
    // megabytes.
    std::string foto;
    runAwayFromWindow([&foto, this] { foto = imgToStr64->text(); });
    qryImagePro.fieldByName("foto").takeText(std::move(foto));
    try {
        postPictureRecord();
    } catch (const PictureWithheld&) {
        withdrawAttachedPicture();
        return;
    } catch (const std::exception& erro) {
        m_app.dialogs().messageBox(QStringLiteral("Erro: ") + QString::fromUtf8(erro.what()), m_app.title(),
                                   app::MessageIcon::None);
        // The details page shows another product when the user opened one while the picture was on its way.
        if (holdsChangeOf(qryImagePro, CODPROD))
            showStoredPictureAfterFailure(CODPROD);
        // The message says what happened. A server that went away fails the list's reading as well, and its
        // preview's: that is said on the listing page, not in a second box.
        const QScopedValueRollback previewErrors(m_previewErrorRoute, PreviewErrorRoute::ConnectionNotice);
        const std::string current = qryLista.fieldByName("codprod").text();
        try {
            refreshList(
                [this, current] { qryLista.locate("CODPROD", current); },
                lateEventRoute(PreviewErrorRoute::ConnectionNotice, PreviewErrorRoute::ConnectionNotice));
        } catch (const std::exception& refreshError) {
            m_listing->noteConnectionFailure(refreshError);
        }
        return;
    }
    // The list returns to its current product: this one, unless the user went on to another meanwhile.
    const std::string current = qryLista.fieldByName("codprod").text();
    refreshList([this, current] { qryLista.locate("CODPROD", current); }, lateEventRoute());
}

// The record's text goes to the server at once; the barcodes of the picture being attached are awaited
// meanwhile, on the window's thread, where the user is asked about them. Once they allow it, the user may go
// on to other products while the text travels: the record's change is stored from a copy, and ends the
// record's own change when the record still holds it.
void TfrmQuelmora::postPictureRecord() {
    const std::string CODPROD = qryImagePro.fieldByName("CODPROD").text();
    const int codprod = std::stoi(CODPROD);
    AttachBarcodeCheck* const barcodes = std::exchange(m_attachBarcodes, nullptr);
    const auto consent = std::make_shared<StoreConsent>();
    std::optional<EventGate::Admitting> otherProductsMeanwhile;
    const auto awaitBarcodes = [this, barcodes, &consent, &otherProductsMeanwhile] {
        bool agrees = false;
        try {
            agrees = barcodes == nullptr || agreesToBarcodesShown(*barcodes);
        } catch (...) {
            consent->give(false);
            throw;
        }
        consent->give(agrees);
        if (agrees)
            otherProductsMeanwhile.emplace(m_events);
    };
    // A photo's record is megabytes: copied away from the window's thread.
    catalog::PendingRowCopy change;
    runAwayFromWindow([this, &change] { change = qryImagePro.pendingRowCopy(); });
    const StoreUnderWay underWay(m_productsBeingStored, codprod);
    std::optional<catalog::StoredPicture> stored = m_storeWorker->run<std::optional<catalog::StoredPicture>>(
        UniConnection1,
        [&change, codprod, consent](catalog::Connection& connection, WriteProgress& progress) {
            return catalog::storePicture(connection, codprod, change.row(),
                                         {.sent =
                                              [&progress](std::size_t sent, std::size_t total) {
                                                  progress.total = total;
                                                  progress.sent = sent;
                                              },
                                          .consents = [consent] { return consent->await(); }});
        },
        awaitBarcodes);
    otherProductsMeanwhile.reset();
    if (!stored)
        throw PictureWithheld();
    if (holdsChangeOf(qryImagePro, CODPROD))
        qryImagePro.post([&stored](const catalog::PendingRow&) { return std::move(stored->row); });
    if (stored->replacement)
        keepForUndo(std::move(*stored->replacement));
}

void TfrmQuelmora::withdrawAttachedPicture() {
    qryImagePro.cancel();
    img1->clear();
    m_details->showStoredPictureOrNone(qryImagePro);
}

// After a store that failed, the details page shows the product's picture as the database holds it, and
// the picture record is read afresh, which drops the change that was not stored. When it cannot be read,
// the page shows no picture rather than one the database does not hold.
void TfrmQuelmora::showStoredPictureAfterFailure(const std::string& codprod) {
    try {
        readPictureRows(UniConnection1, qryImagePro, codprod);
    } catch (const std::exception&) {
        img2->clear();
        return;
    }
    m_details->showStoredPictureOrNone(qryImagePro);
}

} // namespace quelmora::ui
