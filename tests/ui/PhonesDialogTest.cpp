// "Fotos pelo celular": the dialog serves the phones' page while it is open, on the address and port it
// shows, pairs phones by its QR address, lists them, and stops when asked, closed or left with the window;
// the window follows a phone's change of a picture without a statement on its own thread.
#include "ui/phone/PhonesDialog.h"

#include "FixtureWindow.h"
#include "WindowTestMain.h"
#include "images/Base64.h"
#include "images/JpegEncoder.h"
#include "phone/RawHttp.h"
#include "seed/Fixture.h"
#include "ui/phone/PhoneSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QUrl>
#include <QtTest>
#include <ZXing/ReadBarcode.h>
#include <httplib.h>
#include <thread>

using namespace quelmora;
using test::RawReply;
namespace fixture = seed::fixture;

namespace {

// Upper bound in milliseconds for whatever finishes on another thread or through the event loop.
// The QTRY macros and settled() stop waiting as soon as their condition holds, so only a failing
// check uses it all up.
constexpr int waitLimit = 5000; // ms
// The service builds a phone's entry in the list from this header: the pairing test expects
// "Chrome 120 · Android", so another version or system here changes that text too.
const std::string androidChrome = "Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like "
                                  "Gecko) Chrome/120.0.6099.144 Mobile Safari/537.36";
// Tests recognise a phone's photo by this colour, and an undone one by its absence, so it must
// stay further from the fixture pictures' colours than closeTo allows.
const QColor magenta(200, 0, 200);

// A port nothing listens on now: the system's pick, let go at once.
int freePort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    // The braces leave sin_port at 0, which asks bind for any free port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    // bind does not tell which port it was given, so the number is read back from the socket. It
    // comes in network byte order, hence the ntohs below.
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    // Closed before returning, because the dialog or PortTaken must be able to bind the same port
    // itself.
    close(probe);
    return ntohs(address.sin_port);
}

// Another program listening on `ipv4`:`port` for as long as it lives.
class PortTaken {
public:
    PortTaken(const QString& ipv4, int port)
        : m_socket(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, ipv4.toStdString().c_str(), &address.sin_addr);
        // Listening, and not only binding, is what makes the address and port count as in use for
        // a service that tries them next. A failure throws, so a test cannot go on with the port
        // still free.
        if (bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_socket, 1) != 0)
            throw std::runtime_error("cannot take the port");
    }
    ~PortTaken() { close(m_socket); }
    // The destructor closes the descriptor, so a copy would close it twice.
    PortTaken(const PortTaken&) = delete;
    PortTaken& operator=(const PortTaken&) = delete;

private:
    int m_socket;
};

// Sends a GET of `path` to the service at `address` (http://HOST:PORT/...), as a phone's browser does.
RawReply getFrom(const QString& address, const std::string& path, const std::string& cookie = {}) {
    // Only host and port are taken from `address`; its own path is ignored. Callers can therefore
    // pass the whole pairing address and ask for another page, such as "/".
    const QUrl url(address);
    test::RawConnection connection(url.host().toStdString(), url.port());
    // An empty `cookie` leaves the Cookie header out altogether, which is how a phone not yet
    // paired asks. "Connection: close" makes each request a connection of its own, so none is left
    // open to a service that a test then stops.
    connection.send("GET " + path + " HTTP/1.1\r\nHost: " + url.host().toStdString() + ":" +
                    std::to_string(url.port()) + "\r\nUser-Agent: " + androidChrome + "\r\n" +
                    (cookie.empty() ? std::string() : "Cookie: " + cookie + "\r\n") +
                    "Connection: close\r\n\r\n");
    return connection.receive();
}

// Visits the pairing address as a scanned QR code would. The service answers 303 when the code is
// current and 403 when a newer one has replaced it.
RawReply openAddress(const QString& pairingAddress) {
    return getFrom(pairingAddress, QUrl(pairingAddress).path().toStdString());
}

