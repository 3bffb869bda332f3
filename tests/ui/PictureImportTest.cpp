// The picture import from the window: the button and its folder chooser, the preview of what will be written,
// the run beside a window that stays usable, its cancel, the report, its undo, and files dropped onto the
// list.
#include "FixtureWindow.h"
#include "WindowTestMain.h"
#include "import/Plan.h"
#include "seed/BarcodePhotos.h"
#include "seed/Ean13.h"
#include "seed/Fixture.h"
#include "seed/SamplePictures.h"
#include "seed/SeedConnection.h"
#include "ui/import/ImportDialog.h"
#include "ui/import/ImportPlanModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <atomic>
#include <string>
#include <thread>

using namespace quelmora;
namespace fixture = seed::fixture;
using Stage = ui::ImportDialog::Stage;
using Column = ui::ImportPlanModel::Column;

namespace {

constexpr int waitLimit = 20000;     // ms, for the dialog's work on its thread
constexpr int excludedProduct = 111; // "CREME EXCLUÍDO", reference EXC-NSS
const QColor magenta(200, 0, 200);
const QColor cyan(0, 180, 200);

void writeFile(const QString& path, const std::vector<std::uint8_t>& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

QImage solid(const QColor& colour) {
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The file of the deodorant, named after its barcode.
QString deodorantFile() {
    return QString::fromStdString(seed::makeEan13(1234, fixture::deodorantNoReference)) +
           QStringLiteral(".jpg");
}

// Pictures named after the fixture's products in every way a name finds one, and files that find none.
void writeImportFolder(const QString& folder) {
    const auto jpeg = [&](const QString& name, const QColor& colour) {
        writeFile(folder + u'/' + name, seed::encodeJpeg(solid(colour), 95));
    };
    jpeg(QStringLiteral("101.jpg"), magenta); // the soap, which has a picture: by its code
    writeFile(folder + QStringLiteral("/103.bmp"), seed::encodeBmp(solid(cyan))); // the conditioner
    jpeg(QStringLiteral("AGU_100.jpg"), magenta);     // the micellar water, by its reference
    jpeg(deodorantFile(), magenta);                   // the deodorant, by its barcode
    jpeg(QStringLiteral("CON-300 (2).jpg"), magenta); // the conditioner again, through a copy's name
    jpeg(QStringLiteral("EXC-NSS.jpg"), magenta);     // an excluded product
    jpeg(QStringLiteral("sem-produto.jpg"), magenta);
    QFile text(folder + QStringLiteral("/texto.jpg"));
    text.open(QIODevice::WriteOnly);
    text.write("not a picture");
}

} // namespace

class PictureImportTest : public QObject, public test::WindowTestCase {
    Q_OBJECT

    QTemporaryDir m_dataHome; // the application's data folder: the runs' reports and kept pictures
    QTemporaryDir m_files;

    QString folder() const { return m_files.path(); }

    // Opens the import on the test's folder with the button, and waits for its preview.
    ui::ImportDialog* openImport(test::FixtureWindow& fw, bool byKeys = false, const QString& chosen = {}) {
        fw.dialogs.folderAnswers.push_back(
            app::ImportFolderChoice{chosen.isEmpty() ? folder() : chosen, true});
        if (byKeys)
            QTest::keyClick(&fw.window, Qt::Key_I, Qt::ControlModifier);
        else
            QTest::mouseClick(fw.window.btnImportarImagens, Qt::LeftButton);
        return previewOf(fw.window);
    }

    static ui::ImportDialog* previewOf(ui::TfrmQuelmora& window) {
        ui::ImportDialog* dialog = window.importDialog();
        if (!dialog)
            return nullptr;
        if (!QTest::qWaitFor([&] { return dialog->stage() != Stage::Scanning; }, waitLimit))
            return nullptr;
        return dialog;
    }

    static bool waitForStage(ui::ImportDialog* dialog, Stage stage) {
        return QTest::qWaitFor([&] { return dialog->stage() == stage; }, waitLimit);
    }

    // The preview's cell of the file named `name` (as the table shows it now, filtered and sorted).
    static QModelIndex cellOf(ui::ImportDialog* dialog, const QString& name, int column) {
        const QAbstractItemModel* model = dialog->planView->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, Column::File).data().toString() == name)
                return model->index(row, column);
        return {};
    }

