#include "app/Application.h"
#include "app/Dialogs.h"
#include "catalog/PictureQueue.h"
#include "catalog/Query.h"
#include "images/ImageError.h"
#include "ui/DataSourceModel.h"
#include "ui/ImageControl.h"
#include "ui/TfrmQuelmora.h"
#include "ui/details/DetailsPage.h"
#include "ui/listing/ListingPage.h"

#include <QPushButton>

namespace quelmora::ui {
namespace {

// Runs a move or an opening of the list whose preview may meet stored text that is no picture: the products
// of the queue are those whose stored text shows none, and the move stands all the same.
template <typename ListOperation>
auto despiteUnshownPictures(ListOperation&& operation) -> decltype(operation()) {
    try {
        return operation();
    } catch (const images::ImageError&) {
        return decltype(operation())(true);
    }
}

} // namespace

// Opens the details of the product without a picture next to the list's current one (or the first), asked
// of the server each time, so that a picture stored meanwhile by anyone is seen. A product past the rows the
// list holds brings the list to it: the search's rows from that product on. The server is asked on the
// search's worker, and the list keeps its rows until the answer comes.
void TfrmQuelmora::openWithoutPicture(catalog::QueueDirection direction) {
    requireConnection();
    const std::string texto = UniConnection1.escape(Edit1->text().toStdString());
    std::optional<catalog::ListPosition> atual;
    if (qryLista.hasCurrentRow())
        atual = catalog::ListPosition{UniConnection1.escape(qryLista.fieldByName("descricao").text()),
                                      qryLista.fieldByName("codprod").text()};
    // A search still to be shown is overtaken by the move: the list's rows are then not the text's, and the
    // product is listed from itself on.
    const bool listShowsTheText = !m_listing->searchIsUnderWay();
    m_listing->search(
        catalog::productWithoutPicture(texto, atual, direction), m_answerBy,
        [this, texto, listShowsTheText](WorkOutcome<ListRows>& outcome) {
            ListRows found = takeOnWindowConnection(outcome, UniConnection1);
            catalog::Query qryFila(UniConnection1, "qryFila");
            qryFila.setStatement(std::move(found.statement));
            qryFila.open(std::move(found.rows));
            openFoundWithoutPicture(qryFila, texto, listShowsTheText);
        },
        lateEventRoute(PreviewErrorRoute::ErrorReportUnlessNoPicture));
}

void TfrmQuelmora::openFoundWithoutPicture(catalog::Query& qryFila, const std::string& texto,
                                           bool listShowsTheText) {
    if (qryFila.recordCount() == 0) {
        m_app.dialogs().messageBox(QStringLiteral("Todos os produtos têm imagem"), m_app.title(),
                                   app::MessageIcon::None);
        return;
    }
    const std::string codprod = qryFila.field(0).text();
    if (listShowsTheText && qryLista.isOpen() &&
        despiteUnshownPictures([&] { return qryLista.locate("codprod", codprod); })) {
        openDetailsOfFoundProduct();
        return;
    }
    listFrom(texto, {UniConnection1.escape(qryFila.field(1).text()), codprod});
}

// Opens the details of the list's current product, the queue's button taking the focus for the next move.
void TfrmQuelmora::openDetailsOfFoundProduct() {
    try {
        DBGrid1DblClick();
    } catch (const images::ImageError&) {
        // The product's picture row holds text that is no picture: the page shows none, ready for one.
        img2->clear();
        m_details->bringForward();
    }
    btnProximoSemImagem->setFocus(Qt::OtherFocusReason);
}

// Opens the list on the search's rows from `start` on, read on the search's worker, and then the details of
// the product at `start`. Under "SEM IMAGEM" a product whose picture row holds no picture is not listed: the
// list then shows every product from it on.
void TfrmQuelmora::listFrom(const std::string& texto, const catalog::ListPosition& start) {
    const catalog::PictureFilter asShown =
        CheckBox1->isChecked() ? catalog::PictureFilter::WithoutPicture : catalog::PictureFilter::Any;
    m_listing->readList(
        [texto, start, asShown](catalog::Connection& connection) {
            ListRows rows;
            for (const auto filter : {asShown, catalog::PictureFilter::Any}) {
                rows.statement = catalog::productSearchFrom(texto, filter, start);
                rows.rows = catalog::runStatement(connection, rows.statement.text());
                if (rows.rows && catalog::holdsValue(*rows.rows, "codprod", start.codprod))
                    break;
            }
            return rows;
        },
        m_answerBy,
        [this, codprod = start.codprod](WorkOutcome<ListRows>& outcome) {
            ListRows rows = takeOnWindowConnection(outcome, UniConnection1);
            {
                const DataSourceModel::Batch gridChange(m_listing->gridModel());
                qryLista.close();
                qryLista.setStatement(std::move(rows.statement));
                despiteUnshownPictures([&] {
                    qryLista.open(std::move(rows.rows));
                    return qryLista.locate("codprod", codprod);
                });
            }
            openDetailsOfFoundProduct();
        },
        lateEventRoute(PreviewErrorRoute::ErrorReportUnlessNoPicture));
}

} // namespace quelmora::ui