// The session cookie a pairing reply sets, as the browser sends it back.
std::string cookieOf(const RawReply& paired) {
    // at() throws when the reply sets no cookie, so a refused pairing stops the test here and not
    // later with an empty session.
    const std::string setCookie = paired.headers.at("set-cookie");
    // Keeps the name and value and drops the attributes: "a=1; HttpOnly" becomes "a=1". Without a
    // semicolon find gives npos and the whole text stays.
    return setCookie.substr(0, setCookie.find(';'));
}

// A phone paired with the service at `pairingAddress`: its session cookie and the form token its page
// carries.
struct PairedPhone {
    // The full pairing address; after pairing only its host and port are used.
    QString address;
    std::string cookie;
    std::string formToken;
};

// Pairs first and then loads the page with the cookie just received, because the page is served
// only to a paired session. Each call uses the dialog's current code and makes one more session.
PairedPhone pairPhone(const QString& pairingAddress) {
    PairedPhone phone{pairingAddress, cookieOf(openAddress(pairingAddress)), {}};
    const RawReply page = getFrom(pairingAddress, "/", phone.cookie);
    // The raw string needs its x delimiter: the pattern itself contains a parenthesis followed by
    // a quote, which would end a plain one.
    const QRegularExpressionMatch token =
        QRegularExpression(QStringLiteral(R"x(name="quelmora-token" content="([0-9a-f]+)")x"))
            .match(QString::fromStdString(page.body));
    if (!token.hasMatch())
        throw std::runtime_error("the page carries no form token");
    phone.formToken = token.captured(1).toStdString();
    return phone;
}

// The phone's photo of product `codprod`, sent as its page sends it, with the answers in `query`.
RawReply postPhoto(const PairedPhone& phone, int codprod, const std::vector<std::uint8_t>& photo,
                   const std::string& query) {
    const QUrl url(phone.address);
    const std::string host = url.host().toStdString() + ":" + std::to_string(url.port());
    test::RawConnection connection(url.host().toStdString(), url.port());
    // The body is the photo's raw bytes, and Content-Length counts exactly those. Building the
    // string from iterators keeps zero bytes, which a C string would cut at. The question mark is
    // added only when there are answers to send.
    connection.send("POST /api/foto/" + std::to_string(codprod) + (query.empty() ? "" : "?") + query +
                    " HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: " + androidChrome +
                    "\r\nCookie: " + phone.cookie + "\r\nX-Quelmora-Token: " + phone.formToken +
                    "\r\nContent-Length: " + std::to_string(photo.size()) + "\r\nConnection: close\r\n\r\n" +
                    std::string(photo.begin(), photo.end()));
    return connection.receive();
}

// The phone stores the photo, answering "yes" when the page asks whether to replace the product's picture.
RawReply storeFromPhone(const PairedPhone& phone, int codprod, const std::vector<std::uint8_t>& photo) {
    // The first try carries no answers. Any status but 409 is final, so a product without a
    // picture is stored in this one request.
    const RawReply first = postPhoto(phone, codprod, photo, {});
    if (first.status != 409)
        return first;
    // The question's "vista" value goes back unchanged with the answer. The pattern also accepts
    // an empty value, so hasMatch tells a missing field from an empty one.
    const QRegularExpressionMatch seen = QRegularExpression(QStringLiteral(R"x("vista":"([0-9a-f]*)")x"))
                                             .match(QString::fromStdString(first.body));
    // A 409 that asks something else, or names no "vista", is returned as it came, so the caller's
    // check on the status fails with the real reply.
    if (first.body.find("\"pergunta\":\"substituir\"") == std::string::npos || !seen.hasMatch())
        return first;
    // With "vista":"3fa" in the reply, the second request ends in ?vista=3fa&substituir=1 and
    // sends the photo again in full.
    return postPhoto(phone, codprod, photo, "vista=" + seen.captured(1).toStdString() + "&substituir=1");
}