    static QString shown(ui::ImportDialog* dialog, const QString& name, int column) {
        return cellOf(dialog, name, column).data().toString();
    }

    // The colour at `point` of `control` as the screen shows it now, without painting it afresh.
    static QColor shownOnScreen(QWidget* control, QPoint point) {
        QWidget* window = control->window();
        const QImage screen = window->screen()->grabWindow(window->winId()).toImage();
        return screen.pixelColor(control->mapTo(window, point) * screen.devicePixelRatio());
    }

    static QStringList comboItems(const QComboBox* combo) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    // A column of the results table (2: the outcome, 3: the message) of each file or product, by its first.
    static QMap<QString, QString> outcomes(ui::ImportDialog* dialog, int column = 2) {
        QMap<QString, QString> byFile;
        for (int row = 0; row < dialog->results->rowCount(); ++row)
            byFile[dialog->results->item(row, 0)->text()] = dialog->results->item(row, column)->text();
        return byFile;
    }

    std::string pictureText(int codprod) {
        return m_admin.scalar("SELECT foto FROM beleza.fotoproduto WHERE codprod=" + std::to_string(codprod));
    }
    std::string pictureRows(int codprod) {
        return m_admin.scalar("SELECT COUNT(*) FROM beleza.fotoproduto WHERE codprod=" +
                              std::to_string(codprod));
    }
    std::string allPictureRows() { return m_admin.scalar("SELECT COUNT(*) FROM beleza.fotoproduto"); }

    // `otherUser` holds the soap's picture row, the first a run with "replace" writes, until it rolls back.
    static void holdSoapPictureRow(seed::SeedConnection& otherUser) {
        otherUser.execute("START TRANSACTION");
        otherUser.scalar("SELECT codigo FROM beleza.fotoproduto WHERE codprod=" +
                         std::to_string(fixture::soapJpeg) + " FOR UPDATE");
    }

    // The import's connection is in a statement that waits for a row's lock (the server's lock tables show a
    // wait only once they have not been read for a while, the process list at once).
    bool importWaitsForALock() {
        return QTest::qWaitFor(
            [&] {
                return m_admin.scalar(
                           "SELECT COUNT(*) FROM information_schema.processlist WHERE command='Query' "
                           "AND info LIKE '%for update' AND id<>CONNECTION_ID()") == "1";
            },
            waitLimit);
    }

private slots:
    void initTestCase() {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
        writeImportFolder(folder());
    }
    void init() { seed::loadFixture(m_admin); }
    void cleanup() { closeWindow(); }

    // The button sits right of "SEM IMAGEM", clear of the panel's notices; a chooser cancelled opens nothing.
    // The preview lists every file with its product, how its name found it, its status and its action; the
    // filter and the counts follow the statuses; the choice for all and a row's own choice decide a product
    // that has a picture; only importable rows can be unticked; thumbnails are decoded; nothing is written.
    void thePreviewShowsWhatTheImportWouldDo() {
        test::FixtureWindow& fw = openWindow();
        ui::TfrmQuelmora& window = fw.window;
        const QRect button = window.btnImportarImagens->geometry();
        QVERIFY(window.btnImportarImagens->isVisible());
        QCOMPARE(window.btnImportarImagens->parentWidget(), window.Panel1);
        QVERIFY(button.left() > window.CheckBox1->geometry().right());
        QVERIFY(button.right() < window.lblSemImagem->geometry().left());
        QVERIFY(button.bottom() < window.Panel1->height());
        const std::string picturesBefore = allPictureRows();

        QTest::mouseClick(window.btnImportarImagens, Qt::LeftButton);
        QCOMPARE(fw.dialogs.folderChoosers, 1);
        QVERIFY(!window.importDialog());

        ui::ImportDialog* dialog = openImport(fw);
        QVERIFY(dialog);
        QCOMPARE(dialog->stage(), Stage::Preview);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());

