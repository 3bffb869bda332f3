#include "app/QtPortuguese.h"

#include "app/BrazilianLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace quelmora::app {

bool makeQtSpeakPortuguese(QCoreApplication& application) {
    QLocale::setDefault(brazilianLocale());
    auto qtTexts = std::make_unique<QTranslator>();
    if (!qtTexts->load(brazilianLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // The application owns the translator, which must live as long as the texts it translates.
    qtTexts->setParent(&application);
    return QCoreApplication::installTranslator(qtTexts.release());
}

} // namespace quelmora::app
