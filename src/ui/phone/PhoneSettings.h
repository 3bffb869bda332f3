#pragma once

#include <QString>

namespace quelmora::ui {

// Where "Fotos pelo celular" serves the phones' page, kept between runs in the user's settings.
struct PhoneSettings {
    // The machine's address shown in the QR code; empty for the first of the shop's network.
    QString shownAddress;
    // Listening on every address of the machine (0.0.0.0), not only on the one shown.
    bool listensOnAll = false;
    int port = 0;
    // When the port is taken, the next free one after it is taken instead.
    bool takesNextFreePort = true;
    // HTTPS with the program's own certificate, kept in the user's data folder, in place of plain HTTP.
    bool usesHttps = false;
};

PhoneSettings readPhoneSettings();
void writePhoneSettings(const PhoneSettings& settings);

} // namespace quelmora::ui