        struct Expected {
            QString file;
            QString code;
            QString match;
            QString status;
            QString action;
        };
        const QString deodorant = deodorantFile();
        const QList<Expected> expected{
            {"101.jpg", "101", "pelo código", "já tem imagem", "ignorar"},
            {"103.bmp", "103", "pelo código", "pronto", "gravar"},
            {"AGU_100.jpg", "108", "pela referência", "pronto", "gravar"},
            {deodorant, "109", "pelo código de barras", "pronto", "gravar"},
            {"CON-300 (2).jpg", "103", "pela referência, nome de cópia", "duplicado", "nenhuma"},
            {"EXC-NSS.jpg", "111", "pela referência", "produto excluído", "ignorar"},
            {"sem-produto.jpg", "", "", "sem produto", "nenhuma"},
            {"texto.jpg", "", "", "não é imagem", "nenhuma"},
        };
        QCOMPARE(dialog->planView->model()->rowCount(), expected.size());
        for (const Expected& row : expected) {
            QVERIFY2(cellOf(dialog, row.file, Column::File).isValid(), qPrintable(row.file));
            QCOMPARE(shown(dialog, row.file, Column::Code), row.code);
            QCOMPARE(shown(dialog, row.file, Column::Match), row.match);
            QCOMPARE(shown(dialog, row.file, Column::Status), row.status);
            QCOMPARE(shown(dialog, row.file, Column::Action), row.action);
        }
        QCOMPARE(shown(dialog, "103.bmp", Column::Description),
                 QStringLiteral("CONDICIONADOR HIDRATAÇÃO 300ML"));

        QCOMPARE(
            comboItems(dialog->statusFilter),
            (QStringList{"Todas as situações (8)", "pronto (3)", "já tem imagem (1)", "produto excluído (1)",
                         "duplicado (1)", "sem produto (1)", "não é imagem (1)"}));
        QVERIFY(dialog->statusCounts->text().contains(QStringLiteral("pronto: 3")));
        QVERIFY(dialog->statusCounts->text().contains(QStringLiteral("A gravar: 3 · a substituir: 0")));
        dialog->statusFilter->setCurrentIndex(1);
        QCOMPARE(dialog->planView->model()->rowCount(), 3);
        QVERIFY(cellOf(dialog, "AGU_100.jpg", Column::File).isValid());
        QVERIFY(!cellOf(dialog, "101.jpg", Column::File).isValid());
        dialog->statusFilter->setCurrentIndex(0);
        QCOMPARE(dialog->planView->model()->rowCount(), 8);

        // Sorted by status, and back to the order of the files.
        dialog->planView->sortByColumn(Column::Status, Qt::AscendingOrder);
        QCOMPARE(dialog->planView->model()->index(0, Column::Status).data().toString(),
                 QStringLiteral("duplicado"));

        // A product that has a picture: the choice for all, then the row's own choice over it.
        dialog->replaceExisting->setChecked(true);
        QCOMPARE(shown(dialog, "101.jpg", Column::Action), QStringLiteral("substituir"));
        QVERIFY(dialog->statusCounts->text().contains(QStringLiteral("A gravar: 3 · a substituir: 1")));
        QAbstractItemModel* model = dialog->planView->model();
        QVERIFY(model->setData(cellOf(dialog, "101.jpg", Column::Action), false, Qt::EditRole));
        QCOMPARE(shown(dialog, "101.jpg", Column::Action), QStringLiteral("ignorar"));
        QVERIFY(!model->setData(cellOf(dialog, "103.bmp", Column::Action), true, Qt::EditRole));

