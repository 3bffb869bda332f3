#pragma once

#include "barcode/BarcodeSearch.h"
#include "catalog/Connection.h"
#include "catalog/DataSource.h"
#include "catalog/DatabaseError.h"
#include "catalog/PictureChange.h"
#include "catalog/PictureQueue.h"
#include "catalog/Query.h"
#include "config/ServerFile.h"
#include "import/Scan.h"
#include "ui/ConnectAttempt.h"
#include "ui/EventGate.h"
#include "ui/NewestWork.h"
#include "ui/PictureToAttach.h"
#include "ui/StagedPicture.h"
#include "ui/StoreWorker.h"
#include "ui/details/DetailsPictureRows.h"
#include "ui_TfrmQuelmora.h"

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QAction;
class QCheckBox;
class QMenu;
class QSpinBox;

namespace quelmora::app {
class Application;
}

namespace quelmora::ui {

class AttachBarcodeCheck;
class DataAwareText;
class DetailsPage;
class ImportDialog;
class ListingPage;
class PhonesDialog;
struct ListRows;

// The main window: the details page "DETALHES" and the listing page "LISTAGEM", the catalogue's data
// components, and the event handlers. Its controls come from TfrmQuelmora.ui under the names they are known
// by; the controls each page adds are its page's (ListingPage, DetailsPage), and named here as well. The
// window owns the connection, the queries, the gate of the event handlers, the undo, and every shortcut.
class TfrmQuelmora final : public QWidget, public Ui::TfrmQuelmora {
    Q_OBJECT
public:
    // Creates the window from its definition, invisible, and runs FormCreate. `connectionSettings` are the
    // definition's, and sys.txt is looked for beside the program and then at the fixed path, unless a test or
    // a benchmark points the window elsewhere.
    // Pictures are searched for barcodes through `barcodeSearch`'s reader program, the program's own (beside
    // it or installed) unless said otherwise. The product search, the listing preview and the count of
    // products without a picture run on connections of their own on other threads; an event waits for them up
    // to `patience`, so that quick answers show at once, and then goes on: a later answer shows when it
    // comes.
    explicit TfrmQuelmora(app::Application& application, catalog::ConnectionSettings connectionSettings = {},
                          config::ServerFilePlaces serverFilePlaces = programServerFilePlaces(),
                          barcode::BarcodeSearch barcodeSearch = {},
                          std::chrono::milliseconds patience = defaultPatience);
    // Half a frame: the event, its painting and the rest of the frame's work still fit in one.
    static constexpr std::chrono::milliseconds defaultPatience{8};
    // Closes the queries, then the connection: its close reads sys.txt once more, and an error there is
    // reported before the window goes.
    ~TfrmQuelmora() override;

    // Declared in the order of creation, so that the queries go before the connection.
    catalog::Connection UniConnection1;
    catalog::Query qryLista;
    catalog::DataSource dscLista;
    catalog::Query qryImagePro;

    void FormCreate();
    // Reads the server's name from sys.txt and assigns it to UniConnection1; a missing file brings the
    // warning and the end request.
    void LoadServerName(bool disconnectFirst);
    void UniConnection1BeforeDisconnect();
    // The product search: the list's statement is built afresh from the search text and "SEM IMAGEM".
    void Edit1Change();
    void CheckBox1Click();
    // Runs inside the operation of qryLista that changed the list; what it raises leaves through it.
    void dscListaDataChange(catalog::DataChange change);
    void DBGrid1DblClick();
    void btnBuscarImagemClick();
    // Attaches the picture file to the list's current product: the attach of "Buscar Imagem", dropped files
    // and pasted ones.
    void attachPictureFile(const std::filesystem::path& arquivo);
    void Button1Click();
    void Button2Click();

    // The picture queue: the next (F3, the button) or previous (Shift+F3) product without a picture.
    void openWithoutPicture(catalog::QueueDirection direction);
    QPushButton* btnProximoSemImagem = nullptr; // the details page's, beside "Buscar Imagem"
    QLabel* lblSemImagem = nullptr;             // the listing page's "N produtos sem imagem de M"

    // The picture import: "Importar Imagens..." (Ctrl+I) on the listing page's panel reads a chosen folder;
    // files and folders dropped onto the list are read as they are. Either opens the import dialog, or brings
    // forward the one whose work is under way.
    void btnImportarImagensClick();
    void importDropped(const QStringList& paths);
    QPushButton* btnImportarImagens = nullptr; // the listing page's
    // The import dialog open, or null.
    ImportDialog* importDialog() const;

    // "Fotos pelo celular..." (Ctrl+L, and on the list's context menu) opens the phones' dialog, or brings
    // forward the one open; while it is open, phones store pictures, and the window follows each change as
    // soon as it is in the catalogue.
    void openPhonesDialog();
    QMenu* mnuLista = nullptr;
    QAction* actFotosPeloCelular = nullptr;
    // The phones' dialog open, or null.
    PhonesDialog* phonesDialog() const;

