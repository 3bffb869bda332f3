#pragma once

#include "catalog/Connection.h"
#include "catalog/PictureChange.h"

#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace quelmora::phone {
class PhoneService;
}

namespace quelmora::ui {

// "Fotos pelo celular": serves the phones' page on the shop's network while it is open, and shows the QR code
// that pairs a phone with the address under it, where it serves (address and port, kept between runs), the
// phones paired with the time of their last photo, and the photos stored. It serves plain HTTP, or HTTPS with
// the program's own certificate when the user ticks it. "Novo código" shows a new pairing
// address; "Parar" stops serving and forgets every phone, as closing it or the window it belongs to does.
class PhonesDialog final : public QWidget {
    Q_OBJECT

public:
    // Serves over the catalogue `catalogue` names: the window's connection's settings.
    PhonesDialog(QWidget& window, catalog::ConnectionSettings catalogue);
    ~PhonesDialog() override;

    // The address in the QR code; empty while nothing is served.
    QString pairingAddress() const { return m_pairing; }
    bool isServing() const;
    // The newest change of a picture by a phone, for the window's undo: given once; nothing while nothing is
    // served or that phone undid it already.
    std::optional<catalog::PictureChange> takeLastPictureChange();

signals:
    // A phone's change of the product's picture is in the catalogue. Emitted on the dialog's thread.
    void pictureChanged(int codprod);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void fillAddressChoice();
    void connectControls();
    // Serves where the controls say, in place of what was served.
    void startServing();
    void stopServing();
    void showNewCode();
    void showStopped(const QString& notice);
    void showPhones();
    // Keeps where the controls say to serve, for the next time.
    void keepSettings();

    const catalog::ConnectionSettings m_catalogue;
    std::unique_ptr<phone::PhoneService> m_service;
    QString m_pairing;
    QTimer m_phonesRefresh;

    QLabel* m_code = nullptr;
    QLabel* m_address = nullptr;
    QLabel* m_notice = nullptr;
    QComboBox* m_addressChoice = nullptr;
    QCheckBox* m_listensOnAll = nullptr;
    QSpinBox* m_port = nullptr;
    QCheckBox* m_nextFreePort = nullptr;
    QCheckBox* m_https = nullptr;
    QLabel* m_phones = nullptr;
    QLabel* m_photos = nullptr;
    QPushButton* m_newCode = nullptr;
    QPushButton* m_stop = nullptr;
};

} // namespace quelmora::ui
