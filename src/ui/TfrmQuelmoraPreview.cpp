#include "app/Application.h"
#include "catalog/ProductStatements.h"
#include "images/ImageError.h"
#include "ui/ImageControl.h"
#include "ui/TfrmQuelmora.h"

namespace quelmora::ui {

// The listing preview: the picture of the list's current product beside the list. The picture is read and
// decoded on the preview's own connection and thread. An answer within the event's patience shows at once,
// inside the list's operation that changed it, and what fails then leaves through that operation, Image1
// keeping the picture it had. A later answer shows when it comes, if the row is still the current one: until
// then Image1 shows nothing, never the picture of a product the list has left.
void TfrmQuelmora::dscListaDataChange(catalog::DataChange) {
    // The code is the integer of the current row, written by the server as digits: nothing else can reach
    // the statement. With no current row it is empty and the server refuses the statement.
    catalog::Statement pictureRows = catalog::productPictureRows(qryLista.fieldByName("codprod").text());
    m_latePreviewErrorRoute = m_previewErrorRoute;
    m_previews.ask(UniConnection1.settings(),
                   [pictureRows = std::move(pictureRows), display = Image1->size(),
                    staging = m_stagedPicture.text()](catalog::Connection& connection) {
                       return readPreviewPicture(connection, pictureRows, display, staging);
                   });
    if (auto outcome = m_previews.waitUntil(m_answerBy))
        showPreview(*outcome);
    else
        Image1->clear();
}

void TfrmQuelmora::showPreview(WorkOutcome<PreviewPicture>& outcome) {
    showPreviewPicture(takeOnWindowConnection(outcome), *Image1, m_stagedPicture);
}

// A late preview's failure takes the route the preview's would have taken inside the event that asked for it.
void TfrmQuelmora::showLatePreview() {
    auto outcome = m_previews.takeFinished();
    if (!outcome)
        return;
    startAnswering();
    switch (m_latePreviewErrorRoute) {
    case PreviewErrorRoute::ErrorReport:
        m_app.guarded([&] { showPreview(*outcome); });
        break;
    case PreviewErrorRoute::ErrorReportUnlessNoPicture:
        m_app.guarded([&] {
            try {
                showPreview(*outcome);
            } catch (const images::ImageError&) {
            }
        });
        break;
    case PreviewErrorRoute::ConnectionNotice:
        try {
            showPreview(*outcome);
        } catch (const std::exception& erro) {
            noteConnectionFailure(erro);
        } catch (...) {
        }
        break;
    }
}

} // namespace quelmora::ui
