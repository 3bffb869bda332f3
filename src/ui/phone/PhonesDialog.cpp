/*
 * Serves the phones' page while this window is open and shows the QR code that leads to it. The
 * controls hold the current choice: a changed setting is saved, then the running service is
 * replaced by one built from the controls. m_service is the state the other methods go by: it is
 * set once listening has begun, and null means stopped. News of pictures arrives from serving
 * threads and is queued to the window's thread, while a timer refreshes the list of paired phones.
 */
#include "ui/phone/PhonesDialog.h"

#include "app/BrazilianLocale.h"
#include "phone/BrowserName.h"
#include "phone/ListenError.h"
#include "phone/NetworkAddresses.h"
#include "phone/PhoneService.h"
#include "phone/PortChoice.h"
#include "phone/QrCode.h"
#include "phone/ServiceCertificate.h"
#include "ui/phone/PhoneSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quelmora::ui {
namespace {

// The light border on each side of the code, in modules, which scanners need to tell it from its
// surroundings.
constexpr int quietModules = 4;
constexpr int codeSide = 232; // pixels, about the QR code's side on the screen
constexpr std::chrono::seconds phonesRefreshInterval{1};

// The QR code with its quiet zone, each module a square of whole pixels so that it stays sharp.
QPixmap drawnCode(const phone::QrCode& code) {
    // A code of 29 modules takes 37 with both borders; 232 / 37 gives 6 whole pixels a module, so
    // the pixmap is 222 pixels wide, a little under codeSide.
    const int modules = code.size + (2 * quietModules);
    QImage image(modules, modules, QImage::Format_Mono);
    // In a new mono image index 1 is white and 0 black, so everything starts light, border
    // included, and just the dark modules are set.
    image.fill(1);
    for (int y = 0; y < code.size; ++y)
        for (int x = 0; x < code.size; ++x)
            if (code.isDark(x, y))
                image.setPixel(x + quietModules, y + quietModules, 0);
    // At least one pixel a module, since a scale of 0 would give an empty image.
    const int scale = std::max(1, codeSide / modules);
    return QPixmap::fromImage(image.scaled(modules * scale, modules * scale));
}

// The time of the last photo is cut to whole seconds and shown in the machine's local time; a
// phone that has sent none gets a line without a time.
QString phoneLine(const phone::Session& session) {
    const QString browser = QString::fromStdString(phone::browserName(session.userAgent));
    if (!session.lastPhoto)
        return QStringLiteral("%1 — nenhuma foto ainda").arg(browser);
    const QDateTime taken = QDateTime::fromSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::seconds>(session.lastPhoto->time_since_epoch()).count());
    return QStringLiteral("%1 — última foto às %2")
        .arg(browser, app::brazilianLocale().toString(taken.time(), QStringLiteral("HH:mm:ss")));
}

} // namespace

PhonesDialog::PhonesDialog(QWidget& window, catalog::ConnectionSettings catalogue)
    : QWidget(&window, Qt::Window)
    , m_catalogue(std::move(catalogue)) {
    setObjectName(QStringLiteral("frmFotosPeloCelular"));
    setWindowTitle(QStringLiteral("Fotos pelo celular"));
    // Closing deletes the dialog, and its destructor ends the serving; a plain pointer kept
    // elsewhere dangles from then on.
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    // Filled before the signals are connected: otherwise the first value set would save the
    // half-filled controls over the kept settings and start the service early.
    fillAddressChoice();
    connectControls();
    // The service lives no longer than the window it belongs to.
    window.installEventFilter(this);
    // The timer gets its interval here but runs only between startServing() and stopServing().
    m_phonesRefresh.setInterval(phonesRefreshInterval);
    startServing();
}

PhonesDialog::~PhonesDialog() {
    // The service's callback captures this dialog, so the service ends while the members are still
    // whole.
    stopServing();
}

bool PhonesDialog::isServing() const {
    return m_service != nullptr;
}

std::optional<catalog::PictureChange> PhonesDialog::takeLastPictureChange() {
    return m_service ? m_service->takeLastPictureChange() : std::nullopt;
}

// The filter sees the close event before the window does, when it is not yet known whether the
// window will accept it. The zero timer puts the check off until the event has been handled, and
// the event itself is passed on.
bool PhonesDialog::eventFilter(QObject* watched, QEvent* event) {
    // Once the window has taken its close: a close it refused leaves it open, and this one with it.
    if (watched == parent() && event->type() == QEvent::Close)
        QTimer::singleShot(0, this, [this] {
            if (!parentWidget()->isVisible())
                close();
        });
    return QWidget::eventFilter(watched, event);
}

