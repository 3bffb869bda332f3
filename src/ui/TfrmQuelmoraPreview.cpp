#include "ui/TfrmQuelmora.h"

namespace quelmora::ui {

void TfrmQuelmora::dscListaDataChange(catalog::DataChange) {}

} // namespace quelmora::ui
