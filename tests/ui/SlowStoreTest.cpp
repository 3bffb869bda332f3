#include "FixtureWindow.h"
#include "ProgramFolder.h"
#include "SlowLink.h"
#include "WindowTestMain.h"
#include "images/Base64.h"
#include "images/ImageText.h"
#include "seed/Fixture.h"
#include "seed/SamplePictures.h"
#include "ui/ConnectionNotice.h"
#include "ui/ImageControl.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace quelmora;
namespace fixture = seed::fixture;

namespace {

// A phone's photo of a little over 10 MB: 6100x4550 with fine grain, as a JPEG of quality 95.
const std::vector<std::uint8_t>& largePhoto() {
    static const std::vector<std::uint8_t> photo = seed::encodeJpeg(seed::drawPhoto(7, 6100, 4550), 95);
    return photo;
}

// What the window shows while the attach's handler runs, looked at every few milliseconds by a timer that
// only fires when the window's thread takes its events; `whileWriting` acts as the user would, once, while
// "Gravando..." shows, from the moment its bar passes `fromPercent`.
class WritingWatch {
public:
    WritingWatch(ui::TfrmQuelmora& window, std::function<void()> whileWriting = {}, int fromPercent = 0)
        : m_window(window)
        , m_whileWriting(std::move(whileWriting))
        , m_fromPercent(fromPercent) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start(15);
    }

    int looksWhileWriting = 0;
    std::set<int> progressShown;

private:
    void look() {
        auto* writing = m_window.findChild<QLabel*>(QStringLiteral("lblGravando"));
        auto* progress = m_window.findChild<QProgressBar*>(QStringLiteral("pbGravando"));
        if (!writing || !writing->isVisible())
            return;
        ++looksWhileWriting;
        const int percent = progress && progress->isVisible() ? progress->value() : 0;
        if (progress && progress->isVisible())
            progressShown.insert(percent);
        if (m_whileWriting && percent >= m_fromPercent)
            std::exchange(m_whileWriting, nullptr)();
    }

    ui::TfrmQuelmora& m_window;
    std::function<void()> m_whileWriting;
    int m_fromPercent;
    QTimer m_timer;
};

} // namespace

// The window's writes of pictures go over a link of 40 ms and 20 Mbit/s, on a connection of their own: the
// window shows "Gravando..." and how far a large picture has gone, keeps taking events meanwhile, and shows
// in the end only what the database holds.
class SlowStoreTest : public QObject, test::WindowTestCase {
    Q_OBJECT

    QTemporaryDir m_files;
    test::ProgramFolder m_program;
    std::unique_ptr<quelmora::testing::SlowLink> m_link;

    QString writePhoto(const QString& name, const std::vector<std::uint8_t>& bytes) {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
                static_cast<qint64>(bytes.size()))
            throw std::runtime_error("cannot write " + path.toStdString());
        return path;
    }

    QString writeLargePhoto() { return writePhoto(QStringLiteral("foto-grande.jpg"), largePhoto()); }

    std::string storedText(int codprod) {
        return m_admin.scalar("SELECT foto FROM beleza.fotoproduto WHERE codprod=" + std::to_string(codprod));
    }

    // `barcodeSearch`: the window's own, unless a test needs another.
    test::FixtureWindow& openWindowOverTheLink(std::optional<barcode::BarcodeSearch> barcodeSearch = {}) {
        m_program.write(m_link->host() + "\r\n");
        test::WindowOptions options;
        options.serverFilePlaces = m_program.places();
        options.connection.port = m_link->port();
        options.barcodeSearch = std::move(barcodeSearch);
        return openWindow(std::move(options));
    }

    int pictureRowCount(int codprod) {
        return std::stoi(m_admin.scalar("SELECT COUNT(*) FROM beleza.fotoproduto WHERE codprod=" +
                                        std::to_string(codprod)));
    }