// Only connecting is tried, nothing is sent, and the connection is dropped on return. A
// std::runtime_error counts as a refusal; any other exception passes through to the test.
bool refusesConnections(const QString& address) {
    try {
        test::RawConnection connection(QUrl(address).host().toStdString(), QUrl(address).port());
        return false;
    } catch (const std::runtime_error&) {
        return true;
    }
}

// The text the dialog's QR code gives ZXing-C++'s reader.
std::string qrCodeRead(const QLabel& code) {
    // One grey byte per pixel is the layout that ImageFormat::Lum describes. The image must
    // outlive the read, since ZXing is handed a pointer into its pixels and no copy.
    const QImage image = code.pixmap().toImage().convertToFormat(QImage::Format_Grayscale8);
    // QImage pads each row to a multiple of four bytes, so the row length is passed along with the
    // width: a code 201 pixels wide has rows of 204 bytes, and without it every row would be read
    // shifted.
    const ZXing::Result result =
        ZXing::ReadBarcode({image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                            static_cast<int>(image.bytesPerLine())},
                           ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    // An unreadable code gives an empty text, which no address equals, so the comparison in the
    // test fails.
    const std::wstring text = result.isValid() ? result.text() : std::wstring();
    return {text.begin(), text.end()};
}

// Looks a control up by its object name and its type, at any depth in the dialog. The dialog keeps
// ownership, so the reference is good only while the dialog lives. A renamed control throws here
// and is never dereferenced as null.
template <typename Control> Control& control(ui::PhonesDialog& dialog, const char* name) {
    auto* found = dialog.findChild<Control*>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("no control ") + name);
    return *found;
}

} // namespace

// init() chooses a port and writes the settings, the test opens the window and from it the dialog,
// which serves at once, and cleanup() closes the window and with it the service. Requests come
// over real sockets, so what a phone causes reaches the window later and has to be waited for.
class PhonesDialogTest : public QObject, public test::WindowTestCase {
    Q_OBJECT

    int m_port = 0;

    // Presses the dialog's key on the window, which opens it.
    ui::PhonesDialog& openDialog(ui::TfrmQuelmora& window) {
        // Qt matches a shortcut only in the active window, so the key would be lost if it were
        // sent earlier. Pressed while the dialog is open, it gives back the same dialog.
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            throw std::runtime_error("the window did not become active");
        QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
        ui::PhonesDialog* dialog = window.phonesDialog();
        if (!dialog || !dialog->isVisible())
            throw std::runtime_error("the key did not open the dialog");
        return *dialog;
    }

    // JPEG is lossy even at quality 95, so the tests compare the shown colour with closeTo and
    // never exactly.
    static std::vector<std::uint8_t> magentaJpeg() {
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(magenta);
        return images::encodeJpeg(image, 95);
    }

    // Writes over the tests' own connection, which keeps the insert out of the statements counted
    // for the window's connection. The column holds Base64 text, not the JPEG itself. It inserts
    // without replacing, so it suits a product that has no picture yet.
    void storeMagentaPictureElsewhere(int codprod) {
        const std::vector<std::uint8_t> jpeg = magentaJpeg();
        m_admin.execute("INSERT INTO beleza.fotoproduto (codprod, foto) VALUES (" + std::to_string(codprod) +
                        ", '" + m_admin.escape(images::EncodeBase64(jpeg)) + "')");
    }

    // A phone's store as the service tells of it: on a thread of its own.
    static void tellOfPhoneStore(ui::PhonesDialog& dialog, int codprod) {
        // A slot connected in Qt's default way runs on its receiver's thread, so the window reacts
        // only once its event loop turns, after this function has returned. The join keeps
        // `dialog` and `codprod` valid for the thread's whole life.
        std::thread([&dialog, codprod] { emit dialog.pictureChanged(codprod); }).join();
    }

