/*
 * Drives a real window through attaching a picture while a fake barcode reader, a shell script
 * that only sleeps, sets how long the search lasts. An event filter on the application notices the
 * progress dialog when it shows and can act on it from inside the wait, since the attach call
 * returns only once the wait is over. The tests then compare what was seen during the wait with
 * the window and the database afterwards. The watch must be created just before the attach,
 * because its clock starts with it.
 */
#include "FixtureWindow.h"
#include "WindowTestMain.h"
#include "seed/Fixture.h"
#include "seed/SamplePictures.h"
#include "ui/AttachBarcodeCheck.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <functional>

using namespace quelmora;
namespace fixture = seed::fixture;
using namespace std::chrono_literals;

namespace {

// Records whether the barcode notice showed, and what it said; `whenShown` acts on it as the user would.
class NoticeWatch : public QObject {
public:
    // Installed on the application object, the filter sees the events of every object in the GUI
    // thread, so the dialog is found without a pointer to it. The destructor takes the filter off
    // again.
    explicit NoticeWatch(std::function<void(QProgressDialog&)> whenShown = {})
        : m_whenShown(std::move(whenShown)) {
        qApp->installEventFilter(this);
        sinceStart.start();
    }
    ~NoticeWatch() override { qApp->removeEventFilter(this); }

    bool shown = false;
    QString text;
    QElapsedTimer sinceStart;
    std::chrono::milliseconds shownAfter{0};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* notice = qobject_cast<QProgressDialog*>(watched);
        // Only the first showing is recorded, so a later one cannot overwrite the text or the
        // time.
        if (notice && event->type() == QEvent::Show && !shown) {
            shown = true;
            text = notice->labelText();
            shownAfter = std::chrono::milliseconds(sinceStart.elapsed());
            // The action runs 50 ms later from the event loop, not inside the show event itself.
            // With the notice as context object, the timer does nothing if the dialog is destroyed
            // first.
            if (m_whenShown)
                QTimer::singleShot(50ms, notice, [this, notice] { m_whenShown(*notice); });
        }
        // False lets the event go on to its receiver; the watch only looks.
        return false;
    }

private:
    std::function<void(QProgressDialog&)> m_whenShown;
};

// A failed check returns from this function only: the click is skipped and the calling test goes
// on to its own comparisons.
void pressCancelar(QProgressDialog& notice) {
    const auto buttons = notice.findChildren<QPushButton*>();
    QVERIFY(!buttons.isEmpty());
    QCOMPARE(buttons.first()->text(), QStringLiteral("Cancelar"));
    QTest::mouseClick(buttons.first(), Qt::LeftButton);
}

} // namespace

// The barcode question of an attach waits for the reader with the window's events going on: a slow reader
// is said after a moment, and the user may cancel the attach.
class AttachBarcodeWaitTest : public QObject, public test::WindowTestCase {
    Q_OBJECT

    QTemporaryDir m_folder;