    // The pictures' context menu, on the listing preview Image1 and the details picture img2: the stored
    // picture of the product the control stands for saved as a file, copied, removed; and "Desfazer" (Ctrl+Z
    // on the window) of the last removal or replacement by "Buscar Imagem".
    void showPictureMenu(ImageControl& control, const QPoint& at);
    void savePictureAs();
    void copyPicture();
    void removePicture();
    void undoPictureChange();
    QMenu* mnuImagem = nullptr;
    QAction* actSalvarImagem = nullptr;
    QAction* actCopiarImagem = nullptr;
    QAction* actRemoverImagem = nullptr;
    QAction* actDesfazer = nullptr;
    // A picture file dropped on the listing preview or the details picture, and Ctrl+V on the details page,
    // attach to the list's current product as "Buscar Imagem" does, after asking when a picture would be
    // replaced. "Reduzir fotos maiores que N pixels ao anexar" bounds every attach.
    void attachDropped(const QStringList& paths);
    void pastePicture();
    QCheckBox* chkReduzirFotos = nullptr; // the details page's
    QSpinBox* spnLadoMaximo = nullptr;
    // The details page's facts of the picture img2 shows, under it: "JPEG 3024×4032 · 2,1 MB".
    QLabel* lblFatosImagem = nullptr;

    // sys.txt beside the program, then at the fixed path.
    static config::ServerFilePlaces programServerFilePlaces();

    // Whether a search, a listing preview, a count of the products without a picture or the details picture
    // asked for is still to be shown.
    bool hasWorkUnderWay() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    // Where the listing preview's errors go: where they would have gone from inside the event that asked for
    // it, when it came later. A late answer's showing routes its errors by it too (lateEventRoute).
    enum class PreviewErrorRoute {
        ErrorReport,
        ErrorReportUnlessNoPicture, // the picture queue's moves stand when the stored text shows no picture
        ConnectionNotice,           // the search's: a lost server is named on the panel, nothing else shown
    };

    void fitLabelsToTheirCaptions();
    void setUpPages();
    void setUpActions();
    void bindEvents();
    // What the window does before UniConnection1 closes: UniConnection1BeforeDisconnect, and the connections
    // of its other work are made anew.
    void windowConnectionCloses();
    // Runs an event's handler through the error report, unless another handler is under way. The previews
    // that the handler asks for route their errors by `previewErrors`.
    void handle(const std::function<void()>& handler,
                PreviewErrorRoute previewErrors = PreviewErrorRoute::ErrorReport);
    // Runs a handler as handle() does; while a picture is being stored, inside the store's wait. Such a
    // handler leaves alone the products whose pictures are being stored (requireProductFree).
    void handleAlongsideStores(const std::function<void()>& handler);
    void runHandler(const std::function<void()>& handler, PreviewErrorRoute previewErrors);
    // Runs a search's handler through the error report, now or once the handler under way is done.
    void searchWhenFree(const std::function<void()>& search);
    // Starts the patience of an event that may wait for the search, the preview or the count.
    void startAnswering();
    // Whether UniConnection1 is connected, after connecting it away from the window's thread when it is
    // closed; a failed connect raises as UniConnection1's own would. A connect not made within the event's
    // patience goes on alone: the panel says so, and the search is asked again once it ends.
    bool connectedWithinPatience();
    // Ends a command that needs UniConnection1 quietly while its connect goes on away from the window's
    // thread, as connectedWithinPatience() makes it: the panel says so, and the command is asked again once
    // it is there.
    void requireConnection();
    // The picture queue's move as an event of its own.
    void handleQueueMove(catalog::QueueDirection direction);
    void showSearch(WorkOutcome<ListRows>& outcome);
    // A late answer of the search's worker, shown as an event of its own; what the showing raises takes
    // `showingErrors`, and the previews it asks for route their errors by `previewErrors`.
    LateRoute lateEventRoute(PreviewErrorRoute previewErrors = PreviewErrorRoute::ErrorReport,
                             PreviewErrorRoute showingErrors = PreviewErrorRoute::ErrorReport);
    // Reads the open list again away from the window's thread, keeping its rows until the answer comes; then
    // the list is on the product that was current, and `afterwards` runs. What fails is raised as the
    // list's own refresh raises it, or later takes `late`.
    void refreshList(const std::function<void()>& afterwards, LateRoute late);
    void showPicturesCount();
    LateRoute latePreviewRoute(PreviewErrorRoute previewErrors);

