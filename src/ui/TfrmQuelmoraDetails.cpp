#include "ui/TfrmQuelmora.h"

namespace quelmora::ui {

void TfrmQuelmora::DBGrid1DblClick() {}

void TfrmQuelmora::btnBuscarImagemClick() {}

void TfrmQuelmora::Button1Click() {}

void TfrmQuelmora::Button2Click() {}

} // namespace quelmora::ui
