#pragma once

#include "barcode/BarcodeSearch.h"
#include "catalog/Connection.h"
#include "catalog/DataSource.h"
#include "catalog/DatabaseError.h"
#include "catalog/PictureQueue.h"
#include "catalog/Query.h"
#include "config/ServerFile.h"
#include "import/Scan.h"
#include "ui/EventGate.h"
#include "ui/NewestWork.h"
#include "ui/PictureChange.h"
#include "ui/PictureToAttach.h"
#include "ui/PreviewPicture.h"
#include "ui/StagedPicture.h"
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
class ConnectionNotice;
class DataAwareText;
class DataSourceModel;
class ImportDialog;
class PictureFactsLine;

// The main window: the details page "DETALHES" and the listing page "LISTAGEM", the catalogue's data
// components, and the event handlers. Its controls come from TfrmQuelmora.ui under the names they are known
// by.
class TfrmQuelmora final : public QWidget, public Ui::TfrmQuelmora {
    Q_OBJECT
public:
    // Creates the window from its definition, invisible, and runs FormCreate. `connectionSettings` are the
    // definition's, and sys.txt is looked for beside the program and then at the fixed path, unless a test or
    // a benchmark points the window elsewhere.
    // Pictures are searched for barcodes through `barcodeSearch`'s reader program, beside the program unless
    // said otherwise. The product search, the listing preview and the count of products without a picture run
    // on connections of their own on other threads; an event waits for them up to `patience`, so that quick
    // answers show at once, and then goes on: a later answer shows when it comes.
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
    QPushButton* btnProximoSemImagem = nullptr; // on the details page, beside "Buscar Imagem"
    QLabel* lblSemImagem = nullptr;             // "N produtos sem imagem de M" on the listing page's panel

    // The picture import: "Importar Imagens..." (Ctrl+I) on the listing page's panel reads a chosen folder;
    // files and folders dropped onto the list are read as they are. Either opens the import dialog, or brings
    // forward the one whose work is under way.
    void btnImportarImagensClick();
    void importDropped(const QStringList& paths);
    QPushButton* btnImportarImagens = nullptr;
    // The import dialog open, or null.
    ImportDialog* importDialog() const;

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
    QCheckBox* chkReduzirFotos = nullptr;
    QSpinBox* spnLadoMaximo = nullptr;
    // The facts of the picture img2 shows, under it: "JPEG 3024×4032 · 2,1 MB".
    QLabel* lblFatosImagem = nullptr;

    // sys.txt beside the program, then at the fixed path.
    static config::ServerFilePlaces programServerFilePlaces();

    // Whether a search, a listing preview or a count of the products without a picture asked for is still to
    // be shown.
    bool hasWorkUnderWay() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void fitLabelsToTheirCaptions();
    void noteConnectionFailure(const std::exception& error);
    void showStoredPicture(const std::string& codprod);
    void setUpPictureQueue();
    // Where the listing panel's notices (the count, a server that cannot be reached) begin: clear of its
    // controls and of the room to their right that commands of the listing may take.
    static constexpr int panelNoticesLeft = 640;
    void setUpPictureImport();
    // Brings forward the import dialog whose work is under way, if there is one.
    bool bringBusyImportForward();
    // Opens the import dialog on what `scan` lists, in place of one whose work is done.
    void openImportDialog(const QString& origin,
                          std::function<import::ScanResult(const import::ScanOptions&)> scan);
    void refreshAfterImport();
    void setUpPictureMenu();
    // An attach, keeping what it replaces so that it can be undone.
    void attachKeepingPrevious(const std::function<void()>& attach);
    void setUpPictureAttach();
    AttachConditions attachConditions();
    void storeAttachedPicture(images::Picture picture);
    bool agreesToReplaceCurrentPicture();
    // Whether the picture whose barcodes are being searched may be stored on the list's current product.
    bool agreesToBarcodesShown(AttachBarcodeCheck& barcodes);
    // Stores the picture on the list's current product, unless it shows another product's barcode and the
    // user does not agree.
    void storeUnlessBarcodesObject(images::Picture picture, AttachBarcodeCheck& barcodes);
    QString productLabel(int codprod);
    void keepForUndo(PictureChange change);
    // After a change of the product's picture: the list is read again and returns to the product, the details
    // page shows the picture as stored when it is the product's, and the count follows.
    void showChangedPicture(int codprod);
    void listFrom(const std::string& texto, const catalog::ListPosition& start);
    // The search's and the preview's answers: shown now, when they came within the event's patience, or when
    // they come.
    void showSearch(WorkOutcome<std::optional<catalog::Result>>& outcome);
    void showLateSearch();
    void showPreview(WorkOutcome<PreviewPicture>& outcome);
    void showLatePreview();
    // The outcome's value. An error the worker's connection met is raised as the window's connection would
    // raise it: one that means the server is lost closes that connection too.
    template <typename Value> Value takeOnWindowConnection(WorkOutcome<Value>& outcome) {
        try {
            return outcome.take();
        } catch (const catalog::DatabaseError& error) {
            UniConnection1.raiseError(error.code(), error.what());
        }
    }
    void showPicturesCount();
    void showPicturesCount(WorkOutcome<QString>& outcome);
    void showLatePicturesCount();
    void bindEvents();
    // Runs an event's handler through the error report, unless another handler is under way.
    void handle(const std::function<void()>& handler);
    // Runs a search's handler through the error report, now or once the handler under way is done.
    void searchWhenFree(const std::function<void()>& search);
    // Starts the patience of an event that may wait for the search or the preview.
    void startAnswering();
    void setUpGrid();
    void fixSizeUnlessMaximised();
    void centreOnDesktop();

    app::Application& m_app;
    config::ServerFilePlaces m_serverFilePlaces;
    barcode::BarcodeSearch m_barcodeSearch;
    QSize m_designedSize;
    std::unique_ptr<DataSourceModel> m_gridModel;
    std::unique_ptr<DataAwareText> m_codprodText;
    std::unique_ptr<DataAwareText> m_descricaoText;
    ConnectionNotice* m_connectionNotice; // a child of Panel1
    // The picture of the last attach, which the listing preview reads back.
    StagedPicture m_stagedPicture;
    EventGate m_events;
    QPointer<ImportDialog> m_importDialog;
    // The stored picture row of the product the open picture menu stands for, and its file's bytes.
    std::optional<StoredPictureRow> m_menuPicture;
    std::vector<std::uint8_t> m_menuPictureBytes;
    std::optional<PictureChange> m_lastPictureChange;
    std::unique_ptr<PictureFactsLine> m_pictureFacts;
    const std::chrono::milliseconds m_patience;
    std::chrono::steady_clock::time_point m_answerBy;
    // The statement of the newest search asked for.
    catalog::Statement m_searchAsked;
    // Where the listing preview's errors go when its answer comes after the event that asked for it: where
    // they would have gone from inside that event.
    enum class PreviewErrorRoute {
        ErrorReport,
        ErrorReportUnlessNoPicture, // the picture queue's moves stand when the stored text shows no picture
        ConnectionNotice,           // the search's: a lost server is named on the panel, nothing else shown
    };
    PreviewErrorRoute m_previewErrorRoute = PreviewErrorRoute::ErrorReport; // of the event under way
    PreviewErrorRoute m_latePreviewErrorRoute = PreviewErrorRoute::ErrorReport;
    // Last, so that they stop first: nothing they hand back reaches a window being taken apart.
    NewestWork<std::optional<catalog::Result>> m_searches;
    NewestWork<PreviewPicture> m_previews;
    NewestWork<QString> m_picturesCounts;
};

} // namespace quelmora::ui
