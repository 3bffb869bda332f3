#pragma once

#include <QString>

namespace quelmora::ui {

// The product as the window's questions name it: "101 – SABONETE LÍQUIDO".
inline QString productLabel(const QString& codprod, const QString& descricao) {
    return QStringLiteral("%1 – %2").arg(codprod, descricao);
}

} // namespace quelmora::ui
