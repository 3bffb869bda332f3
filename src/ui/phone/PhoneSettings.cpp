/*
 * Loads and saves the phone page's settings through QSettings, with a default for each value not
 * stored yet. Reading and writing use the same keys and the same organisation and application
 * names; if one side changed alone, saved choices would no longer be found.
 */
#include "ui/phone/PhoneSettings.h"

#include "phone/PortChoice.h"

#include <QSettings>

namespace quelmora::ui {
namespace {

const QString shownAddressKey = QStringLiteral("celulares/endereco");
const QString listensOnAllKey = QStringLiteral("celulares/todas");
const QString portKey = QStringLiteral("celulares/porta");
const QString nextFreePortKey = QStringLiteral("celulares/proximaLivre");
const QString httpsKey = QStringLiteral("celulares/https");

constexpr int lowestPort = 1;
constexpr int highestPort = 65535;

} // namespace

// ~/.config/Quelmora/Quelmora.conf
PhoneSettings readPhoneSettings() {
    const QSettings settings(QStringLiteral("Quelmora"), QStringLiteral("Quelmora"));
    PhoneSettings read;
    read.shownAddress = settings.value(shownAddressKey).toString();
    read.listensOnAll = settings.value(listensOnAllKey, false).toBool();
    read.port = settings.value(portKey, phone::usualPort).toInt();
    // Catches a port edited by hand: 70000 is out of range, and text that is no number becomes 0
    // in toInt(), so both fall back to the usual port.
    if (read.port < lowestPort || read.port > highestPort)
        read.port = phone::usualPort;
    read.takesNextFreePort = settings.value(nextFreePortKey, true).toBool();
    read.usesHttps = settings.value(httpsKey, false).toBool();
    return read;
}

// Stores the values as given; the port's range is checked when it is read back.
void writePhoneSettings(const PhoneSettings& kept) {
    QSettings settings(QStringLiteral("Quelmora"), QStringLiteral("Quelmora"));
    settings.setValue(shownAddressKey, kept.shownAddress);
    settings.setValue(listensOnAllKey, kept.listensOnAll);
    settings.setValue(portKey, kept.port);
    settings.setValue(nextFreePortKey, kept.takesNextFreePort);
    settings.setValue(httpsKey, kept.usesHttps);
}

} // namespace quelmora::ui
