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
// list holds brings the list to it: the search's rows from that product on.
void TfrmQuelmora::openWithoutPicture(catalog::QueueDirection direction) {
    const std::string texto = UniConnection1.escape(Edit1->text().toStdString());
    std::optional<catalog::ListPosition> atual;
    if (qryLista.hasCurrentRow())
        atual = catalog::ListPosition{UniConnection1.escape(qryLista.fieldByName("descricao").text()),
                                      qryLista.fieldByName("codprod").text()};
    catalog::Query qryFila(UniConnection1, "qryFila");
    qryFila.setStatement(catalog::productWithoutPicture(texto, atual, direction));
    qryFila.open();
    if (qryFila.recordCount() == 0) {
        m_app.dialogs().messageBox(QStringLiteral("Todos os produtos têm imagem"), m_app.title(),
                                   app::MessageIcon::None);
        return;
    }
    const std::string codprod = qryFila.field(0).text();
    if (!despiteUnshownPictures([&] { return qryLista.locate("codprod", codprod); }))
        listFrom(texto, {UniConnection1.escape(qryFila.field(1).text()), codprod});
    openDetailsOfFoundProduct();
    btnProximoSemImagem->setFocus(Qt::OtherFocusReason);
}

void TfrmQuelmora::openDetailsOfFoundProduct() {
    try {
        DBGrid1DblClick();
    } catch (const images::ImageError&) {
        // The product's picture row holds text that is no picture: the page shows none, ready for one.
        img2->clear();
        m_details->bringForward();
    }
}

// Opens the list on the search's rows from `start` on. Under "SEM IMAGEM" a product whose picture row holds
// no picture is not listed: the list then shows every product from it on.
void TfrmQuelmora::listFrom(const std::string& texto, const catalog::ListPosition& start) {
    const DataSourceModel::Batch gridChange(m_listing->gridModel());
    for (const auto filter :
         {CheckBox1->isChecked() ? catalog::PictureFilter::WithoutPicture : catalog::PictureFilter::Any,
          catalog::PictureFilter::Any}) {
        qryLista.close();
        qryLista.setStatement(catalog::productSearchFrom(texto, filter, start));
        if (despiteUnshownPictures([&] {
                qryLista.open();
                return qryLista.locate("codprod", start.codprod);
            }))
            return;
    }
}

} // namespace quelmora::ui
