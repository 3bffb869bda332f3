#include "FixtureWindow.h"
#include "PaintRecorder.h"
#include "RecordingDialogs.h"
#include "ServerLog.h"
#include "WindowTestMain.h"
#include "app/Application.h"
#include "catalog/ProductStatements.h"
#include "seed/Fixture.h"
#include "seed/SeedConnection.h"
#include "ui/DataGrid.h"
#include "ui/ImageControl.h"
#include "ui/TfrmQuelmora.h"

#include <QScrollBar>
#include <QtTest>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace quelmora;
namespace fixture = seed::fixture;

Q_DECLARE_METATYPE(std::optional<QColor>)

namespace {

constexpr const char* previewStatements =
    " FROM mysql.general_log WHERE command_type='Query' AND argument LIKE 'select * from fotoproduto%'";

QString previewStatement(const QString& code) {
    return QString::fromStdString(catalog::productPictureRows(code.toStdString()).text());
}

// Points spread over the control: its corners and its centre.
QList<QPoint> samplePoints(const QSize& size) {
    const int right = size.width() - 3;
    const int bottom = size.height() - 3;
    return {{2, 2}, {right, 2}, {size.width() / 2, size.height() / 2}, {2, bottom}, {right, bottom}};
}

} // namespace

// The picture beside the product list, checked on the pixels the window shows: every fixture picture is one
// solid colour, and a control without a picture draws nothing over the page behind it.
class ListingPreviewTest : public QObject, public test::WindowTestCase {
    Q_OBJECT

    QColor m_pageBehind;    // what an image control without a picture draws
    QImage m_emptyOnScreen; // the window where Image1 is, at the start, before any picture

    ui::TfrmQuelmora& showWindow() {
        openWindow();
        // The first product listed has no picture.
        if (!window().Image1->picture().isEmpty())
            throw std::runtime_error("the window starts with a picture");
        m_emptyOnScreen = shownOnScreen();
        return window();
    }

    int previewsRun() {
        return std::stoi(m_admin.scalar(std::string("SELECT COUNT(*)") + previewStatements));
    }
    QString lastPreview() {
        return QString::fromStdString(m_admin.scalar(std::string("SELECT argument") + previewStatements +
                                                     " ORDER BY event_time DESC LIMIT 1"));
    }

    // What the window shows where Image1 is, once it has painted what is pending.
    QImage shownOnScreen() {
        QCoreApplication::processEvents();
        const QRect area(window().Image1->mapTo(&window(), QPoint()), window().Image1->size());
        return window()
            .screen()
            ->grabWindow(window().winId())
            .toImage()
            .copy(area)
            .convertToFormat(QImage::Format_RGB32);
    }

    // The colour shown at every sample point of Image1, or nullopt when the points differ.
    std::optional<QColor> shownColour() {
        const QImage shot = shownOnScreen();
        const QColor first = shot.pixelColor(samplePoints(shot.size()).front());
        for (const QPoint& point : samplePoints(shot.size()))
            if (!test::closeTo(shot.pixelColor(point), first))
                return std::nullopt;
        return first;
    }
    bool shows(QColor colour) {
        const auto shown = shownColour();
        return shown && test::closeTo(*shown, colour);
    }
    // The control draws nothing of its own, and the window shows there what it showed before any picture.
    bool showsNothing() {
        const QColor drawn = window().Image1->grab().toImage().pixelColor(5, 5);
        return drawn == m_pageBehind && shownOnScreen() == m_emptyOnScreen;
    }

    void clickProduct(int code) {
        ui::DataGrid* grid = window().DBGrid1;
        const QAbstractItemModel* model = grid->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toInt() == code) {
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualRect(model->index(row, 3)).center());
                if (window().qryLista.currentRow() != row)
                    throw std::runtime_error("the click did not move the list");
                return;
            }
        }
        throw std::runtime_error("product " + std::to_string(code) + " is not listed");
    }

