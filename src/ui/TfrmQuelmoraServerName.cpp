#include "app/Application.h"
#include "app/Dialogs.h"
#include "ui/TfrmQuelmora.h"

#include <QCoreApplication>
#include <QFile>

namespace quelmora::ui {
namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

config::ServerFilePlaces TfrmQuelmora::programServerFilePlaces() {
    return config::defaultServerFilePlaces(
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
}

// From FormCreate the connection is closed first; from the before-disconnect handler it is not, since it is
// closing already, and the name read is then kept for the next connect.
void TfrmQuelmora::LoadServerName(bool disconnectFirst) {
    const auto state =
        config::loadServerName(m_serverFilePlaces, [this, disconnectFirst](const std::string& linha) {
            if (disconnectFirst)
                UniConnection1.disconnect();
            UniConnection1.setServer(linha);
        });
    if (state == config::ServerFileState::Missing) {
        m_app.dialogs().messageBox(fromUtf8(config::missingServerFileText),
                                   fromUtf8(config::missingServerFileCaption), app::MessageIcon::Warning);
        m_app.terminate();
    }
}

void TfrmQuelmora::UniConnection1BeforeDisconnect() {
    LoadServerName(false);
}

} // namespace quelmora::ui