    // A reader program that answers nothing after `delay`: the search finds no barcode.
    barcode::BarcodeSearch readerTaking(std::chrono::milliseconds delay) {
        const QString path = m_folder.filePath(QStringLiteral("reader-%1ms").arg(delay.count()));
        QFile script(path);
        if (!script.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the reader");
        // The delay becomes seconds for sleep: 900 ms is written as "sleep 0.9". The file must be
        // closed before it is run, so that its content is flushed and it is not still open for
        // writing.
        script.write(QStringLiteral("#!/bin/sh\nsleep %1\n").arg(delay.count() / 1000.0).toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        // The 10 s limit is above the longest delay used here, 4 s, so the search does not end by
        // its time limit.
        return barcode::BarcodeSearch(path, 10s);
    }

    QString pictureFile() {
        const QString path = m_folder.filePath(QStringLiteral("foto.jpg"));
        const std::vector<std::uint8_t> bytes = seed::encodeJpeg(QImage(40, 30, QImage::Format_RGB32), 90);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }

    // Counts in the database itself, not through the window, so it shows what was really stored.
    int pictureRowsOf(int codprod) {
        return std::stoi(m_admin.scalar("SELECT COUNT(*) FROM beleza.fotoproduto WHERE codprod=" +
                                        std::to_string(codprod)));
    }

private slots:
    void theWaitIsSaidOnlyWhenItLasts_data() {
        QTest::addColumn<int>("readerMs");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("noticeShown");
        QTest::addColumn<bool>("stored");
        QTest::newRow("a quick reader") << 30 << false << false << true;
        QTest::newRow("a slow reader") << 900 << false << true << true;
        // Four seconds leave a wide margin between a prompt cancel and a wait for the reader's
        // end.
        QTest::newRow("a slow reader, cancelled") << 4000 << true << true << false;
    }
    void theWaitIsSaidOnlyWhenItLasts() {
        QFETCH(int, readerMs);
        QFETCH(bool, cancel);
        QFETCH(bool, noticeShown);
        QFETCH(bool, stored);
        // Held in a variable until the test returns, since the attach can add a picture row to the
        // fixture that the other cases also use.
        const auto reload = fixtureReloadedAtEnd();
        test::WindowOptions options;
        options.barcodeSearch = readerTaking(std::chrono::milliseconds(readerMs));
        test::FixtureWindow& fw = openWindow(std::move(options));
        fw.window.qryLista.locate("codprod", std::to_string(fixture::conditionerNoPicture));
        const QString file = pictureFile();

        NoticeWatch watch(cancel ? pressCancelar : std::function<void(QProgressDialog&)>());
        fw.attach(file);
        const auto attachTook = std::chrono::milliseconds(watch.sinceStart.elapsed());

        QCOMPARE(watch.shown, noticeShown);
        if (noticeShown) {
            QCOMPARE(watch.text, QStringLiteral("Procurando código de barras na foto..."));
            // The clock started before the attach did, so the measured time cannot be shorter than
            // the delay the notice really had.
            QVERIFY(watch.shownAfter >= ui::AttachBarcodeCheck::noticeDelay);
        }
        // The product starts without a picture, so the count alone tells a stored attach (1) from
        // a cancelled one (0).
        QCOMPARE(pictureRowsOf(fixture::conditionerNoPicture), stored ? 1 : 0);
        QVERIFY(fw.dialogs.messages.empty());
        // Cancelling ends the attach at once, without waiting for the reader.
        if (cancel)
            QVERIFY(attachTook < std::chrono::milliseconds(readerMs));
        QVERIFY(!fw.window.findChild<QProgressDialog*>());
    }

    // The window's other handlers stay out of the attach under way: a command is dropped, and a search asked
    // for runs once the attach is done.
    void otherHandlersWaitForTheAttach() {
        const auto reload = fixtureReloadedAtEnd();
        test::WindowOptions options;
        options.barcodeSearch = readerTaking(900ms);
        test::FixtureWindow& fw = openWindow(std::move(options));
        fw.window.qryLista.locate("codprod", std::to_string(fixture::conditionerNoPicture));
        const int listedBefore = fw.window.qryLista.recordCount();
        // No list has -1 records, so if the callback never runs the comparison below fails instead
        // of passing by chance.
        int listedDuringWait = -1;
        std::string currentDuringWait;
        // Runs while fw.attach() is still waiting, so the locals it captures by reference are
        // alive. Both the click and the typed text would change the list or its current record if
        // they were handled at once.
        NoticeWatch watch([&](QProgressDialog&) {
            QTest::mouseClick(fw.window.btnProximoSemImagem, Qt::LeftButton);
            fw.window.Edit1->setText(QStringLiteral("SAB"));
            listedDuringWait = fw.window.qryLista.recordCount();
            currentDuringWait = fw.window.qryLista.fieldByName("codprod").text();
        });
        fw.attach(pictureFile());

        QVERIFY(watch.shown);
        QCOMPARE(listedDuringWait, listedBefore);
        QCOMPARE(currentDuringWait, std::to_string(fixture::conditionerNoPicture));
        // The picture went to the product that was current when the attach began.
        QCOMPARE(pictureRowsOf(fixture::conditionerNoPicture), 1);
        QVERIFY(fw.dialogs.messages.empty());
        // Read straight after the attach returns: by then the search for "SAB" has run and left
        // one product, the soap.
        QCOMPARE(fw.window.qryLista.recordCount(), 1);
        QCOMPARE(fw.window.qryLista.fieldByName("codprod").text(), std::to_string(fixture::soapJpeg));
    }
};

QUELMORA_WINDOW_TEST_MAIN(AttachBarcodeWaitTest)
#include "AttachBarcodeWaitTest.moc"