private slots:
    void initTestCase() {
        QWidget page;
        page.resize(40, 40);
        ui::ImageControl empty(&page);
        empty.resize(40, 40);
        m_pageBehind = empty.grab().toImage().pixelColor(20, 20);
    }

    void cleanup() { closeWindow(); }

    void previewShowsTheCurrentProductsFirstPicture_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<QColor>("fromColour");
        QTest::addColumn<int>("product");
        QTest::addColumn<std::optional<QColor>>("colour");
        const QColor green = fixture::soapColour;
        QTest::newRow("JPEG") << fixture::lipstickBmp << fixture::lipstickColour << fixture::soapJpeg
                              << std::optional(green);
        QTest::newRow("BMP") << fixture::soapJpeg << green << fixture::lipstickBmp
                             << std::optional(fixture::lipstickColour);
        QTest::newRow("two rows: the first") << fixture::soapJpeg << green << fixture::shampooTwoPictures
                                             << std::optional(fixture::shampooFirstColour);
        QTest::newRow("no picture row")
            << fixture::soapJpeg << green << fixture::conditionerNoPicture << std::optional<QColor>();
        QTest::newRow("NULL foto") << fixture::soapJpeg << green << fixture::cologneNullFoto
                                   << std::optional<QColor>();
        QTest::newRow("empty foto") << fixture::soapJpeg << green << fixture::nailPolishEmptyFoto
                                    << std::optional<QColor>();
    }
    void previewShowsTheCurrentProductsFirstPicture() {
        QFETCH(int, from);
        QFETCH(QColor, fromColour);
        QFETCH(int, product);
        QFETCH(std::optional<QColor>, colour);
        showWindow();
        clickProduct(from);
        QVERIFY(shows(fromColour));
        m_log.clear();
        test::PaintRecorder pageBeneath(window().TabSheet2);
        clickProduct(product);
        QCoreApplication::processEvents();
        // A picture drawn over a picture covers the control: the page beneath it is not painted again there.
        QCOMPARE(pageBeneath.painted.intersects(window().Image1->geometry()), !colour);
        QCOMPARE(previewsRun(), 1);
        QCOMPARE(lastPreview(), previewStatement(QString::number(product)));
        QVERIFY(colour ? shows(*colour) : showsNothing());
        QCOMPARE(window().Image1->picture().isEmpty(), !colour);
        QVERIFY(dialogs().messages.empty());
    }

    // A product shown again shows its picture as stored now: the same one when nobody changed it, and the
    // new one when another program replaced it meanwhile.
    void aProductShownAgainShowsItsPictureAsStoredNow() {
        const auto reload = fixtureReloadedAtEnd();
        showWindow();
        clickProduct(fixture::soapJpeg);
        clickProduct(fixture::lipstickBmp);
        m_log.clear();
        clickProduct(fixture::soapJpeg);
        QCOMPARE(lastPreview(), previewStatement(QString::number(fixture::soapJpeg)));
        QVERIFY(shows(fixture::soapColour));

        clickProduct(fixture::lipstickBmp);
        const std::string red =
            m_admin.scalar("SELECT foto FROM beleza.fotoproduto WHERE codprod=" +
                           std::to_string(fixture::shampooTwoPictures) + " ORDER BY codigo LIMIT 1");
        m_admin.execute("UPDATE beleza.fotoproduto SET foto='" + m_admin.escape(red) +
                        "' WHERE codprod=" + std::to_string(fixture::soapJpeg));
        clickProduct(fixture::soapJpeg);
        QVERIFY(shows(fixture::shampooFirstColour));
        QVERIFY(dialogs().messages.empty());
    }

    // The search's opening runs the preview of its first row, its closing runs none.
    void eachSearchPreviewsItsFirstRowOnce() {
        ui::TfrmQuelmora& window = showWindow();
        QCOMPARE(window.qryLista.currentRow(), 0);
        QVERIFY(showsNothing()); // the first product listed has no picture
        m_log.clear();
        window.Edit1->setText(QStringLiteral("SAB"));
        QCOMPARE(previewsRun(), 1);
        QCOMPARE(lastPreview(), previewStatement(QString::number(fixture::soapJpeg)));
        QVERIFY(shows(fixture::soapColour));

        window.qryLista.close();
        QCOMPARE(previewsRun(), 1);
        QVERIFY(shows(fixture::soapColour));
        QVERIFY(dialogs().messages.empty());
    }

    // With no current row the statement ends in "where codprod=", which the server refuses; the search
    // swallows that, and the preview keeps the picture of the product current before.
    void searchMatchingNothingKeepsThePictureSilently() {
        ui::TfrmQuelmora& window = showWindow();
        window.Edit1->setText(QStringLiteral("SAB"));
        QVERIFY(shows(fixture::soapColour));
        m_log.clear();
        QTest::keyClicks(window.Edit1, "x");
        QVERIFY(window.qryLista.isOpen());
        QCOMPARE(window.DBGrid1->model()->rowCount(), 0);
        QCOMPARE(lastPreview(), previewStatement(QString()));
        QVERIFY(shows(fixture::soapColour));
        QVERIFY(dialogs().messages.empty());
    }

    void unreadablePictureIsReportedAfterAMoveAndSilentAfterASearch() {
        ui::TfrmQuelmora& window = showWindow();
        clickProduct(fixture::soapJpeg);
        QVERIFY(shows(fixture::soapColour));
        // The mascara is listed just above the soap.
        QTest::keyClick(window.DBGrid1, Qt::Key_Up);
        QCOMPARE(window.DBText1->text(), QString::number(fixture::mascaraNotAPicture));
        QCOMPARE(dialogs().messages.size(), 1u);
        QCOMPARE(dialogs().messages[0].text, QStringLiteral("Bitmap image is not valid."));
        QCOMPARE(dialogs().messages[0].caption, QStringLiteral("Quelmora"));
        QCOMPARE(dialogs().messages[0].icon, app::MessageIcon::Error);
        QVERIFY(shows(fixture::soapColour));

        clickProduct(fixture::lipstickBmp);
        QVERIFY(shows(fixture::lipstickColour));
        m_log.clear();
        window.Edit1->setText(QStringLiteral("MAS-PA"));
        QCOMPARE(previewsRun(), 1);
        QCOMPARE(window.DBGrid1->model()->rowCount(), 1);
        QCOMPARE(window.DBText1->text(), QString::number(fixture::mascaraNotAPicture));
        QCOMPARE(dialogs().messages.size(), 1u);
        QVERIFY(shows(fixture::lipstickColour));
    }

    // The scroll bar's arrows and page areas move the current row, and the view follows it; dragging the
    // thumb picks a row in view. Every move runs the preview.
    void verticalScrollBarMovesTheCurrentRow() {
        constexpr int firstCode = 5000;
        const auto reloadFixture = fixtureReloadedAtEnd();
        seed::addBulkProducts(m_admin, firstCode, 100, "ZZ LOTE");
        m_admin.execute("INSERT INTO beleza.fotoproduto (codprod, foto) SELECT " +
                        std::to_string(firstCode + 1) +
                        ", foto FROM beleza.fotoproduto WHERE codprod=" + std::to_string(fixture::soapJpeg));
        ui::TfrmQuelmora& window = showWindow();
        window.Edit1->setText(QStringLiteral("ZZ LOTE"));
        ui::DataGrid* grid = window.DBGrid1;
        QScrollBar* bar = grid->verticalScrollBar();
        QVERIFY(bar->isVisible());
        QVERIFY(showsNothing());

        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(window.qryLista.currentRow(), 1);
        QCOMPARE(bar->value(), 0);
        QVERIFY(shows(fixture::soapColour));
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(window.qryLista.currentRow(), 2);
        QVERIFY(showsNothing());

        const int page = bar->pageStep();
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(window.qryLista.currentRow(), 2 + page);
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(window.qryLista.currentRow(), 99);
        QCOMPARE(bar->value(), bar->maximum());
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(window.qryLista.currentRow(), 98);
        QCOMPARE(bar->value(), bar->maximum());

        bar->setSliderPosition(bar->maximum() / 2);
        QCOMPARE(bar->value(), bar->maximum() / 2);
        const int row = window.qryLista.currentRow();
        QCOMPARE(row, bar->value() * 99 / bar->maximum());
        QVERIFY(row >= bar->value() && row < bar->value() + page);
        QCOMPARE(window.DBText1->text(), QString::number(firstCode + row));

        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(window.qryLista.currentRow(), 0);
        QCOMPARE(bar->value(), 0);
        const QPoint onBar = bar->rect().center();
        QWheelEvent down(onBar, bar->mapToGlobal(onBar), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &down);
        QCOMPARE(window.qryLista.currentRow(), 1);
        QVERIFY(shows(fixture::soapColour));
        QVERIFY(dialogs().messages.empty());
    }
};

QUELMORA_WINDOW_TEST_MAIN(ListingPreviewTest)

#include "ListingPreviewTest.moc"
