#include "ui/TfrmQuelmora.h"

#include "app/Application.h"
#include "catalog/ProductList.h"
#include "catalog/ProductStatements.h"
#include "images/JpegPicture.h"
#include "images/Picture.h"
#include "ui/ConnectionNotice.h"
#include "ui/DataAwareText.h"
#include "ui/DataSourceModel.h"
#include "ui/PictureFacts.h"
#include "ui/UpperCaseValidator.h"

#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScreen>
#include <algorithm>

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
    , m_searches(*this, catalog::ConnectionWorker::Overtaken::IsStopped, [this] { showLateSearch(); })
    , m_previews(*this, catalog::ConnectionWorker::Overtaken::RunsOn, [this] { showLatePreview(); })
    , m_picturesCounts(*this, catalog::ConnectionWorker::Overtaken::IsStopped,
                       [this] { showLatePicturesCount(); }) {
    loadWindowResources();
    setupUi(this);
    fitLabelsToTheirCaptions();
    qryLista.setStatement(catalog::allProducts());
    qryImagePro.setStatement(catalog::allProducts());
    img1->setPicture(definitionPicture(QStringLiteral(":/frmQuelmora/img1.jpg")));
    Edit1->setValidator(new UpperCaseValidator(Edit1));
    m_codprodText = std::make_unique<DataAwareText>(*DBText1, dscLista, "codprod");
    m_descricaoText = std::make_unique<DataAwareText>(*DBText2, dscLista, "descricao");
    setUpGrid();
    m_connectionNotice = new ConnectionNotice(Panel1, panelNoticesLeft);
    setUpPictureQueue();
    setUpPictureImport();
    setUpPictureMenu();
    setUpPictureAttach();
    m_designedSize = size();
    fixSizeUnlessMaximised();
    centreOnDesktop();
    bindEvents();
    handle([this] { FormCreate(); });
}

TfrmQuelmora::~TfrmQuelmora() {
    m_searches.stop();
    m_previews.stop();
    m_picturesCounts.stop();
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

void TfrmQuelmora::setUpGrid() {
    m_gridModel = std::make_unique<DataSourceModel>(
        dscLista, std::vector<GridColumn>{{"codprod", QStringLiteral("CÓDIGO")},
                                          {"Referencia", QStringLiteral("REFERENCIA")},
                                          {"ean13", QStringLiteral("BARRAS")},
                                          {"descricao", QStringLiteral("DESCRIÇÃO")}});
    DBGrid1->setDataSourceModel(m_gridModel.get());
    // The code column has no width of its own: room for ten digits, and at least for its title.
    const int digitsWidth = 10 * DBGrid1->fontMetrics().horizontalAdvance(u'0') + 4;
    const int titleWidth =
        DBGrid1->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("CÓDIGO")) + 4;
    DBGrid1->setColumnWidth(0, std::max(digitsWidth, titleWidth));
    DBGrid1->setColumnWidth(1, 89);
    DBGrid1->setColumnWidth(2, 101);
    DBGrid1->setColumnWidth(3, 379);
}

void TfrmQuelmora::bindEvents() {
    UniConnection1.setBeforeDisconnect([this] {
        // The connections of the work done away from the window close with the window's: they may be as
        // stale.
        m_searches.renewConnection();
        m_previews.renewConnection();
        m_picturesCounts.renewConnection();
        UniConnection1BeforeDisconnect();
    });
    dscLista.setDataChangeHandler([this](catalog::DataChange change) { dscListaDataChange(change); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { searchWhenFree([this] { Edit1Change(); }); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { searchWhenFree([this] { CheckBox1Click(); }); });
    connect(DBGrid1, &DataGrid::rowMoved, this,
            [this](int row) { handle([this, row] { qryLista.moveTo(row); }); });
    connect(DBGrid1, &DataGrid::doubleClickedAnywhere, this,
            [this] { handle([this] { DBGrid1DblClick(); }); });
    connect(btnBuscarImagem, &QPushButton::clicked, this,
            [this] { handle([this] { attachKeepingPrevious([this] { btnBuscarImagemClick(); }); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { handle([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { handle([this] { Button2Click(); }); });
}

void TfrmQuelmora::handle(const std::function<void()>& handler) {
    m_events.run([&] {
        startAnswering();
        m_app.guarded(handler);
        // Whatever the handler showed in the details picture is described under it.
        m_app.guarded([this] { m_pictureFacts->follow(); });
    });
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
    return m_searches.isUnderWay() || m_previews.isUnderWay() || m_picturesCounts.isUnderWay();
}

void TfrmQuelmora::FormCreate() {
    LoadServerName(true);
    Edit1Change();
    PageControl1->setCurrentWidget(TabSheet2);
    showPicturesCount();
}

// The search runs on the search's own connection, while the list shows the rows it had until the answer
// comes. A newer search stops one still running: the newest text always wins.
void TfrmQuelmora::Edit1Change() {
    const bool semImagem = CheckBox1->isChecked();
    try {
        // Escaping keeps the text inside its quoted pattern; a percent sign or an underscore stays a
        // wildcard. It needs the connection, so a server that cannot be reached fails here as it would in the
        // opening.
        const std::string texto = UniConnection1.escape(Edit1->text().toStdString());
        m_searchAsked = catalog::productSearch(texto, semImagem ? catalog::PictureFilter::WithoutPicture
                                                                : catalog::PictureFilter::Any);
    } catch (const std::exception& erro) {
        const DataSourceModel::Batch gridChange(*m_gridModel);
        qryLista.close();
        qryLista.clearStatement();
        noteConnectionFailure(erro);
        return;
    }
    m_searches.ask(UniConnection1.settings(), [statement = m_searchAsked](catalog::Connection& connection) {
        return catalog::runStatement(connection, statement.text());
    });
    if (auto outcome = m_searches.waitUntil(m_answerBy))
        showSearch(*outcome);
}

void TfrmQuelmora::showSearch(WorkOutcome<std::optional<catalog::Result>>& outcome) {
    // The grid shows the outcome of the search, without the closed list in between.
    const DataSourceModel::Batch gridChange(*m_gridModel);
    const QScopedValueRollback previewErrors(m_previewErrorRoute, PreviewErrorRoute::ConnectionNotice);
    qryLista.close();
    qryLista.setStatement(m_searchAsked);
    try {
        qryLista.open(takeOnWindowConnection(outcome));
    } catch (const std::exception& erro) {
        // The search shows no box for a failure: the list stays closed, or open with its rows when the
        // data-change handler failed, until the next change of the text or the filter. A server that cannot
        // be reached is named on the panel, so that an empty list is not taken for an empty catalogue.
        noteConnectionFailure(erro);
    } catch (...) {
    }
    if (qryLista.isOpen())
        m_connectionNotice->clearFailure();
}

void TfrmQuelmora::showLateSearch() {
    m_events.deliverOrDefer([this] {
        startAnswering();
        if (auto outcome = m_searches.takeFinished())
            m_app.guarded([&] { showSearch(*outcome); });
    });
}

// An error that left the connection closed means the server cannot be reached: the listing page says so.
void TfrmQuelmora::noteConnectionFailure(const std::exception& error) {
    if (!UniConnection1.isConnected())
        m_connectionNotice->showFailure(UniConnection1.server(), error.what());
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
