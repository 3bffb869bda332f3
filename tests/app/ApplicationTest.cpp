/*
 * Checks how errors become report texts and message boxes, how an early end request reaches the
 * event loop, how picture filters are rewritten for Qt, and how a question is answered from the
 * keyboard. Errors are thrown inside `guarded` and the result is read back from a
 * RecordingDialogs, so no box appears. The last test opens a real QMessageBox instead and answers
 * it from a timer, because the call that shows it blocks.
 */
#include "app/Application.h"

#include "RecordingDialogs.h"
#include "app/ErrorReport.h"
#include "app/QtDialogs.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <exception>
#include <stdexcept>

using namespace quelmora;

namespace {

// Builds a chain three deep: `outer` is what a catch sees first, and `inner` is reached only by
// unwrapping twice.
std::exception_ptr nestedError(const char* outer, const char* middle, const char* inner) {
    try {
        try {
            try {
                throw std::runtime_error(inner);
            } catch (...) {
                // Must run inside the catch block: throw_with_nested takes the exception being
                // handled there as the nested one.
                std::throw_with_nested(std::runtime_error(middle));
            }
        } catch (...) {
            std::throw_with_nested(std::runtime_error(outer));
        }
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

// Rethrows so that the report gets the exception as a handler would, with its nested ones still
// attached. `error` must not be null, which rethrow_exception does not accept.
QString reportTextOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return app::errorReportText(e);
    }
    return {};
}

} // namespace