private slots:
    void initTestCase() {
        m_link = std::make_unique<quelmora::testing::SlowLink>(
            std::string(qgetenv("QUELMORA_TEST_DATABASE").constData()) + "/mysqld.sock");
        static_cast<void>(largePhoto());
    }

    // The photo is stored whole while the window shows its progress and takes what is typed meanwhile: the
    // search typed runs once the store is done.
    void aLargePhotoIsStoredWhileTheWindowAnswers() {
        const auto reload = fixtureReloadedAtEnd();
        test::FixtureWindow& fw = openWindowOverTheLink();
        fw.doubleClickProduct(fixture::conditionerNoPicture);
        const QString photo = writeLargePhoto();
        WritingWatch watch(fw.window, [&] { QTest::keyClicks(fw.window.Edit1, "SAB"); });
        fw.attach(photo);

        QVERIFY2(fw.dialogs.messages.empty(), qPrintable(fw.messageTexts().join('\n')));
        QCOMPARE(storedText(fixture::conditionerNoPicture), images::EncodeBase64(largePhoto()));
        QVERIFY(!fw.window.img2->picture().isEmpty());
        QCOMPARE(fw.window.img2->picture().size(), QSize(6100, 4550));
        QVERIFY(watch.looksWhileWriting > 10);
        QVERIFY2(std::any_of(watch.progressShown.begin(), watch.progressShown.end(),
                             [](int percent) { return percent > 0 && percent < 100; }),
                 "no share of the photo was shown on its way");
        QVERIFY(!fw.window.findChild<QLabel*>(QStringLiteral("lblGravando"))->isVisible());
        QCOMPARE(fw.window.Edit1->text(), QStringLiteral("SAB"));
        QTRY_VERIFY(!fw.window.hasWorkUnderWay());
        for (int row = 0; row < fw.window.DBGrid1->model()->rowCount(); ++row)
            QVERIFY(fw.window.DBGrid1->model()->index(row, 1).data().toString().contains(u"SAB"));
    }

    // A second "Buscar Imagem" while the first one's photo is on its way is held back: one picture row, and
    // the second file is never asked for.
    void aSecondAttachWaitsForTheFirst() {
        const auto reload = fixtureReloadedAtEnd();
        test::FixtureWindow& fw = openWindowOverTheLink();
        fw.doubleClickProduct(fixture::conditionerNoPicture);
        const QString photo = writeLargePhoto();
        WritingWatch watch(fw.window, [&] { fw.attach(photo); });
        fw.attach(photo);

        QVERIFY2(fw.dialogs.messages.empty(), qPrintable(fw.messageTexts().join('\n')));
        QCOMPARE(pictureRowCount(fixture::conditionerNoPicture), 1);
        QCOMPARE(fw.dialogs.pictureAnswers.size(), 1u);
    }

    // While the photo is on its way the user opens another product and attaches a picture to it: both are
    // stored whole, the photo's product stays held back meanwhile, and the window ends on the product the
    // user went to, showing its new picture.
    void anotherProductIsAttachedWhileAPhotoIsOnItsWay() {
        const auto reload = fixtureReloadedAtEnd();
        // The user goes on once the photo's barcodes allowed it: here at once, a reader that cannot start
        // finding none, however busy the machine.
        test::FixtureWindow& fw = openWindowOverTheLink(barcode::BarcodeSearch(
            m_files.filePath(QStringLiteral("sem-leitor")), barcode::BarcodeSearch::defaultTimeLimit));
        fw.doubleClickProduct(fixture::conditionerNoPicture);
        const QString photo = writeLargePhoto();
        const std::vector<std::uint8_t> small = seed::encodeJpeg(seed::drawPhoto(3, 640, 480), 90);
        const QString smallPhoto = writePhoto(QStringLiteral("foto-pequena.jpg"), small);
        bool heldBack = false;
        WritingWatch watch(
            fw.window,
            [&] {
                fw.attach(photo);
                heldBack = fw.dialogs.pictureAnswers.size() == 1;
                fw.dialogs.pictureAnswers.clear();
                fw.doubleClickProduct(fixture::soapJpeg);
                fw.attach(smallPhoto);
            },
            40);
        fw.attach(photo);

        QVERIFY2(fw.dialogs.messages.empty(), qPrintable(fw.messageTexts().join('\n')));
        QVERIFY(heldBack);
        QCOMPARE(storedText(fixture::conditionerNoPicture), images::EncodeBase64(largePhoto()));
        QCOMPARE(storedText(fixture::soapJpeg), images::EncodeBase64(small));
        QVERIFY(fw.dialogs.pictureAnswers.empty());
        QCOMPARE(fw.window.DBText1->text(), QString::number(fixture::soapJpeg));
        QCOMPARE(fw.window.img2->picture().size(), QSize(640, 480));
        QTRY_VERIFY(!fw.window.hasWorkUnderWay());
        QCOMPARE(fw.window.DBGrid1->model()->index(fw.window.qryLista.currentRow(), 0).data().toInt(),
                 fixture::soapJpeg);
    }

    // A photo attached to another product while a smaller one replaces a picture is stored after it: Ctrl+Z
    // undoes that newest change, although the first attach's wait ends last.
    void ctrlZUndoesTheStoreThatEndedLast() {
        const auto reload = fixtureReloadedAtEnd();
        test::FixtureWindow& fw = openWindowOverTheLink(barcode::BarcodeSearch(
            m_files.filePath(QStringLiteral("sem-leitor")), barcode::BarcodeSearch::defaultTimeLimit));
        const std::string soapBefore = storedText(fixture::soapJpeg);
        fw.doubleClickProduct(fixture::lipstickBmp);
        const std::vector<std::uint8_t> medium = seed::encodeJpeg(seed::drawPhoto(5, 3000, 2250), 95);
        const QString mediumPhoto = writePhoto(QStringLiteral("foto-media.jpg"), medium);
        const QString photo = writeLargePhoto();
        WritingWatch watch(
            fw.window,
            [&] {
                fw.doubleClickProduct(fixture::soapJpeg);
                fw.attach(photo);
            },
            20);
        fw.attach(mediumPhoto);

        QVERIFY2(fw.dialogs.messages.empty(), qPrintable(fw.messageTexts().join('\n')));
        QCOMPARE(storedText(fixture::soapJpeg), images::EncodeBase64(largePhoto()));
        QCOMPARE(fw.window.actDesfazer->text(),
                 QStringLiteral("Desfazer troca da imagem do produto %1").arg(fixture::soapJpeg));
        QTRY_VERIFY(!fw.window.hasWorkUnderWay());
        QTest::keyClick(fw.window.btnBuscarImagem, Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(!fw.window.hasWorkUnderWay());

        QVERIFY2(fw.dialogs.messages.empty(), qPrintable(fw.messageTexts().join('\n')));
        QCOMPARE(storedText(fixture::soapJpeg), soapBefore);
        QCOMPARE(storedText(fixture::lipstickBmp), images::EncodeBase64(medium));
    }

    // The server goes away while the photo is on its way: one "Erro: " box, nothing stored, the details
    // page shows no picture the database does not hold, and the list, which cannot be read again, keeps its
    // rows while the listing page says the server is lost.
    void theServerGoneDuringTheStoreIsReportedOnce() {
        const auto reload = fixtureReloadedAtEnd();
        test::FixtureWindow& fw = openWindowOverTheLink();
        const int listed = fw.window.qryLista.recordCount();
        fw.doubleClickProduct(fixture::conditionerNoPicture);
        const QString photo = writeLargePhoto();
        {
            const auto startAgain = qScopeGuard([this] { startServer(); });
            WritingWatch watch(fw.window, [] { stopServer(); });
            fw.attach(photo);
            QTRY_VERIFY(!fw.window.hasWorkUnderWay());

            QVERIFY(fw.window.qryLista.isOpen());
            QCOMPARE(fw.window.qryLista.recordCount(), listed);
            const auto* notice = fw.window.Panel1->findChild<ui::ConnectionNotice*>();
            QVERIFY(notice->isVisibleTo(fw.window.Panel1));
            QVERIFY2(notice->fullText().startsWith(
                         QStringLiteral("Sem conexão com %1: ").arg(QString::fromStdString(m_link->host()))),
                     qPrintable(notice->fullText()));
        }

        QCOMPARE(fw.dialogs.messages.size(), 1u);
        QVERIFY2(fw.dialogs.messages[0].text.startsWith(QStringLiteral("Erro: ")),
                 qPrintable(fw.dialogs.messages[0].text));
        QVERIFY(fw.window.img2->picture().isEmpty());
        QCOMPARE(pictureRowCount(fixture::conditionerNoPicture), 0);
    }

    // With "Reduzir fotos maiores que N pixels ao anexar" on, the photo is stored as the reduced JPEG, and
    // the details page shows it.
    void aReducedPhotoIsStoredOverTheLink() {
        const auto reload = fixtureReloadedAtEnd();
        test::FixtureWindow& fw = openWindowOverTheLink();
        // The setting is the user's, kept between runs: it goes back to how the program ships it.
        const auto settingBack = qScopeGuard([&] {
            fw.window.spnLadoMaximo->setValue(1600);
            fw.window.chkReduzirFotos->setChecked(false);
        });
        fw.window.spnLadoMaximo->setValue(800);
        fw.window.chkReduzirFotos->setChecked(true);
        fw.doubleClickProduct(fixture::conditionerNoPicture);
        fw.attach(writeLargePhoto());

        QVERIFY2(fw.dialogs.messages.empty(), qPrintable(fw.messageTexts().join('\n')));
        const std::string stored = m_admin.scalar("SELECT foto FROM beleza.fotoproduto WHERE codprod=" +
                                                  std::to_string(fixture::conditionerNoPicture));
        const images::Picture reduced = images::pictureFromBase64(stored, QSize(1, 1));
        QVERIFY(reduced.kind() == images::PictureKind::Jpeg);
        QCOMPARE(reduced.size().width(), 800);
        QCOMPARE(fw.window.img2->picture().size(), reduced.size());
    }
};

QUELMORA_WINDOW_TEST_MAIN(SlowStoreTest)
#include "SlowStoreTest.moc"