    // Refuses a command on the list's current product when the list has none (`command`: "buscar a imagem"),
    // and ends it quietly while the connection is being made (requireConnection).
    void requireListedProduct(const char* command);
    // Ends a command on the list's current product quietly while its picture is being stored: the user may
    // work on another product meanwhile, and this one's comes back with the store's outcome.
    void requireProductFree();
    // The picture queue's move to the product `qryFila` found (none: every product has a picture): on the
    // list when it shows the search's text and holds it, otherwise on the list read from it on.
    void openFoundWithoutPicture(catalog::Query& qryFila, const std::string& texto, bool listShowsTheText);
    void openDetailsOfFoundProduct();
    void listFrom(const std::string& texto, const catalog::ListPosition& start);

    // Brings forward the import dialog whose work is under way, if there is one.
    bool bringBusyImportForward();
    // Opens the import dialog on what `scan` lists, in place of one whose work is done.
    void openImportDialog(const QString& origin,
                          std::function<import::ScanResult(const import::ScanOptions&)> scan);
    void refreshListAndCount();
    // The list, its preview, the details page when it shows one of the products a phone changed, and the
    // count of products without a picture, read again away from the window's thread.
    void followPhoneChanges();
    void rereadDetailsPicture();

    AttachConditions attachConditions();
    void storeAttachedPicture(images::Picture picture);
    void encodeIntoPictureRecord();
    void storePictureRecordAndReturnToProduct();
    // Stores the picture record on the window's store worker, once the barcodes of the picture being
    // attached allow it, and keeps what it replaced so that it can be undone.
    void postPictureRecord();
    // The picture the barcodes did not allow is dropped from the record and the pictures that showed it.
    void withdrawAttachedPicture();
    void showStoredPictureAfterFailure(const std::string& codprod);
    bool agreesToReplaceCurrentPicture();
    // Whether the picture whose barcodes are being searched may be stored on the list's current product.
    bool agreesToBarcodesShown(AttachBarcodeCheck& barcodes);
    // Stores the picture on the list's current product, unless it shows another product's barcode and the
    // user does not agree: its text goes to the server while the search goes on, and lasts once it allows.
    void storeUnlessBarcodesObject(images::Picture picture, AttachBarcodeCheck& barcodes);
    // The product named with its description as stored.
    QString productLabel(int codprod);
    // Makes `change` the one "Desfazer" undoes, unless the one it holds was made later.
    void keepForUndo(catalog::PictureChange change);
    // After a change of the product's picture: the list is read again and returns to the product, the details
    // page shows the picture as stored when it is the product's, and the count follows.
    void showChangedPicture(int codprod);

    void fixSizeUnlessMaximised();
    void centreOnDesktop();

    app::Application& m_app;
    config::ServerFilePlaces m_serverFilePlaces;
    barcode::BarcodeSearch m_barcodeSearch;
    QSize m_designedSize;
    std::unique_ptr<DataAwareText> m_codprodText;
    std::unique_ptr<DataAwareText> m_descricaoText;
    // The picture of the last attach, which the listing preview reads back.
    StagedPicture m_stagedPicture;
    EventGate m_events;
    QPointer<ImportDialog> m_importDialog;
    // The stored picture row of the product the open picture menu stands for, and its file's bytes.
    std::optional<catalog::StoredPictureRow> m_menuPicture;
    std::vector<std::uint8_t> m_menuPictureBytes;
    std::optional<catalog::PictureChange> m_lastPictureChange;
    const std::chrono::milliseconds m_patience;
    // The end of the patience of the event under way, and where the errors of the previews it asks for go.
    std::chrono::steady_clock::time_point m_answerBy;
    PreviewErrorRoute m_previewErrorRoute = PreviewErrorRoute::ErrorReport;
    ConnectAttempt m_connectAttempt;
    // Whether a connect went on alone past an event's patience since the last search was asked: the newest
    // text is searched once it ends. A connect made within a command's patience searches nothing.
    bool m_searchAwaitsConnect = false;
    // The statement of the newest search asked for.
    catalog::Statement m_searchAsked;
    // Last, so that their work stops first: nothing it hands back reaches a window being taken apart.
    std::unique_ptr<ListingPage> m_listing;
    std::unique_ptr<DetailsPage> m_details;
    // The window's writes of pictures, on a connection of their own.
    std::unique_ptr<StoreWorker> m_storeWorker;
    // The barcode search of the picture being attached, while its store waits for it.
    AttachBarcodeCheck* m_attachBarcodes = nullptr;
    // The products whose pictures are being stored.
    std::set<int> m_productsBeingStored;
    QPointer<PhonesDialog> m_phonesDialog;
    // The products whose pictures phones changed since the window last followed.
    std::set<int> m_phoneChanges;
    // The details page's picture rows read again after a phone changed them.
    NewestWork<DetailsPictureRows> m_detailsRereads{*this, catalog::ConnectionWorker::Overtaken::IsStopped};
};

} // namespace quelmora::ui