void PhonesDialog::buildControls() {
    m_code = new QLabel(this);
    m_code->setObjectName(QStringLiteral("lblCodigoQr"));
    m_code->setAlignment(Qt::AlignCenter);
    m_code->setMinimumSize(codeSide, codeSide);
    m_address = new QLabel(this);
    m_address->setObjectName(QStringLiteral("lblEndereco"));
    m_address->setAlignment(Qt::AlignCenter);
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_address->setWordWrap(true);
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("lblAviso"));
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("color: #b00000"));
    m_notice->hide();

    m_addressChoice = new QComboBox(this);
    m_addressChoice->setObjectName(QStringLiteral("cmbEndereco"));
    m_listensOnAll = new QCheckBox(QStringLiteral("Escutar em todas as interfaces"), this);
    m_listensOnAll->setObjectName(QStringLiteral("chkTodas"));
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("spnPorta"));
    // The same limits readPhoneSettings() checks, so the box takes a port within them unchanged.
    m_port->setRange(1, 65535);
    m_nextFreePort = new QCheckBox(QStringLiteral("ou a próxima livre"), this);
    m_nextFreePort->setObjectName(QStringLiteral("chkProximaLivre"));
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(m_port);
    portRow->addWidget(m_nextFreePort);
    portRow->addStretch();
    m_https = new QCheckBox(QStringLiteral("Usar HTTPS (certificado próprio desta máquina)"), this);
    m_https->setObjectName(QStringLiteral("chkHttps"));
    m_https->setToolTip(QStringLiteral("O celular pergunta uma vez se confia no certificado. Sem HTTPS a "
                                       "câmera funciona do mesmo jeito."));
    auto* place = new QFormLayout;
    place->addRow(QStringLiteral("Endereço:"), m_addressChoice);
    place->addRow(QString(), m_listensOnAll);
    place->addRow(QStringLiteral("Porta:"), portRow);
    place->addRow(QString(), m_https);

    m_phones = new QLabel(this);
    m_phones->setObjectName(QStringLiteral("lblCelulares"));
    m_phones->setWordWrap(true);
    m_photos = new QLabel(this);
    m_photos->setObjectName(QStringLiteral("lblFotosGuardadas"));
    m_newCode = new QPushButton(QStringLiteral("Novo código"), this);
    m_newCode->setObjectName(QStringLiteral("btnNovoCodigo"));
    m_stop = new QPushButton(QStringLiteral("Parar"), this);
    m_stop->setObjectName(QStringLiteral("btnParar"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_newCode);
    buttons->addWidget(m_stop);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Escaneie o código com a câmera do celular, na rede da loja:"), this));
    layout->addWidget(m_code);
    layout->addWidget(m_address);
    layout->addWidget(m_notice);
    layout->addLayout(place);
    layout->addWidget(new QLabel(QStringLiteral("Celulares pareados:"), this));
    layout->addWidget(m_phones);
    layout->addWidget(m_photos);
    layout->addLayout(buttons);
}

void PhonesDialog::fillAddressChoice() {
    const PhoneSettings kept = readPhoneSettings();
    for (const std::string& address : phone::shopAddresses())
        m_addressChoice->addItem(QString::fromStdString(address));
    // findText() gives -1 when the kept address is no longer one of the machine's, as after a
    // change of network; the first address then stays chosen.
    if (const int index = m_addressChoice->findText(kept.shownAddress); index >= 0)
        m_addressChoice->setCurrentIndex(index);
    m_listensOnAll->setChecked(kept.listensOnAll);
    m_port->setValue(kept.port);
    m_nextFreePort->setChecked(kept.takesNextFreePort);
    m_https->setChecked(kept.usesHttps);
}

void PhonesDialog::connectControls() {
    // Saved before serving, so the choice is kept even if the service cannot start with it.
    // startServing() reads the controls, not the saved settings.
    const auto serveWhereChosen = [this] {
        keepSettings();
        startServing();
    };
    connect(m_addressChoice, &QComboBox::currentIndexChanged, this, serveWhereChosen);
    connect(m_listensOnAll, &QCheckBox::toggled, this, serveWhereChosen);
    connect(m_nextFreePort, &QCheckBox::toggled, this, serveWhereChosen);
    connect(m_https, &QCheckBox::toggled, this, serveWhereChosen);
    // Typing a port starts serving there once the box is left or Enter is pressed, not at every digit.
    connect(m_port, &QSpinBox::editingFinished, this, [this, serveWhereChosen] {
        // The signal also comes when the focus just leaves the box, so a service already on that
        // port is left running. While stopped, it starts serving.
        if (!m_service || m_service->port() != m_port->value())
            serveWhereChosen();
    });
    connect(m_newCode, &QPushButton::clicked, this, &PhonesDialog::showNewCode);
    connect(m_stop, &QPushButton::clicked, this, [this] {
        // One button both stops and starts; its label is set in startServing() and showStopped()
        // to match m_service. The empty notice hides the warning line, as a stop asked for is no
        // failure.
        if (m_service) {
            stopServing();
            showStopped(QString());
        } else {
            startServing();
        }
    });
    connect(&m_phonesRefresh, &QTimer::timeout, this, &PhonesDialog::showPhones);
}