        // Unticking keeps a file from being written; files that cannot be imported have no box.
        QVERIFY(
            model->setData(cellOf(dialog, "AGU_100.jpg", Column::Tick), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(shown(dialog, "AGU_100.jpg", Column::Action), QStringLiteral("ignorar"));
        QVERIFY(!(cellOf(dialog, "texto.jpg", Column::Tick).flags() & Qt::ItemIsUserCheckable));
        QVERIFY(!cellOf(dialog, "texto.jpg", Column::Tick).data(Qt::CheckStateRole).isValid());
        QVERIFY(model->setData(cellOf(dialog, "EXC-NSS.jpg", Column::Tick), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(shown(dialog, "EXC-NSS.jpg", Column::Action), QStringLiteral("gravar"));

        // Thumbnails: the BMP's shows on the screen in its colour once decoded; none for a file that is no
        // picture.
        const QModelIndex bmpThumbnail = cellOf(dialog, "103.bmp", Column::Thumbnail);
        const QPoint centre = dialog->planView->visualRect(bmpThumbnail).center();
        QTRY_VERIFY_WITH_TIMEOUT(test::closeTo(shownOnScreen(dialog->planView->viewport(), centre), cyan),
                                 waitLimit);
        QVERIFY(!cellOf(dialog, "texto.jpg", Column::Thumbnail).data(Qt::DecorationRole).isValid());

        QCOMPARE(allPictureRows(), picturesBefore);
        dialog->cancelButton->click();
        QTRY_VERIFY(!window.importDialog());
        QCOMPARE(allPictureRows(), picturesBefore);
        QVERIFY(fw.dialogs.messages.empty());
    }

    // "Importar" writes the ticked pictures and refreshes the list on the product it was on, and the count;
    // the report is kept with the run and can be saved; undo puts the catalogue back as it was.
    void importWritesAndUndoPutsBack() {
        const auto reloadFixture = fixtureReloadedAtEnd();
        test::FixtureWindow& fw = openWindow();
        ui::TfrmQuelmora& window = fw.window;
        QTest::mouseClick(window.CheckBox1, Qt::LeftButton); // SEM IMAGEM: the three products without one
        QCOMPARE(window.qryLista.recordCount(), 3);
        QTest::mouseClick(window.DBGrid1->viewport(), Qt::LeftButton, {},
                          window.DBGrid1->visualRect(window.DBGrid1->model()->index(2, 3)).center());
        QCOMPARE(window.qryLista.fieldByName("codprod").text(),
                 std::to_string(fixture::deodorantNoReference));
        QCOMPARE(window.lblSemImagem->text(), QStringLiteral("3 produtos sem imagem de 9"));
        const std::string soapBefore = pictureText(fixture::soapJpeg);

        ui::ImportDialog* dialog = openImport(fw);
        QVERIFY(dialog);
        dialog->replaceExisting->setChecked(true);
        QAbstractItemModel* model = dialog->planView->model();
        for (const QString& file : {deodorantFile(), QStringLiteral("AGU_100.jpg")})
            QVERIFY(model->setData(cellOf(dialog, file, Column::Tick), Qt::Unchecked, Qt::CheckStateRole));
        dialog->importButton->click();
        QVERIFY(waitForStage(dialog, Stage::Report));

        QCOMPARE(pictureRows(fixture::conditionerNoPicture), "1");
        QCOMPARE(pictureRows(fixture::micellarWater), "0"); // unticked
        QCOMPARE(pictureRows(fixture::deodorantNoReference), "0");
        QCOMPARE(pictureRows(excludedProduct), "0");
        QVERIFY(pictureText(fixture::soapJpeg) != soapBefore);
        QCOMPARE(outcomes(dialog)["101.jpg"], QStringLiteral("substituído"));
        QCOMPARE(outcomes(dialog)["103.bmp"], QStringLiteral("gravado"));
        QCOMPARE(outcomes(dialog)[deodorantFile()], QStringLiteral("não gravado"));
        QCOMPARE(outcomes(dialog, 3)[deodorantFile()], QStringLiteral("pronto, desmarcado"));
        QCOMPARE(outcomes(dialog, 3)["sem-produto.jpg"], QStringLiteral("sem produto"));
        QVERIFY(dialog->summary->text().startsWith(QStringLiteral("1 gravadas, 1 substituídas")));
        QVERIFY(!dialog->stopNotice->isVisible());
        // The list under SEM IMAGEM lost the product that got a picture and stayed on the one it was on.
        QCOMPARE(window.qryLista.recordCount(), 2);
        QCOMPARE(window.lblSemImagem->text(), QStringLiteral("2 produtos sem imagem de 9"));
        QCOMPARE(window.qryLista.fieldByName("codprod").text(),
                 std::to_string(fixture::deodorantNoReference));

        // The report was kept with the run, and "Salvar relatório" writes the same text where the user says.
        QFile kept(QFile::decodeName(dialog->reportFile().c_str()));
        QVERIFY(kept.fileName().startsWith(m_dataHome.path()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        const QByteArray report = kept.readAll();
        QVERIFY(report.contains("103.bmp"));
        const QString saved = m_files.filePath(QStringLiteral("relatorio.csv"));
        const auto removeSaved = qScopeGuard([&] { QFile::remove(saved); });
        fw.dialogs.reportAnswers.push_back(saved);
        dialog->saveReportButton->click();
        QCOMPARE(fw.dialogs.reportSuggestions.size(), 1u);
        QFile savedFile(saved);
        QVERIFY(savedFile.open(QIODevice::ReadOnly));
        QCOMPARE(savedFile.readAll(), report);

        dialog->undoButton->click();
        QVERIFY(waitForStage(dialog, Stage::Undone));
        QCOMPARE(pictureText(fixture::soapJpeg), soapBefore);
        QCOMPARE(pictureRows(fixture::conditionerNoPicture), "0");
        QCOMPARE(outcomes(dialog).values(), (QStringList{"restaurado", "removido"}));
        QCOMPARE(window.qryLista.recordCount(), 3);
        QCOMPARE(window.lblSemImagem->text(), QStringLiteral("3 produtos sem imagem de 9"));
        QCOMPARE(window.qryLista.fieldByName("codprod").text(),
                 std::to_string(fixture::deodorantNoReference));
        QVERIFY(fw.dialogs.messages.empty());
    }

    // While a run waits on the server, the window answers: a search typed runs and the list follows it.
    // "Cancelar" stops the run after the file under way, and the report says so.
    void theWindowAnswersDuringARunThatIsCancelled() {
        const auto reloadFixture = fixtureReloadedAtEnd();
        test::FixtureWindow& fw = openWindow();
        ui::TfrmQuelmora& window = fw.window;
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ui::ImportDialog* dialog = openImport(fw, true);
        QVERIFY(dialog);
        dialog->replaceExisting->setChecked(true);
        const std::string soapBefore = pictureText(fixture::soapJpeg);

        // Another user holds the soap's picture row, the first the run writes.
        seed::SeedConnection otherUser;
        holdSoapPictureRow(otherUser);
        auto releaseRow = qScopeGuard([&] { otherUser.execute("ROLLBACK"); });
        dialog->importButton->click();
        QCOMPARE(dialog->stage(), Stage::Running);
        QVERIFY(importWaitsForALock());

        QTest::keyClicks(window.Edit1, "CON");
        QTRY_COMPARE(window.qryLista.recordCount(), 1);
        QCOMPARE(window.qryLista.fieldByName("codprod").text(),
                 std::to_string(fixture::conditionerNoPicture));
        QCOMPARE(dialog->stage(), Stage::Running);

        dialog->cancelButton->click();
        QVERIFY(!dialog->cancelButton->isEnabled());
        releaseRow.dismiss();
        otherUser.execute("ROLLBACK");
        QVERIFY(waitForStage(dialog, Stage::Report));
        QVERIFY(pictureText(fixture::soapJpeg) != soapBefore);
        QCOMPARE(pictureRows(fixture::conditionerNoPicture), "0");
        QCOMPARE(pictureRows(fixture::micellarWater), "0");
        QCOMPARE(outcomes(dialog)["101.jpg"], QStringLiteral("substituído"));
        QCOMPARE(outcomes(dialog)["103.bmp"], QStringLiteral("não gravado"));
        QVERIFY(dialog->stopNotice->isVisible());
        QVERIFY(dialog->stopNotice->text().contains(QStringLiteral("cancelada")));
        QVERIFY(fw.dialogs.messages.empty());
    }

    // Closing the dialog while its run waits on the server stops the run and waits for it: the dialog goes,
    // its report is written, and the window goes on.
    void closingDuringARunWaitsForIt() {
        const auto reloadFixture = fixtureReloadedAtEnd();
        test::FixtureWindow& fw = openWindow();
        ui::ImportDialog* dialog = openImport(fw);
        QVERIFY(dialog);
        dialog->replaceExisting->setChecked(true);
        seed::SeedConnection otherUser;
        holdSoapPictureRow(otherUser);
        dialog->importButton->click();
        QVERIFY(importWaitsForALock());
        const std::filesystem::path report = dialog->reportFile();

        // The other user lets go once the close has begun, which waits for the run.
        std::atomic<bool> closing = false;
        std::thread letGo([&] {
            while (!closing)
                std::this_thread::yield();
            otherUser.execute("ROLLBACK");
        });
        closing = true;
        dialog->close();
        letGo.join();
        QTRY_VERIFY(!fw.window.importDialog());
        QVERIFY(std::filesystem::exists(report));
        QCOMPARE(pictureRows(fixture::soapJpeg), "1");
        QTest::keyClicks(fw.window.Edit1, "SHA");
        QTRY_COMPARE(fw.window.qryLista.recordCount(), 1);
    }

    // A server lost while the run waits on it stops the run, and the report says so, with the reason.
    void aRunStoppedByALostServerSaysSo() {
        const auto reloadFixture = fixtureReloadedAtEnd();
        const auto startAgain = qScopeGuard([this] { startServer(); });
        test::FixtureWindow& fw = openWindow();
        ui::ImportDialog* dialog = openImport(fw);
        QVERIFY(dialog);
        dialog->replaceExisting->setChecked(true);
        seed::SeedConnection otherUser;
        holdSoapPictureRow(otherUser);
        dialog->importButton->click();
        QVERIFY(importWaitsForALock());
        stopServer();
        QVERIFY(waitForStage(dialog, Stage::Report));
        QVERIFY(dialog->stopNotice->isVisible());
        QVERIFY2(dialog->stopNotice->text().contains(QStringLiteral("servidor")),
                 qPrintable(dialog->stopNotice->text()));
        QCOMPARE(outcomes(dialog)["103.bmp"], QStringLiteral("não gravado"));
        QVERIFY(std::filesystem::exists(dialog->reportFile()));
    }

    // A photo whose name finds no product finds it by the barcode it shows, outlined on its thumbnail; a
    // photo whose name finds one product while it shows another's barcode is a conflict that names the other
    // and is left unticked.
    void photosAreMatchedByTheirBarcodesInThePreview() {
        const auto photoShowing = [](int code, QPointF centre) {
            seed::PhotoRecipe recipe;
            recipe.size = QSize(1200, 900);
            recipe.labels.push_back(
                {.digits = seed::makeEan13(1234, code), .widthShare = 0.3, .centreShare = centre});
            return seed::barcodePhoto(recipe).jpeg;
        };
        const QTemporaryDir phoneFolder;
        const QString photos = phoneFolder.path();
        writeFile(photos + QStringLiteral("/IMG_4711.jpg"),
                  photoShowing(fixture::conditionerNoPicture, QPointF(0.5, 0.5)));
        writeFile(photos + QStringLiteral("/SAB-250.jpg"),
                  photoShowing(fixture::nailPolishEmptyFoto, QPointF(0.5, 0.5)));
        test::FixtureWindow& fw = openWindow();
        ui::ImportDialog* dialog = openImport(fw, false, photos);
        QVERIFY(dialog);
        QCOMPARE(dialog->stage(), Stage::Preview);

        QCOMPARE(shown(dialog, "IMG_4711.jpg", Column::Code), QStringLiteral("103"));
        QCOMPARE(shown(dialog, "IMG_4711.jpg", Column::Match),
                 QStringLiteral("pelo código de barras na foto"));
        QCOMPARE(shown(dialog, "IMG_4711.jpg", Column::Status), QStringLiteral("pronto"));
        QCOMPARE(cellOf(dialog, "IMG_4711.jpg", Column::Tick).data(Qt::CheckStateRole).toInt(), Qt::Checked);
        // The thumbnail shows the photo with the barcode's place outlined in the middle.
        QVariant thumbnail;
        QTRY_VERIFY((thumbnail = cellOf(dialog, "IMG_4711.jpg", Column::Thumbnail).data(Qt::DecorationRole))
                        .isValid());
        const QImage outlined = thumbnail.value<QPixmap>().toImage();
        int outlinePixels = 0;
        for (int y = 0; y < outlined.height(); ++y)
            for (int x = 0; x < outlined.width(); ++x)
                outlinePixels += test::closeTo(outlined.pixelColor(x, y), QColor(255, 0, 160));
        QVERIFY2(outlinePixels > 20, qPrintable(QString::number(outlinePixels)));
        QVERIFY(!test::closeTo(outlined.pixelColor(outlined.width() / 2, outlined.height() / 2),
                               QColor(255, 0, 160)));

        QCOMPARE(shown(dialog, "SAB-250.jpg", Column::Code), QStringLiteral("101"));
        QCOMPARE(shown(dialog, "SAB-250.jpg", Column::Status),
                 QStringLiteral("conflito: a foto mostra o produto 105"));
        QCOMPARE(cellOf(dialog, "SAB-250.jpg", Column::Tick).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        QVERIFY(cellOf(dialog, "SAB-250.jpg", Column::Status)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .endsWith(QStringLiteral("do produto 105 – ESMALTE CREMOSO ROSA CHÁ")));
    }

    // Files and folders dropped onto the list are previewed as they are, a folder with its subfolders; a drag
    // of anything else is refused.
    void aDropOntoTheListOpensThePreview() {
        QTemporaryDir dropped;
        QVERIFY(QDir(dropped.path()).mkpath(QStringLiteral("pasta/sub")));
        QVERIFY(QFile::copy(folder() + QStringLiteral("/AGU_100.jpg"),
                            dropped.filePath("pasta/sub/AGU_100.jpg")));
        test::FixtureWindow& fw = openWindow();
        QWidget* list = fw.window.DBGrid1->viewport();
        const QPoint point = list->rect().center();

        // Drags that carry anything but local files and folders.
        QMimeData text;
        text.setText(QStringLiteral("101.jpg"));
        QMimeData remote;
        remote.setUrls({QUrl(QStringLiteral("https://example.com/101.jpg"))});
        QMimeData mixed;
        mixed.setUrls({QUrl::fromLocalFile(folder() + QStringLiteral("/101.jpg")),
                       QUrl(QStringLiteral("https://example.com/103.jpg"))});
        for (const QMimeData* refused : {&text, &remote, &mixed}) {
            QDragEnterEvent enter(point, Qt::CopyAction, refused, Qt::LeftButton, {});
            QApplication::sendEvent(list, &enter);
            QVERIFY(!enter.isAccepted());
            QDropEvent drop(point, Qt::CopyAction, refused, Qt::LeftButton, {});
            QApplication::sendEvent(list, &drop);
            QVERIFY(!fw.window.importDialog());
        }

        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(folder() + QStringLiteral("/101.jpg")),
                       QUrl::fromLocalFile(folder() + QStringLiteral("/texto.jpg")),
                       QUrl::fromLocalFile(dropped.filePath("pasta"))});
        QDragEnterEvent enter(point, Qt::CopyAction, &files, Qt::LeftButton, {});
        QApplication::sendEvent(list, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(point, Qt::CopyAction, &files, Qt::LeftButton, {});
        QApplication::sendEvent(list, &drop);
        QVERIFY(drop.isAccepted());

        ui::ImportDialog* dialog = previewOf(fw.window);
        QVERIFY(dialog);
        QCOMPARE(dialog->stage(), Stage::Preview);
        QCOMPARE(dialog->planView->model()->rowCount(), 3);
        QCOMPARE(shown(dialog, "101.jpg", Column::Status), QStringLiteral("já tem imagem"));
        QCOMPARE(shown(dialog, "AGU_100.jpg", Column::Status), QStringLiteral("pronto"));
        QCOMPARE(shown(dialog, "texto.jpg", Column::Status), QStringLiteral("não é imagem"));
        QCOMPARE(fw.dialogs.folderChoosers, 0);
    }
};

QUELMORA_WINDOW_TEST_MAIN(PictureImportTest)
#include "PictureImportTest.moc"
