#include "catalog/ProductStatements.h"
#include "ui/ImageControl.h"
#include "ui/TfrmQuelmora.h"
#include "ui/details/DetailsPage.h"
#include "ui/phone/PhonesDialog.h"

#include <algorithm>

namespace quelmora::ui {

PhonesDialog* TfrmQuelmora::phonesDialog() const {
    return m_phonesDialog;
}

void TfrmQuelmora::openPhonesDialog() {
    if (!m_phonesDialog) {
        m_phonesDialog = new PhonesDialog(*this, UniConnection1.settings());
        // The phone's change becomes the window's newest undo record, so that Ctrl+Z undoes the newest
        // change, the window's or a phone's. Several changes that come while a handler is under way are
        // followed at once when it is done.
        connect(m_phonesDialog, &PhonesDialog::pictureChanged, this, [this](int codprod) {
            if (std::optional<catalog::PictureChange> change = m_phonesDialog->takeLastPictureChange())
                keepForUndo(std::move(*change));
            m_phoneChanges.insert(codprod);
            searchWhenFree([this] { followPhoneChanges(); });
        });
    }
    m_phonesDialog->show();
    m_phonesDialog->raise();
    m_phonesDialog->activateWindow();
}

void TfrmQuelmora::followPhoneChanges() {
    if (m_phoneChanges.empty())
        return;
    refreshListAndCount();
    const bool showsChangedProduct =
        qryImagePro.state() == catalog::QueryState::Browse &&
        std::any_of(m_phoneChanges.begin(), m_phoneChanges.end(), [this](int codprod) {
            return qryImagePro.statement() == catalog::productPictureRows(std::to_string(codprod)).text();
        });
    m_phoneChanges.clear();
    if (showsChangedProduct)
        rereadDetailsPicture();
}

// The details page's record is read again as it was read, and shown unless the page was moved meanwhile.
void TfrmQuelmora::rereadDetailsPicture() {
    const std::string statement = qryImagePro.statement();
    m_detailsRereads.ask(
        UniConnection1.settings(),
        [pictureRows = catalog::Statement{statement},
         display = img2->size()](catalog::Connection& connection) {
            return readDetailsPictureRows(connection, pictureRows, display);
        },
        m_answerBy,
        [this, statement](WorkOutcome<DetailsPictureRows>& outcome) {
            DetailsPictureRows read = takeOnWindowConnection(outcome, UniConnection1);
            if (qryImagePro.state() != catalog::QueryState::Browse || qryImagePro.statement() != statement)
                return;
            qryImagePro.close();
            qryImagePro.open(std::move(read.rows));
            if (read.decoded)
                img2->setPicture(std::move(*read.decoded), std::move(read.drawing));
            else
                img2->clear();
            m_details->describePicture();
        },
        lateEventRoute());
}

} // namespace quelmora::ui
