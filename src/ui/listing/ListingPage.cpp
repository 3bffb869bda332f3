#include "ui/listing/ListingPage.h"

#include "app/BrazilianLocale.h"
#include "catalog/Connection.h"
#include "catalog/PictureQueue.h"
#include "catalog/Query.h"
#include "ui/ConnectionNotice.h"
#include "ui/DataSourceModel.h"
#include "ui/FileDropTarget.h"
#include "ui/ImageControl.h"
#include "ui/RightEdgeAnchor.h"
#include "ui/StagedPicture.h"
#include "ui/UpperCaseValidator.h"
#include "ui_TfrmQuelmora.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace quelmora::ui {
namespace {

// The controls added to the panel: "Importar Imagens..." right of "SEM IMAGEM", then the notices from
// noticesLeft to the panel's right edge, the count on its upper line above the notice of a server that cannot
// be reached. The notices begin clear of the controls and of the room to their right that commands of the
// listing may take.
constexpr QRect importButtonPlace(526, 10, 111, 24);
constexpr int noticesLeft = 640;
static_assert(importButtonPlace.right() < noticesLeft);
constexpr int countHeight = 13;
constexpr int countRightMargin = 6;

} // namespace

ListingPage::ListingPage(Ui::TfrmQuelmora& form, catalog::DataSource& list,
                         catalog::Connection& windowConnection, const StagedPicture& staged)
    : m_form(form)
    , m_windowConnection(windowConnection)
    , m_staged(staged)
    , m_searches(*this, catalog::ConnectionWorker::Overtaken::IsStopped)
    , m_previews(*this, catalog::ConnectionWorker::Overtaken::RunsOn)
    , m_picturesCounts(*this, catalog::ConnectionWorker::Overtaken::IsStopped) {
    m_form.Edit1->setValidator(new UpperCaseValidator(m_form.Edit1));
    setUpGrid(list);
    placeControls();
    connect(m_importButton, &QPushButton::clicked, this, &ListingPage::importAsked);
    connect(new FileDropTarget(m_form.DBGrid1->viewport()), &FileDropTarget::dropped, this,
            &ListingPage::droppedOnList);
    connect(new FileDropTarget(m_form.Image1), &FileDropTarget::dropped, this,
            &ListingPage::droppedOnPreview);
}

ListingPage::~ListingPage() {
    stopWork();
}

void ListingPage::setUpGrid(catalog::DataSource& list) {
    m_gridModel = std::make_unique<DataSourceModel>(
        list, std::vector<GridColumn>{{"codprod", QStringLiteral("CÓDIGO")},
                                      {"Referencia", QStringLiteral("REFERENCIA")},
                                      {"ean13", QStringLiteral("BARRAS")},
                                      {"descricao", QStringLiteral("DESCRIÇÃO")}});
    DataGrid& grid = *m_form.DBGrid1;
    grid.setDataSourceModel(m_gridModel.get());
    // The code column has no width of its own: room for ten digits, and at least for its title.
    const int digitsWidth = 10 * grid.fontMetrics().horizontalAdvance(u'0') + 4;
    const int titleWidth =
        grid.horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("CÓDIGO")) + 4;
    grid.setColumnWidth(0, std::max(digitsWidth, titleWidth));
    grid.setColumnWidth(1, 89);
    grid.setColumnWidth(2, 101);
    grid.setColumnWidth(3, 379);
}

void ListingPage::placeControls() {
    QFrame* panel = m_form.Panel1;
    m_connectionNotice = new ConnectionNotice(panel, noticesLeft);

    m_picturesCount = new QLabel(panel);
    m_picturesCount->setObjectName(QStringLiteral("lblSemImagem"));
    m_picturesCount->setGeometry(noticesLeft, 0, 0, countHeight);
    new RightEdgeAnchor(m_picturesCount, countRightMargin);
    m_picturesCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_picturesCount->hide();

    m_importButton = new QPushButton(QStringLiteral("Importar Imagens..."), panel);
    m_importButton->setObjectName(QStringLiteral("btnImportarImagens"));
    m_importButton->setGeometry(importButtonPlace);
}

// A newer search stops one still running: the newest text always wins.
void ListingPage::search(const catalog::Statement& statement, std::chrono::steady_clock::time_point answerBy,
                         ListReading::Show show, LateRoute late) {
    readList(
        [statement](catalog::Connection& connection) {
            return ListRows{statement, catalog::runStatement(connection, statement.text())};
        },
        answerBy, std::move(show), std::move(late));
}

void ListingPage::readList(ListReading::Work work, std::chrono::steady_clock::time_point answerBy,
                           ListReading::Show show, LateRoute late) {
    m_searches.ask(m_windowConnection.settings(), std::move(work), answerBy, std::move(show),
                   std::move(late));
}

// An answer within the event's patience shows inside the list's operation that asked for it. A later one
// shows when it comes, if the row is still the current one: until then Image1 shows nothing, never the
// picture of a product the list has left.
void ListingPage::showPictureOf(catalog::Statement pictureRows,
                                std::chrono::steady_clock::time_point answerBy, LateRoute lateErrors) {
    const bool shownNow = m_previews.ask(
        m_windowConnection.settings(),
        [pictureRows = std::move(pictureRows), display = m_form.Image1->size(), staging = m_staged.text(),
         recent = m_recentPreviews](catalog::Connection& connection) {
            return readPreviewPicture(connection, pictureRows, display, staging, *recent);
        },
        answerBy,
        [this](WorkOutcome<PreviewPicture>& outcome) {
            showPreviewPicture(takeOnWindowConnection(outcome, m_windowConnection), *m_form.Image1, m_staged);
        },
        std::move(lateErrors));
    if (!shownNow)
        m_form.Image1->clear();
}

// The count reads the whole catalogue; what fails hides it.
void ListingPage::countPicturesWithout(std::chrono::steady_clock::time_point answerBy) {
    m_picturesCounts.ask(
        m_windowConnection.settings(),
        [](catalog::Connection& connection) {
            catalog::Query qryContagem(connection, "qryContagem");
            qryContagem.setStatement(catalog::productsWithoutPictureCount());
            qryContagem.open();
            const QLocale& brasil = app::brazilianLocale();
            return QStringLiteral("%1 produtos sem imagem de %2")
                .arg(brasil.toString(std::stoll(qryContagem.field(0).text())),
                     brasil.toString(std::stoll(qryContagem.field(1).text())));
        },
        answerBy,
        [this](WorkOutcome<QString>& outcome) {
            try {
                m_picturesCount->setText(outcome.take());
                m_picturesCount->show();
            } catch (const std::exception&) {
                m_picturesCount->hide();
            }
        },
        [](const std::function<void()>& showing) { showing(); });
}

void ListingPage::noteConnectionFailure(const std::exception& error) {
    if (!m_windowConnection.isConnected())
        m_connectionNotice->showFailure(m_windowConnection.server(), error.what());
}

void ListingPage::noteConnecting() {
    m_connectionNotice->showConnecting(m_windowConnection.server());
}

void ListingPage::clearConnectionFailure() {
    m_connectionNotice->clearFailure();
}

void ListingPage::renewConnections() {
    m_searches.renewConnection();
    m_previews.renewConnection();
    m_picturesCounts.renewConnection();
}

bool ListingPage::hasWorkUnderWay() const {
    return m_searches.isUnderWay() || m_previews.isUnderWay() || m_picturesCounts.isUnderWay();
}

void ListingPage::stopWork() {
    m_searches.stop();
    m_previews.stop();
    m_picturesCounts.stop();
}

} // namespace quelmora::ui