    // Runs the event loop while it waits and returns false when the limit passes. It is also true
    // when work has not begun yet, so a test that expects a phone's change must first wait for a
    // visible sign of it.
    static bool settled(const ui::TfrmQuelmora& window) {
        return QTest::qWaitFor([&] { return !window.hasWorkUnderWay(); }, waitLimit);
    }

private slots:
    // Each test serves on a port of its own, so that one left listening cannot answer the next.
    void init() {
        m_port = freePort();
        // Written before the dialog opens, since that is when it reads them. The true lets the
        // service move to the next free port if this one is taken.
        ui::writePhoneSettings({QString(), false, m_port, true, false});
    }

    // Qt Test calls this after a failed test as well, so a service cannot outlive its test.
    void cleanup() { closeWindow(); }

    void theKeyOpensOneDialogServingTheAddressOfItsQrCode() {
        ui::TfrmQuelmora& window = openActiveWindow();
        QVERIFY(window.actFotosPeloCelular->toolTip().contains(QStringLiteral("(Ctrl+L)")));
        QVERIFY(window.mnuLista->actions().contains(window.actFotosPeloCelular));
        ui::PhonesDialog& dialog = openDialog(window);

        const QString address = dialog.pairingAddress();
        // The first group is the host and the second the port; the rest must be the pairing path
        // with a code of exactly 64 hexadecimal digits.
        const QRegularExpressionMatch parts =
            QRegularExpression(QStringLiteral(R"(^http://([0-9.]+):(\d+)/parear/[0-9a-f]{64}$)"))
                .match(address);
        QVERIFY2(parts.hasMatch(), qPrintable(address));
        QCOMPARE(parts.captured(1), control<QComboBox>(dialog, "cmbEndereco").currentText());
        QCOMPARE(parts.captured(2).toInt(), m_port);
        QCOMPARE(control<QLabel>(dialog, "lblEndereco").text(), address);
        QCOMPARE(qrCodeRead(control<QLabel>(dialog, "lblCodigoQr")), address.toStdString());
        QVERIFY(!control<QLabel>(dialog, "lblAviso").isVisible());

        // An unchanged address shows that the second key press neither made a new code nor
        // restarted the service.
        QCOMPARE(openDialog(window).pairingAddress(), address);
        QCOMPARE(window.findChildren<ui::PhonesDialog*>().size(), 1);
    }

    void aPhoneThatOpensTheAddressIsPairedAndListed() {
        ui::PhonesDialog& dialog = openDialog(openActiveWindow());
        QLabel& phones = control<QLabel>(dialog, "lblCelulares");
        QCOMPARE(phones.text(), QStringLiteral("nenhum"));

        const RawReply paired = openAddress(dialog.pairingAddress());
        QCOMPARE(paired.status, 303);
        QCOMPARE(getFrom(dialog.pairingAddress(), "/", cookieOf(paired)).status, 200);
        // The request is answered on the service's side, and the list changes only when the
        // window's event loop gets to it, so the text is polled.
        QTRY_COMPARE_WITH_TIMEOUT(phones.text(), QStringLiteral("Chrome 120 · Android — nenhuma foto ainda"),
                                  waitLimit);
        QCOMPARE(control<QLabel>(dialog, "lblFotosGuardadas").text(), QStringLiteral("Fotos guardadas: 0"));
    }

    void aNewCodeReplacesTheOneThatPairs() {
        ui::PhonesDialog& dialog = openDialog(openActiveWindow());
        const QString before = dialog.pairingAddress();
        QTest::mouseClick(&control<QPushButton>(dialog, "btnNovoCodigo"), Qt::LeftButton);

        const QString after = dialog.pairingAddress();
        QVERIFY(after != before);
        QCOMPARE(QUrl(after).port(), QUrl(before).port());
        QCOMPARE(qrCodeRead(control<QLabel>(dialog, "lblCodigoQr")), after.toStdString());
        QCOMPARE(control<QLabel>(dialog, "lblEndereco").text(), after);
        // Both codes are tried against the same running service: the old one must be refused
        // although the port has not changed.
        QCOMPARE(openAddress(before).status, 403);
        QCOMPARE(openAddress(after).status, 303);
    }

