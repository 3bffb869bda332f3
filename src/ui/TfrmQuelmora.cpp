#include "ui/TfrmQuelmora.h"

#include "app/Application.h"
#include "app/SilentAbort.h"
#include "catalog/ProductList.h"
#include "catalog/ProductStatements.h"
#include "images/ImageError.h"
#include "images/JpegPicture.h"
#include "images/Picture.h"
#include "ui/DataAwareText.h"
#include "ui/DataSourceModel.h"
#include "ui/ImageControl.h"
#include "ui/details/DetailsPage.h"
#include "ui/listing/ListingPage.h"

#include <QEvent>
#include <QFile>
#include <QScopedValueRollback>
#include <QScreen>
#include <QThread>

// The window's resources live in a static library: nothing would pull them into the program otherwise.
static void loadWindowResources() {
    Q_INIT_RESOURCE(TfrmQuelmora);
}

namespace quelmora::ui {
namespace {

constexpr Qt::WindowFlags fixedFrameWithMaximise = Qt::Window | Qt::CustomizeWindowHint |
                                                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

// A JPEG picture that the window's definition carries.
images::Picture definitionPicture(const QString& resource) {
    QFile file(resource);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    return images::Picture(
        images::JpegPicture(std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end())));
}

} // namespace

TfrmQuelmora::TfrmQuelmora(app::Application& application, catalog::ConnectionSettings connectionSettings,
                           config::ServerFilePlaces serverFilePlaces, barcode::BarcodeSearch barcodeSearch,
                           std::chrono::milliseconds patience)
    : QWidget(nullptr, fixedFrameWithMaximise)
    , UniConnection1(std::move(connectionSettings))
    , qryLista(UniConnection1, "qryLista", catalog::productListFields())
    , dscLista(qryLista)
    , qryImagePro(UniConnection1, "qryImagePro")
    , m_app(application)
    , m_serverFilePlaces(std::move(serverFilePlaces))
    , m_barcodeSearch(std::move(barcodeSearch))
    , m_patience(patience)
    , m_connectAttempt(*this, [this] {
        if (m_searchAwaitsConnect)
            searchWhenFree([this] { Edit1Change(); });
    }) {
    loadWindowResources();
    setupUi(this);
    fitLabelsToTheirCaptions();
    qryLista.setStatement(catalog::allProducts());
    qryImagePro.setStatement(catalog::allProducts());
    img1->setPicture(definitionPicture(QStringLiteral(":/frmQuelmora/img1.jpg")));
    m_codprodText = std::make_unique<DataAwareText>(*DBText1, dscLista, "codprod");
    m_descricaoText = std::make_unique<DataAwareText>(*DBText2, dscLista, "descricao");
    setUpPages();
    setUpActions();
    m_designedSize = size();
    fixSizeUnlessMaximised();
    centreOnDesktop();
    bindEvents();
    handle([this] { FormCreate(); });
}

TfrmQuelmora::~TfrmQuelmora() {
    m_listing->stopWork();
    qryImagePro.close();
    qryLista.close();
    handle([this] { UniConnection1.disconnect(); });
}

// Labels take the width of their captions. The captions before the product's code and description keep their
// right edge, so that a font wider than the designed one does not run into the texts beside them.
void TfrmQuelmora::fitLabelsToTheirCaptions() {
    Label1->adjustSize();
    for (QLabel* caption : {Label2, Label3}) {
        const int right = caption->geometry().right();
        caption->adjustSize();
        caption->move(right + 1 - caption->width(), caption->y());
    }
}

void TfrmQuelmora::setUpPages() {
    m_listing = std::make_unique<ListingPage>(*this, dscLista, UniConnection1, m_stagedPicture);
    lblSemImagem = m_listing->picturesCountLabel();
    m_details = std::make_unique<DetailsPage>(*this);
    m_storeWorker = std::make_unique<StoreWorker>(*m_details);
    btnProximoSemImagem = m_details->nextWithoutPictureButton();
    chkReduzirFotos = m_details->reductionBox();
    spnLadoMaximo = m_details->reductionSideBox();
    lblFatosImagem = m_details->pictureFactsLabel();
    btnImportarImagens = m_listing->importButton();
}