class ApplicationTest : public QObject {
    Q_OBJECT
private slots:
    // A full stop is added only when the last character's code is above that of the full stop, 46.
    // So "/" (47) and "2" (50) get one, while "!" (33), ")" (41), "-" (45), a blank (32) and a
    // line break (10) leave the message as it is.
    void fullStopRule_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain message gets a full stop") << "Bitmap image is not valid"
                                                        << "Bitmap image is not valid.";
        QTest::newRow("already ends in a full stop") << "Stream read error."
                                                     << "Stream read error.";
        QTest::newRow("empty stays empty") << ""
                                           << "";
        QTest::newRow("exclamation mark is below the full stop") << "Erro!"
                                                                 << "Erro!";
        QTest::newRow("closing parenthesis is below the full stop") << "code (42)"
                                                                    << "code (42)";
        QTest::newRow("hyphen is below the full stop") << "a-"
                                                       << "a-";
        QTest::newRow("trailing blank is below the full stop") << "blank "
                                                               << "blank ";
        QTest::newRow("line break is below the full stop") << "line\n"
                                                           << "line\n";
        QTest::newRow("slash is above the full stop") << "path/"
                                                      << "path/.";
        QTest::newRow("digit is above the full stop") << "error 2002"
                                                      << "error 2002.";
        QTest::newRow("accented letter") << QStringLiteral("Arquivo SYS.TXT não encontrado")
                                         << QStringLiteral("Arquivo SYS.TXT não encontrado.");
        QTest::newRow("ends in an accented capital") << QStringLiteral("AÇÃO") << QStringLiteral("AÇÃO.");
    }
    void fullStopRule() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // toStdString gives UTF-8, so the accented rows match only if the report reads the
        // exception's bytes as UTF-8.
        QCOMPARE(app::errorReportText(std::runtime_error(message.toStdString())), shown);
    }

    void innermostMessageIsShown() {
        // The full stop rule applies to the innermost message too: it ends in "d", so one is
        // added.
        QCOMPARE(reportTextOf(nestedError("outer", "middle", "qryLista: Field 'ean13' not found")),
                 QStringLiteral("qryLista: Field 'ean13' not found."));
    }

    void defaultReportShowsBoxCaptionedWithTitle() {
        test::RecordingDialogs dialogs;
        app::Application application(dialogs, QStringLiteral("Quelmora"));
        application.guarded([] { throw std::runtime_error("Bitmap image is not valid"); });
        // A failed QCOMPARE leaves the test here, so messages[0] is not read from an empty list.
        QCOMPARE(dialogs.messages.size(), 1u);
        QCOMPARE(dialogs.messages[0].text, QStringLiteral("Bitmap image is not valid."));
        QCOMPARE(dialogs.messages[0].caption, QStringLiteral("Quelmora"));
        QVERIFY(dialogs.messages[0].icon == app::MessageIcon::Error);
    }

    void silentAbortIsNotShown() {
        test::RecordingDialogs dialogs;
        app::Application application(dialogs, QStringLiteral("Quelmora"));
        application.guarded([] { throw app::SilentAbort(); });
        QVERIFY(dialogs.messages.empty());
        // A second action shows that the abort ended only its own call and that later ones still
        // run.
        bool ranAfter = false;
        application.guarded([&] { ranAfter = true; });
        QVERIFY(ranAfter);
    }

    // QCoreApplication::exit does nothing before a loop runs, so a request made this early has to
    // be kept until exec starts.
    void endRequestBeforeTheLoopEndsItAsSoonAsItStarts() {
        test::RecordingDialogs dialogs;
        app::Application application(dialogs, QStringLiteral("Quelmora"));
        application.terminate();
        QVERIFY(application.isTerminating());
        // Keeps a lost request from hanging the test: the loop would then end after 5 s with code
        // 1, and the comparison with 0 fails.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(clock.elapsed() < 2000);
    }

    void pictureFilterForTheFileDialog() {
        // The input alternates description and patterns between bars; Qt wants "description
        // (patterns)" joined by ";;". Semicolons become blanks, the trailing one leaves nothing
        // behind, and repeated patterns are kept. A description that already shows its pattern, as
        // "Bitmaps (*.bmp)", gets the parentheses a second time.
        QCOMPARE(
            app::qtFileFilter(
                QStringLiteral("TODAS Bitmaps e JPEG|*.jpg;*.jpeg;*.jpg;*.jpeg;*.bmp;|JPEG Image "
                               "File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp")),
            QStringLiteral("TODAS Bitmaps e JPEG (*.jpg *.jpeg *.jpg *.jpeg *.bmp);;JPEG Image File (*.jpeg) "
                           "(*.jpeg);;Bitmaps (*.bmp) (*.bmp)"));
    }

    void aQuestionThatGoesOnTakesEnterForSim_data() {
        QTest::addColumn<bool>("ticksStopAsking");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<bool>("stopsAsking");
        QTest::newRow("Enter") << false << int(Qt::Key_Return) << true << false;
        QTest::newRow("Enter, not asking again") << true << int(Qt::Key_Return) << true << true;
        QTest::newRow("Escape") << false << int(Qt::Key_Escape) << false << false;
        // Not asking again would mean going on without asking: with "Não" the box counts for nothing.
        QTest::newRow("Escape, not asking again") << true << int(Qt::Key_Escape) << false << false;
    }
    // The box as the desktop shows it, answered by the keyboard while it is up.
    void aQuestionThatGoesOnTakesEnterForSim() {
        QFETCH(bool, ticksStopAsking);
        QFETCH(int, key);
        QFETCH(bool, goesOn);
        QFETCH(bool, stopsAsking);
        QString shownText;
        // Queued before the question is asked, since askToGoOn returns only once the box is
        // answered; the timer fires in the box's own event loop. The locals captured by reference
        // are still alive then.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            // Read while the box is up and checked after it closes. The default button is part of
            // the text because it is the one Enter presses.
            shownText = box->text() + '|' + box->checkBox()->text() + '|' + box->defaultButton()->text();
            // Ticked before the key is sent, as the key closes the box.
            box->checkBox()->setChecked(ticksStopAsking);
            QTest::keyClick(box, Qt::Key(key));
        });
        app::QtDialogs dialogs;
        const app::GoOnAnswer answer =
            dialogs.askToGoOn(QStringLiteral("Continuar?"), QStringLiteral("Quelmora"));
        QCOMPARE(shownText, QStringLiteral("Continuar?|Não perguntar de novo|Sim"));
        QCOMPARE(answer.goesOn, goesOn);
        QCOMPARE(answer.stopsAsking, stopsAsking);
    }
};

// Supplies the QApplication that the real box and the exec call above need.
QTEST_MAIN(ApplicationTest)
#include "ApplicationTest.moc"
