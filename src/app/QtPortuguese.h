#pragma once

class QCoreApplication;

namespace quelmora::app {

// Makes Qt's own texts Brazilian Portuguese for the whole program: the file dialogs, the text boxes' context
// menus, the standard buttons, and the numbers and dates they show. Qt's translations come from the system's
// Qt (Debian's qt6-translations-l10n); without them Qt's texts stay English and nothing else changes. Returns
// whether they were found.
bool makeQtSpeakPortuguese(QCoreApplication& application);

} // namespace quelmora::app