void TfrmQuelmora::bindEvents() {
    UniConnection1.setBeforeDisconnect([this] {
        if (QThread::currentThread() == thread()) {
            windowConnectionCloses();
            return;
        }
        // A read away from the window's thread (readAwayFromWindow) found the server gone: the window does
        // its part on its own thread, where a box may be shown, as soon as that thread takes its events. What
        // it raises is dropped, as a close for a lost server drops it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                try {
                    windowConnectionCloses();
                } catch (...) {
                }
            },
            Qt::QueuedConnection);
    });
    dscLista.setDataChangeHandler([this](catalog::DataChange change) { dscListaDataChange(change); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { searchWhenFree([this] { Edit1Change(); }); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { searchWhenFree([this] { CheckBox1Click(); }); });
    // Moving in the list, opening a product and attaching to it go on while another product's picture is
    // being stored.
    connect(DBGrid1, &DataGrid::rowMoved, this,
            [this](int row) { handleAlongsideStores([this, row] { qryLista.moveTo(row); }); });
    connect(DBGrid1, &DataGrid::doubleClickedAnywhere, this,
            [this] { handleAlongsideStores([this] { DBGrid1DblClick(); }); });
    connect(btnBuscarImagem, &QPushButton::clicked, this,
            [this] { handleAlongsideStores([this] { btnBuscarImagemClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { handle([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { handle([this] { Button2Click(); }); });

    connect(m_listing.get(), &ListingPage::importAsked, this,
            [this] { handle([this] { btnImportarImagensClick(); }); });
    connect(m_listing.get(), &ListingPage::droppedOnList, this,
            [this](const QStringList& paths) { handle([this, &paths] { importDropped(paths); }); });
    const auto attachWhenDropped = [this](const QStringList& paths) {
        handleAlongsideStores([this, &paths] { attachDropped(paths); });
    };
    connect(m_listing.get(), &ListingPage::droppedOnPreview, this, attachWhenDropped);
    connect(m_details.get(), &DetailsPage::droppedOnPicture, this, attachWhenDropped);
    connect(m_details.get(), &DetailsPage::nextWithoutPictureAsked, this,
            [this] { handleQueueMove(catalog::QueueDirection::Next); });
}

void TfrmQuelmora::windowConnectionCloses() {
    // The connections of the work done away from the window close with the window's: they may be as stale.
    m_listing->renewConnections();
    m_storeWorker->renewConnection();
    UniConnection1BeforeDisconnect();
}

void TfrmQuelmora::handle(const std::function<void()>& handler, PreviewErrorRoute previewErrors) {
    m_events.run([&] { runHandler(handler, previewErrors); });
}

void TfrmQuelmora::handleAlongsideStores(const std::function<void()>& handler) {
    m_events.runAdmitted([&] { runHandler(handler, PreviewErrorRoute::ErrorReport); });
}

void TfrmQuelmora::runHandler(const std::function<void()>& handler, PreviewErrorRoute previewErrors) {
    startAnswering();
    const QScopedValueRollback routed(m_previewErrorRoute, previewErrors);
    m_app.guarded(handler);
    // Whatever the handler showed in the details picture is described under it.
    m_app.guarded([this] { m_details->describePicture(); });
}

void TfrmQuelmora::handleQueueMove(catalog::QueueDirection direction) {
    handle([this, direction] { openWithoutPicture(direction); },
           PreviewErrorRoute::ErrorReportUnlessNoPicture);
}

void TfrmQuelmora::searchWhenFree(const std::function<void()>& search) {
    m_events.runOrDefer([this, search] {
        startAnswering();
        m_app.guarded(search);
    });
}

void TfrmQuelmora::startAnswering() {
    m_answerBy = std::chrono::steady_clock::now() + m_patience;
}

bool TfrmQuelmora::hasWorkUnderWay() const {
    return m_connectAttempt.isUnderWay() || m_listing->hasWorkUnderWay() || m_detailsRereads.isUnderWay();
}

bool TfrmQuelmora::connectedWithinPatience() {
    // Connected meanwhile by a command that needed the connection at once: an attempt's outcome is dropped.
    if (UniConnection1.isConnected())
        m_connectAttempt.takeBy({});
    while (!UniConnection1.isConnected()) {
        m_connectAttempt.start(UniConnection1.settings());
        std::optional<ConnectAttempt::Outcome> outcome = m_connectAttempt.takeBy(m_answerBy);
        if (!outcome) {
            m_listing->noteConnecting();
            m_searchAwaitsConnect = true;
            return false;
        }
        // An attempt made before sys.txt named another server is dropped, and the next one made.
        if (outcome->settings == UniConnection1.settings())
            UniConnection1.adopt(outcome->take());
    }
    return true;
}

void TfrmQuelmora::requireConnection() {
    if (!connectedWithinPatience())
        throw app::SilentAbort();
}

void TfrmQuelmora::FormCreate() {
    LoadServerName(true);
    Edit1Change();
    PageControl1->setCurrentWidget(TabSheet2);
    showPicturesCount();
}

// The search runs on the search's own connection, while the list shows the rows it had until the answer
// comes. A newer search stops one still running: the newest text always wins. While the window's connection
// is being made, the list keeps its rows too, and the newest text is searched once it is there.
void TfrmQuelmora::Edit1Change() {
    const bool semImagem = CheckBox1->isChecked();
    try {
        if (!connectedWithinPatience())
            return;
        m_searchAwaitsConnect = false;
        // Escaping keeps the text inside its quoted pattern; a percent sign or an underscore stays a
        // wildcard. It needs the connection, so a server that cannot be reached fails here as it would in the
        // opening.
        const std::string texto = UniConnection1.escape(Edit1->text().toStdString());
        m_searchAsked = catalog::productSearch(texto, semImagem ? catalog::PictureFilter::WithoutPicture
                                                                : catalog::PictureFilter::Any);
    } catch (const std::exception& erro) {
        const DataSourceModel::Batch gridChange(m_listing->gridModel());
        qryLista.close();
        qryLista.clearStatement();
        m_listing->noteConnectionFailure(erro);
        return;
    }
    m_listing->search(
        m_searchAsked, m_answerBy, [this](WorkOutcome<ListRows>& outcome) { showSearch(outcome); },
        lateEventRoute());
}

LateRoute TfrmQuelmora::lateEventRoute(PreviewErrorRoute previewErrors, PreviewErrorRoute showingErrors) {
    // The showing's errors take the route a late preview's would.
    const LateRoute showingRoute = latePreviewRoute(showingErrors);
    return [this, previewErrors, showingRoute](const std::function<void()>& showing) {
        m_events.deliverOrDefer([this, showing, previewErrors, showingRoute] {
            const QScopedValueRollback routed(m_previewErrorRoute, previewErrors);
            showingRoute(showing);
        });
    };
}

// The list's statement runs again on the search's connection, in place of a search under way, while the list
// keeps its rows; the answer is shown as the search's is, returning to the product that was current.
void TfrmQuelmora::refreshList(const std::function<void()>& afterwards, LateRoute late) {
    // A search under way may have read the catalogue before the change: the newest one is asked again.
    if (m_listing->searchIsUnderWay()) {
        m_listing->search(
            m_searchAsked, m_answerBy,
            [this, afterwards](WorkOutcome<ListRows>& outcome) {
                showSearch(outcome);
                if (qryLista.isOpen())
                    afterwards();
            },
            std::move(late));
        return;
    }
    if (!qryLista.isOpen())
        return;
    m_listing->search(
        catalog::Statement{qryLista.statement()}, m_answerBy,
        [this, afterwards](WorkOutcome<ListRows>& outcome) {
            if (!qryLista.isOpen())
                return;
            qryLista.refresh(takeOnWindowConnection(outcome, UniConnection1).rows);
            afterwards();
        },
        std::move(late));
}

void TfrmQuelmora::showSearch(WorkOutcome<ListRows>& outcome) {
    // The grid shows the outcome of the search, without the closed list in between.
    const DataSourceModel::Batch gridChange(m_listing->gridModel());
    const QScopedValueRollback previewErrors(m_previewErrorRoute, PreviewErrorRoute::ConnectionNotice);
    qryLista.close();
    qryLista.setStatement(m_searchAsked);
    try {
        qryLista.open(takeOnWindowConnection(outcome, UniConnection1).rows);
    } catch (const std::exception& erro) {
        // The search shows no box for a failure: the list stays closed, or open with its rows when the
        // data-change handler failed, until the next change of the text or the filter. A server that cannot
        // be reached is named on the panel, so that an empty list is not taken for an empty catalogue.
        m_listing->noteConnectionFailure(erro);
    } catch (...) {
    }
    if (qryLista.isOpen())
        m_listing->clearConnectionFailure();
}

// The listing preview: the picture of the list's current product beside the list, read on the preview's own
// connection and thread. An answer within the event's patience shows inside the list's operation that changed
// the list, and what fails then leaves through that operation, Image1 keeping the picture it had.
void TfrmQuelmora::dscListaDataChange(catalog::DataChange) {
    // The code is the integer of the current row, written by the server as digits: nothing else can reach
    // the statement. With no current row it is empty and the server refuses the statement.
    m_listing->showPictureOf(catalog::productPictureRows(qryLista.fieldByName("codprod").text()), m_answerBy,
                             latePreviewRoute(m_previewErrorRoute));
}

// A late preview's failure takes the route the preview's would have taken inside the event that asked for it.
LateRoute TfrmQuelmora::latePreviewRoute(PreviewErrorRoute previewErrors) {
    return [this, previewErrors](const std::function<void()>& showing) {
        startAnswering();
        switch (previewErrors) {
        case PreviewErrorRoute::ErrorReport:
            m_app.guarded(showing);
            break;
        case PreviewErrorRoute::ErrorReportUnlessNoPicture:
            m_app.guarded([&] {
                try {
                    showing();
                } catch (const images::ImageError&) {
                }
            });
            break;
        case PreviewErrorRoute::ConnectionNotice:
            try {
                showing();
            } catch (const std::exception& erro) {
                m_listing->noteConnectionFailure(erro);
            } catch (...) {
            }
            break;
        }
    };
}

// "N produtos sem imagem de M" on the listing page. The count reads the whole catalogue on a connection of
// its own, and a late answer shows when it comes.
void TfrmQuelmora::showPicturesCount() {
    m_listing->countPicturesWithout(m_answerBy);
}

void TfrmQuelmora::CheckBox1Click() {
    Edit1Change();
}

void TfrmQuelmora::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange)
        fixSizeUnlessMaximised();
    QWidget::changeEvent(event);
}

// The border is fixed: the user cannot resize the window by its edges, yet the maximise button works.
void TfrmQuelmora::fixSizeUnlessMaximised() {
    if (isMaximized() || isFullScreen()) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(m_designedSize);
    }
}

void TfrmQuelmora::centreOnDesktop() {
    if (const QScreen* desktop = screen())
        move(desktop->availableGeometry().center() - rect().center());
}

} // namespace quelmora::ui
