#include "app/QtPortuguese.h"

#include "app/BrazilianLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace quelmora::app {

bool makeQtSpeakPortuguese(QCoreApplication& application) {
    QLocale::setDefault(brazilianLocale());
    // The translator lives as long as the application that uses it.
    auto* qtTexts = new QTranslator(&application);
    if (!qtTexts->load(brazilianLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qtTexts;
        return false;
    }
    return QCoreApplication::installTranslator(qtTexts);
}

} // namespace quelmora::app
