#pragma once

#include <QLocale>

namespace quelmora::app {

// The locale of every number, date and Qt text the user reads: Brazilian Portuguese.
inline const QLocale& brazilianLocale() {
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    return brasil;
}

} // namespace quelmora::app