// The old service goes first, which frees its port for the new one. If the new one then fails, the
// dialog stays stopped: the former service is not brought back.
void PhonesDialog::startServing() {
    stopServing();
    std::unique_ptr<phone::PhoneService> service;
    try {
        service = std::make_unique<phone::PhoneService>(phone::PhoneService::Options{
            .catalogue = m_catalogue,
            .httpsCertificateFolder =
                m_https->isChecked() ? std::optional(phone::usualCertificateFolder()) : std::nullopt});
    } catch (const std::runtime_error& error) {
        // The certificate could not be made or read.
        showStopped(QString::fromUtf8(error.what()));
        return;
    }
    // Called on a serving thread, which never touches the window: the change is handed to this one.
    service->onPictureChanged([this](int codprod) {
        // Set before listening begins, so that the first photo is reported too. Qt discards queued
        // calls whose dialog is gone; one queued just before a stop can still run after it, and
        // showPhones() copes with having no service.
        QMetaObject::invokeMethod(
            this,
            [this, codprod] {
                showPhones();
                emit pictureChanged(codprod);
            },
            Qt::QueuedConnection);
    });
    const std::string shown = m_addressChoice->currentText().toStdString();
    const std::string listened = m_listensOnAll->isChecked() ? std::string("0.0.0.0") : shown;
    const int asked = m_port->value();
    try {
        phone::startOnFreePort(*service, listened, asked, m_nextFreePort->isChecked());
    } catch (const phone::ListenError& error) {
        showStopped(QString::fromUtf8(error.what()));
        return;
    }
    // Only a service that is listening gets here; after a failure the local pointer destroys it
    // and m_service stays null.
    m_service = std::move(service);
    // The port is read back from the service because it may differ: with 9000 asked and taken, it
    // may be serving on 9001, and the notice names both.
    if (m_service->port() != asked) {
        m_notice->setText(QStringLiteral("A porta %1 está em uso; a página usa a porta %2.")
                              .arg(asked)
                              .arg(m_service->port()));
        m_notice->show();
    } else {
        m_notice->hide();
    }
    m_stop->setText(QStringLiteral("Parar"));
    m_newCode->setEnabled(true);
    m_phonesRefresh.start();
    showNewCode();
    showPhones();
}

// Harmless when nothing is served. The controls are left as they are, so a caller that stays
// stopped calls showStopped() afterwards.
void PhonesDialog::stopServing() {
    m_phonesRefresh.stop();
    // The serving threads end here, so that no change is handed on afterwards.
    m_service.reset();
    m_pairing.clear();
}

void PhonesDialog::showNewCode() {
    if (!m_service)
        return;
    // The one text feeds both the QR code and the label under it, so what is scanned and what is
    // read are the same address.
    m_pairing =
        QString::fromStdString(m_service->newPairingAddress(m_addressChoice->currentText().toStdString()));
    m_code->setPixmap(drawnCode(phone::qrCodeOf(m_pairing.toStdString())));
    m_address->setText(m_pairing);
}

// Expects m_service to be null already, since showPhones() reads it to show no phones and a count
// of 0.
void PhonesDialog::showStopped(const QString& notice) {
    m_code->clear();
    m_code->setText(QStringLiteral("Parado: nenhum celular é atendido."));
    m_address->clear();
    m_notice->setText(notice);
    m_notice->setVisible(!notice.isEmpty());
    m_stop->setText(QStringLiteral("Iniciar"));
    m_newCode->setEnabled(false);
    showPhones();
}

// Rebuilds the whole text each time, one line a phone, so the timer, a new picture and a start or
// stop can all call it in any order.
void PhonesDialog::showPhones() {
    QStringList lines;
    if (m_service)
        for (const phone::Session& session : m_service->pairedPhones())
            lines << phoneLine(session);
    m_phones->setText(lines.isEmpty() ? QStringLiteral("nenhum") : lines.join(u'\n'));
    m_photos->setText(QStringLiteral("Fotos guardadas: %1").arg(m_service ? m_service->photosStored() : 0));
}

void PhonesDialog::keepSettings() {
    // The values follow the order of the fields in PhoneSettings; swapping the last two there
    // would still compile and would store each under the other's key.
    writePhoneSettings({m_addressChoice->currentText(), m_listensOnAll->isChecked(), m_port->value(),
                        m_nextFreePort->isChecked(), m_https->isChecked()});
}

} // namespace quelmora::ui
