#include "catalog/ProductStatements.h"
#include "ui/ImageControl.h"
#include "ui/TfrmQuelmora.h"

namespace quelmora::ui {

// The listing preview: the picture of the list's current product beside the list. It runs inside the list's
// operation that changed it and catches nothing: what fails leaves through that operation, and Image1 then
// keeps the picture it had.
void TfrmQuelmora::dscListaDataChange(catalog::DataChange) {
    catalog::Query qryImage(UniConnection1, "qryImage");
    qryImage.close();
    qryImage.clearStatement();
    // The code is the integer of the current row, written by the server as digits: nothing else can reach
    // the statement. With no current row it is empty and the server refuses the statement.
    qryImage.setStatement(catalog::productPictureRows(qryLista.fieldByName("codprod").text()));
    qryImage.open();
    if (qryImage.recordCount() <= 0)
        Image1->clear();
    else
        LoadPictureFromBase64(qryImage.fieldByName("foto").textView(), *Image1, &m_stagedPicture);
}

} // namespace quelmora::ui
