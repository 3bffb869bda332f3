/*
 * Backs the menu of the listing preview and the details picture, and the undo of the newest
 * picture change. showPictureMenu reads the product's record and leaves it, with its decoded
 * bytes, in m_menuPicture and m_menuPictureBytes; saving, copying and removing work from that
 * snapshot and do nothing while the bytes are empty. A removal passes its change to keepForUndo,
 * which holds one record at a time, and undoPictureChange uses that record up. A removal, or an
 * undo that took effect, ends in showChangedPicture.
 */
#include "app/Application.h"
#include "app/Dialogs.h"
#include "catalog/ProductStatements.h"
#include "images/Base64.h"
#include "ui/ImageControl.h"
#include "ui/PictureExport.h"
#include "ui/PictureRows.h"
#include "ui/TfrmQuelmora.h"
#include "ui/WorkDone.h"
#include "ui/details/DetailsPage.h"

#include <QAction>
#include <QMenu>

namespace quelmora::ui {
namespace {

// Gives nothing for a query in Edit or Insert as well as for one without a row, so a details
// record with a pending change opens the menu with its picture entries disabled.
std::optional<int> codeOf(catalog::Query& query) {
    if (query.state() != catalog::QueryState::Browse || !query.hasCurrentRow())
        return std::nullopt;
    return std::stoi(query.fieldByName("codprod").text());
}

QString changeName(catalog::PictureChangeKind kind) {
    switch (kind) {
    case catalog::PictureChangeKind::Removal:
        return QStringLiteral("remoção");
    case catalog::PictureChangeKind::Replacement:
        return QStringLiteral("troca");
    case catalog::PictureChangeKind::Addition:
        return QStringLiteral("inclusão");
    }
    // Reached only by a value that is none of the enumerators; without a default case, a compiler
    // can warn when a new kind is left out.
    return {};
}

} // namespace

// The listing preview stands for the list's current product, the details picture for the product whose
// picture record the page holds. The entries follow what that product has stored now.
void TfrmQuelmora::showPictureMenu(ImageControl& control, const QPoint& at) {
    // Emptied first: with no product, no connection or a failed read, the entries would otherwise
    // still act on the picture of the previous menu.
    m_menuPicture.reset();
    m_menuPictureBytes.clear();
    const std::optional<int> codprod = &control == Image1 ? codeOf(qryLista) : codeOf(qryImagePro);
    if (codprod && connectedWithinPatience())
        m_menuPicture = readAwayFromWindow(UniConnection1, [&codprod](catalog::Connection& connection) {
            return catalog::readFirstPictureRow(connection, *codprod);
        });
    // Bytes are decoded only from a record that has text, so non-empty bytes imply that both are
    // set. The handlers rely on this when they dereference them after testing the bytes alone.
    if (m_menuPicture && m_menuPicture->text)
        m_menuPictureBytes = images::DecodeBase64(*m_menuPicture->text);
    const bool hasPicture = !m_menuPictureBytes.empty();
    actSalvarImagem->setEnabled(hasPicture);
    actCopiarImagem->setEnabled(hasPicture);
    actRemoverImagem->setEnabled(hasPicture);
    mnuImagem->popup(control.mapToGlobal(at));
}

void TfrmQuelmora::savePictureAs() {
    if (m_menuPictureBytes.empty())
        return;
    const std::optional<QString> arquivo =
        m_app.dialogs().savePicture(storedPictureFileName(m_menuPicture->codprod, m_menuPictureBytes));
    if (arquivo)
        writePictureFile(*arquivo, m_menuPictureBytes);
}

void TfrmQuelmora::copyPicture() {
    if (m_menuPictureBytes.empty())
        return;
    copyPictureToClipboard(*m_menuPicture->text);
}

void TfrmQuelmora::removePicture() {
    if (m_menuPictureBytes.empty())
        return;
    // A copy, so that the question, the removal and the refresh name the same record even if the
    // members change meanwhile.
    const catalog::StoredPictureRow row = *m_menuPicture;
    const QString pergunta = QStringLiteral("Remover a imagem do produto %1?").arg(productLabel(row.codprod));
    if (!m_app.dialogs().askYesNo(pergunta, m_app.title()))
        return;
    // Kept before the refresh, so that a refresh that throws does not lose the undo. A removal
    // that throws records nothing.
    keepForUndo(m_storeWorker->run<catalog::PictureChange>(
        UniConnection1, [row](catalog::Connection& connection, WriteProgress&) {
            return catalog::removePicture(connection, row.codigo, row.codprod);
        }));
    showChangedPicture(row.codprod);
}

// A held change made at 10:05 stays when one made at 10:03 arrives late; one with an equal time
// replaces it.
void TfrmQuelmora::keepForUndo(catalog::PictureChange change) {
    // Of two stores awaited one inside the other, the outer one may have ended first: Ctrl+Z undoes the
    // newest change.
    if (m_lastPictureChange && m_lastPictureChange->madeAt > change.madeAt)
        return;
    actDesfazer->setText(QStringLiteral("Desfazer %1 da imagem do produto %2")
                             .arg(changeName(change.kind))
                             .arg(change.codprod));
    actDesfazer->setEnabled(true);
    m_lastPictureChange = std::move(change);
}

void TfrmQuelmora::undoPictureChange() {
    if (!m_lastPictureChange)
        return;
    // The copy outlives the reset below; the message and the refresh still need its kind and
    // product.
    const catalog::PictureChange change = *m_lastPictureChange;
    const catalog::UndoOutcome outcome = m_storeWorker->run<catalog::UndoOutcome>(
        UniConnection1, [&change](catalog::Connection& connection, WriteProgress&) {
            return catalog::undoPictureChange(connection, change);
        });
    // Forgotten only once the worker has answered: an undo that throws leaves the record and the
    // action in place for another try. A refused undo is forgotten too.
    m_lastPictureChange.reset();
    actDesfazer->setText(QStringLiteral("Desfazer"));
    actDesfazer->setEnabled(false);
    if (outcome == catalog::UndoOutcome::ChangedSince) {
        m_app.dialogs().messageBox(
            QStringLiteral(
                "A imagem do produto %1 foi alterada por outro usuário depois da %2; nada foi desfeito.")
                .arg(change.codprod)
                .arg(changeName(change.kind)),
            m_app.title(), app::MessageIcon::Warning);
        return;
    }
    showChangedPicture(change.codprod);
}

void TfrmQuelmora::showChangedPicture(int codprod) {
    const std::string code = std::to_string(codprod);
    refreshList([this, code] { qryLista.locate("CODPROD", code); }, lateEventRoute());
    // The statement's text tells which product the details record was read for; when it is another
    // one, the page is left as it is.
    if (qryImagePro.statement() == catalog::productPictureRows(code).text()) {
        readPictureRows(UniConnection1, qryImagePro, code);
        // Text put back that is no picture shows as none, as after a double-click on it.
        m_details->showStoredPictureOrNone(qryImagePro);
    }
    showPicturesCount();
}

} // namespace quelmora::ui