    void stoppingEndsTheServiceAndForgetsThePhones_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Parar") << QStringLiteral("Parar");
        QTest::newRow("closing the dialog") << QStringLiteral("dialog");
        QTest::newRow("closing the window") << QStringLiteral("window");
    }
    void stoppingEndsTheServiceAndForgetsThePhones() {
        QFETCH(QString, how);
        ui::TfrmQuelmora& window = openActiveWindow();
        ui::PhonesDialog& dialog = openDialog(window);
        const QString address = dialog.pairingAddress();
        // Pairs a phone before stopping, so that there is a session whose loss can be checked.
        const std::string cookie = cookieOf(openAddress(address));
        QCOMPARE(getFrom(address, "/", cookie).status, 200);

        if (how == QStringLiteral("Parar")) {
            QPushButton& stop = control<QPushButton>(dialog, "btnParar");
            QTest::mouseClick(&stop, Qt::LeftButton);
            // Checked without waiting: the service must have stopped listening by the time the
            // click returns.
            QVERIFY(refusesConnections(address));
            QVERIFY(dialog.pairingAddress().isEmpty());
            QVERIFY(control<QLabel>(dialog, "lblCodigoQr").pixmap().isNull());
            QVERIFY(!control<QPushButton>(dialog, "btnNovoCodigo").isEnabled());
            QCOMPARE(stop.text(), QStringLiteral("Iniciar"));
            // Served again, the phone paired before must pair anew.
            QTest::mouseClick(&stop, Qt::LeftButton);
            QCOMPARE(stop.text(), QStringLiteral("Parar"));
            // The new address is used here only for its host and port. The old cookie gets 401
            // because sessions do not survive a stop.
            QCOMPARE(getFrom(dialog.pairingAddress(), "/", cookie).status, 401);
            return;
        }
        if (how == QStringLiteral("dialog"))
            dialog.close();
        else
            window.close();
        // The dialog goes away through the event loop, not within close(), so this waits for the
        // window to let go of it. `dialog` must not be used from here on; `address` is a copy and
        // stays good.
        QTRY_VERIFY_WITH_TIMEOUT(window.phonesDialog() == nullptr, waitLimit);
        QVERIFY(refusesConnections(address));
    }

    void aPortInUseIsNamedAndTheNextFreeOneServes_data() {
        QTest::addColumn<bool>("takesNextFree");
        QTest::newRow("the next free one") << true;
        QTest::newRow("that port only") << false;
    }
    void aPortInUseIsNamedAndTheNextFreeOneServes() {
        QFETCH(bool, takesNextFree);
        // Replaces what init() wrote, keeping its port and changing only what happens when that
        // port is taken.
        ui::writePhoneSettings({QString(), false, m_port, takesNextFree, false});
        ui::TfrmQuelmora& window = openActiveWindow();
        // Opened once to learn the address it shows, which another program then takes with the port.
        ui::PhonesDialog& first = openDialog(window);
        const QString address = control<QComboBox>(first, "cmbEndereco").currentText();
        first.close();
        QTRY_VERIFY_WITH_TIMEOUT(window.phonesDialog() == nullptr, waitLimit);

        // Taken only after the first dialog is gone, which would otherwise hold the port itself,
        // and before the second opens. It stays taken until the test returns.
        const PortTaken taken(address, m_port);
        ui::PhonesDialog& dialog = openDialog(window);
        QLabel& notice = control<QLabel>(dialog, "lblAviso");
        QVERIFY(notice.isVisible());
        if (takesNextFree) {
            QVERIFY(dialog.isServing());
            // The search starts right after the port asked for: if that is 40000, the page is
            // served on 40001.
            QCOMPARE(QUrl(dialog.pairingAddress()).port(), m_port + 1);
            QCOMPARE(notice.text(), QStringLiteral("A porta %1 está em uso; a página usa a porta %2.")
                                        .arg(m_port)
                                        .arg(m_port + 1));
            QCOMPARE(openAddress(dialog.pairingAddress()).status, 303);
        } else {
            QVERIFY(!dialog.isServing());
            QVERIFY2(notice.text().contains(
                         QStringLiteral("Não foi possível escutar em %1:%2").arg(address).arg(m_port)),
                     qPrintable(notice.text()));
            QVERIFY(dialog.pairingAddress().isEmpty());
            QCOMPARE(control<QPushButton>(dialog, "btnParar").text(), QStringLiteral("Iniciar"));
        }
    }

    void aPortTypedIsServedAndKept() {
        ui::TfrmQuelmora& window = openActiveWindow();
        ui::PhonesDialog& dialog = openDialog(window);
        const QString before = dialog.pairingAddress();
        const int chosen = freePort();
        QSpinBox& port = control<QSpinBox>(dialog, "spnPorta");
        port.setValue(chosen);
        // setValue does not emit editingFinished, which the spin box sends when the user presses
        // Enter or leaves it, so the test emits it to have the typed port applied.
        emit port.editingFinished();

        QCOMPARE(QUrl(dialog.pairingAddress()).port(), chosen);
        QVERIFY(refusesConnections(before));
        QCOMPARE(openAddress(dialog.pairingAddress()).status, 303);
        QCOMPARE(ui::readPhoneSettings().port, chosen);
    }

    void listeningOnEveryAddressKeepsTheAddressShown() {
        ui::PhonesDialog& dialog = openDialog(openActiveWindow());
        const QString shown = control<QComboBox>(dialog, "cmbEndereco").currentText();
        control<QCheckBox>(dialog, "chkTodas").setChecked(true);

        // "Every address" is nothing a phone could open, so the QR address must go on naming the
        // one chosen in the list.
        QCOMPARE(QUrl(dialog.pairingAddress()).host(), shown);
        QCOMPARE(openAddress(dialog.pairingAddress()).status, 303);
        // Loopback is served too, which it is not when only the address shown is listened on.
        QVERIFY(!refusesConnections(QStringLiteral("http://127.0.0.1:%1/").arg(m_port)));
        QVERIFY(ui::readPhoneSettings().listensOnAll);
    }

    // Ticked, HTTPS serves the page with the program's own certificate: the QR address is https://, a phone
    // that takes the certificate pairs with a Secure cookie, and plain HTTP gets nothing there.
    void httpsServesWithItsOwnCertificateAndIsKept() {
        ui::PhonesDialog& dialog = openDialog(openActiveWindow());
        control<QCheckBox>(dialog, "chkHttps").setChecked(true);
        const QUrl address(dialog.pairingAddress());
        QCOMPARE(address.scheme(), QStringLiteral("https"));
        QCOMPARE(qrCodeRead(control<QLabel>(dialog, "lblCodigoQr")), dialog.pairingAddress().toStdString());

        httplib::SSLClient phone(address.host().toStdString(), address.port());
        // The certificate is the program's own and no authority vouches for it, so the client
        // would reject it. Turning the check off stands for the user who accepts the browser's
        // warning.
        phone.enable_server_certificate_verification(false);
        const httplib::Result paired = phone.Get(address.path().toStdString());
        // A failed request gives an empty result, so this must come before anything is read
        // through `paired`.
        QVERIFY(paired);
        QCOMPARE(paired->status, 303);
        QVERIFY(paired->get_header_value("Set-Cookie").find("; Secure") != std::string::npos);
        // The same host, port and code over plain HTTP: no reply comes back, and the raw
        // connection reports that by throwing.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 openAddress(dialog.pairingAddress().replace(QStringLiteral("https://"),
                                                                             QStringLiteral("http://"))));
        QVERIFY(ui::readPhoneSettings().usesHttps);

        control<QCheckBox>(dialog, "chkHttps").setChecked(false);
        QCOMPARE(QUrl(dialog.pairingAddress()).scheme(), QStringLiteral("http"));
        QCOMPARE(openAddress(dialog.pairingAddress()).status, 303);
    }

    // The list's row, the preview, the details page on that product and the count follow a picture a phone
    // stored; the window's own connection sends nothing meanwhile.
    void theWindowFollowsAPhonesStore_data() {
        QTest::addColumn<bool>("withoutPictureOnly");
        QTest::newRow("every product listed") << false;
        QTest::newRow("SEM IMAGEM") << true;
    }
    void theWindowFollowsAPhonesStore() {
        QFETCH(bool, withoutPictureOnly);
        const auto reloadFixture = fixtureReloadedAtEnd();
        ui::TfrmQuelmora& window = openActiveWindow();
        window.CheckBox1->setChecked(withoutPictureOnly);
        QVERIFY(settled(window));
        // Loads the product into the details page while it has no picture, so that page holds
        // something out of date when the phone's store is told.
        m_fw->doubleClickProduct(fixture::conditionerNoPicture);
        QVERIFY(settled(window));
        QVERIFY(window.img2->picture().isEmpty());
        window.PageControl1->setCurrentWidget(window.TabSheet2);
        QVERIFY(settled(window));
        const QString countBefore = window.lblSemImagem->text();
        ui::PhonesDialog& dialog = openDialog(window);

        // The row must be in the table before the signal, because the window looks the picture up
        // when it hears of it. The log is cleared just after, so that it covers only the window's
        // reaction.
        storeMagentaPictureElsewhere(fixture::conditionerNoPicture);
        m_log.clear();
        const unsigned long windowConnection = window.UniConnection1.serverThreadId();
        QVERIFY(windowConnection != 0);
        tellOfPhoneStore(dialog, fixture::conditionerNoPicture);

        // The changed count is the sign that the window has taken up the signal. settled() alone
        // could return before the queued signal had even been delivered.
        QTRY_VERIFY_WITH_TIMEOUT(window.lblSemImagem->text() != countBefore, waitLimit);
        QVERIFY(settled(window));
        // The label begins with the number, so the part before the first space is compared: from
        // "7 ..." it must go to "6 ...".
        QCOMPARE(window.lblSemImagem->text().section(u' ', 0, 0).toInt(),
                 countBefore.section(u' ', 0, 0).toInt() - 1);
        if (withoutPictureOnly) {
            // With the filter on, a product that now has a picture no longer belongs in the list,
            // so it has no row.
            QCOMPARE(m_fw->rowOf(fixture::conditionerNoPicture), -1);
        } else {
            QCOMPARE(window.qryLista.fieldByName("codprod").text(),
                     std::to_string(fixture::conditionerNoPicture));
            QVERIFY(test::closeTo(test::shownColour(window.Image1), magenta));
        }
        window.PageControl1->setCurrentWidget(window.TabSheet1);
        QVERIFY(test::closeTo(test::shownColour(window.img2), magenta));
        QCOMPARE(window.qryImagePro.recordCount(), 1);
        // Read last, so it also covers the switch to the details page, which must not fetch the
        // picture again over the window's connection.
        QCOMPARE(m_log.statementsOn(windowConnection), 0);
        QVERIFY(dialogs().messages.empty());
    }

    // The product's first picture text as the table holds it, byte for byte; empty when it has none.
    QByteArray storedBytes(int codprod) {
        // HEX carries the bytes unchanged through a text result. IFNULL turns a missing row or a
        // NULL into '', so both look the same as an empty picture here.
        return QByteArray::fromHex(QByteArray::fromStdString(
            m_admin.scalar("SELECT IFNULL((SELECT HEX(foto) FROM beleza.fotoproduto WHERE codprod=" +
                           std::to_string(codprod) + " ORDER BY codigo LIMIT 1), '')")));
    }

    // Ctrl+Z on the window undoes a phone's store, the newest change, as it undoes its own: the text before
    // comes back byte for byte and the window shows it; a picture changed since is left as it is, and said
    // so.
    void ctrlZUndoesAPhonesStore_data() {
        QTest::addColumn<int>("codprod");
        QTest::addColumn<bool>("changedSince");
        QTest::addColumn<QString>("undoText");
        QTest::newRow("replacement") << fixture::soapJpeg << false
                                     << QStringLiteral("Desfazer troca da imagem do produto 101");
        QTest::newRow("addition")
            << fixture::conditionerNoPicture << false
            << QStringLiteral("Desfazer inclusão da imagem do produto %1").arg(fixture::conditionerNoPicture);
        QTest::newRow("changed since the phone's store")
            << fixture::soapJpeg << true << QStringLiteral("Desfazer troca da imagem do produto 101");
    }
    void ctrlZUndoesAPhonesStore() {
        QFETCH(int, codprod);
        QFETCH(bool, changedSince);
        QFETCH(QString, undoText);
        const auto reloadFixture = fixtureReloadedAtEnd();
        ui::TfrmQuelmora& window = openActiveWindow();
        m_fw->doubleClickProduct(codprod);
        QVERIFY(settled(window));
        const QByteArray before = storedBytes(codprod);
        ui::PhonesDialog& dialog = openDialog(window);

        QCOMPARE(storeFromPhone(pairPhone(dialog.pairingAddress()), codprod, magentaJpeg()).status, 200);
        // The action's new text shows that the window has recorded the store as its newest change;
        // before that, Ctrl+Z would have nothing of the phone's to undo.
        QTRY_COMPARE_WITH_TIMEOUT(window.actDesfazer->text(), undoText, waitLimit);
        QTRY_VERIFY_WITH_TIMEOUT(test::closeTo(test::shownColour(window.img2), magenta), waitLimit);
        QVERIFY(settled(window));
        // One more character, written over another connection, is enough for the stored text to
        // differ from what the phone stored, and the window is not told of it.
        if (changedSince)
            m_admin.execute("UPDATE beleza.fotoproduto SET foto = CONCAT(foto, 'x') WHERE codprod=" +
                            std::to_string(codprod));
        const QByteArray changed = storedBytes(codprod);

        // The phones' dialog may be the active window at this point, and the shortcut would then
        // not reach the main one.
        window.activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &window, waitLimit);
        window.PageControl1->setCurrentWidget(window.TabSheet1);
        // The focus goes to a button because a text field would take Ctrl+Z for its own undo.
        window.btnBuscarImagem->setFocus();
        QTest::keyClick(window.btnBuscarImagem, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(settled(window));
        // Holds in both cases: an undo that is refused is used up too and cannot be tried again.
        QVERIFY(!window.actDesfazer->isEnabled());
        if (changedSince) {
            QCOMPARE(
                m_fw->messageTexts(),
                QStringList{QStringLiteral("A imagem do produto 101 foi alterada por outro usuário depois "
                                           "da troca; nada foi desfeito.")});
            QCOMPARE(storedBytes(codprod), changed);
            return;
        }
        QVERIFY(dialogs().messages.empty());
        QCOMPARE(storedBytes(codprod), before);
        // storedBytes() cannot tell a missing row from an empty one, so the rows are counted:
        // undoing an addition must delete the row and not just blank it.
        if (before.isEmpty()) {
            QCOMPARE(m_admin.scalar("SELECT COUNT(*) FROM beleza.fotoproduto WHERE codprod=" +
                                    std::to_string(codprod)),
                     "0");
            QVERIFY(window.img2->picture().isEmpty());
        } else {
            // The table was compared above; this compares the window's own copy of the row, which
            // must have been brought back as well.
            QCOMPARE(QByteArray::fromStdString(window.qryImagePro.fieldByName("foto").text()), before);
            QVERIFY(!test::closeTo(test::shownColour(window.img2), magenta));
        }
    }
};

QUELMORA_WINDOW_TEST_MAIN(PhonesDialogTest)
#include "PhonesDialogTest.moc"
