#pragma once

#include "RecordingDialogs.h"
#include "ServerLog.h"
#include "app/Application.h"
#include "seed/Fixture.h"
#include "seed/SeedConnection.h"
#include "ui/DataGrid.h"
#include "ui/TfrmQuelmora.h"

#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QWidget>
#include <QtTest>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace quelmora::test {

// The password that the private server's option file gives the tool.
inline std::string optionFilePassword() {
    std::ifstream options(std::string(qgetenv("QUELMORA_TEST_DATABASE").constData()) + "/my.cnf");
    const std::string key = "password=";
    for (std::string line; std::getline(options, line);)
        if (line.starts_with(key))
            return line.substr(key.size());
    throw std::runtime_error("no password in the option file");
}

struct WindowOptions {
    // Shown on the offscreen desktop and exposed, or only created.
    bool shown = true;
    catalog::ConnectionSettings connection;
    // Where the window looks for sys.txt; beside the test program when not given.
    std::optional<config::ServerFilePlaces> serverFilePlaces;
    // How long an event waits for the search and the preview on their connections. Long by default, so that
    // what a test checks right after an event does not depend on the machine's speed: the window then shows
    // every answer within its event, as it does on a quick catalogue.
    std::chrono::milliseconds patience = std::chrono::seconds(30);
    // The barcode reader of attached pictures; the reader program as built when not given.
    std::optional<barcode::BarcodeSearch> barcodeSearch = std::nullopt;

    // A window only created, on the definition's connection and the test program's sys.txt.
    static WindowOptions notShown() {
        WindowOptions options;
        options.shown = false;
        return options;
    }
};

// The main window on the fixture catalogue, with dialogs that record what they show and answer the
// picture-open dialog from their queue. The dialogs and the application outlive the window, so that what
// the window does as it goes can be checked after destroyWindow().
struct FixtureWindow {
    RecordingDialogs dialogs;
    app::Application application{dialogs, QStringLiteral("Quelmora")};

private:
    std::unique_ptr<ui::TfrmQuelmora> m_window;

public:
    ui::TfrmQuelmora& window;

    explicit FixtureWindow(WindowOptions options = {})
        : m_window(std::make_unique<ui::TfrmQuelmora>(
              application, std::move(options.connection),
              options.serverFilePlaces.value_or(ui::TfrmQuelmora::programServerFilePlaces()),
              options.barcodeSearch.value_or(
                  barcode::BarcodeSearch(QUELMORA_BARCODE_READER, barcode::BarcodeSearch::defaultTimeLimit)),
              options.patience))
        , window(*m_window) {
        if (!options.shown)
            return;
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            throw std::runtime_error("the window was not exposed");
    }

    // Destroys the window as closing the program does; `window` must not be used afterwards.
    void destroyWindow() { m_window.reset(); }

    // The grid's row that lists the product `codprod`; -1 when it is not listed.
    int rowOf(int codprod) const {
        const QAbstractItemModel* model = window.DBGrid1->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toInt() == codprod)
                return row;
        return -1;
    }

    // Double-clicks the product's row the way a mouse does: a click makes it current, then the double-click.
    void doubleClickProduct(int codprod) {
        window.PageControl1->setCurrentWidget(window.TabSheet2);
        ui::DataGrid* grid = window.DBGrid1;
        const QPoint centre = grid->visualRect(grid->model()->index(rowOf(codprod), 3)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
    }

    // Runs "Buscar Imagem" with `file` as the dialog's answer (an empty answer cancels).
    // The details page is brought to the front first, as by its tab, when it is not there yet.
    void attach(const QString& file) {
        window.PageControl1->setCurrentWidget(window.TabSheet1);
        dialogs.pictureAnswers.push_back(file);
        QTest::mouseClick(window.btnBuscarImagem, Qt::LeftButton);
    }

    QStringList messageTexts() const {
        QStringList texts;
        for (const auto& message : dialogs.messages)
            texts << message.text;
        return texts;
    }
};

// What every window test holds: the server's administrator, who loads the fixture catalogue when the test
// program starts, what the server received, and the window under test.
class WindowTestCase {
protected:
    WindowTestCase() { seed::loadFixture(m_admin); }

    // Opens a new window in place of the one before.
    FixtureWindow& openWindow(WindowOptions options = {}) {
        m_fw.reset();
        m_fw = std::make_unique<FixtureWindow>(std::move(options));
        return *m_fw;
    }
    // Opens a new window and makes it the active one, as keys pressed anywhere in it need.
    ui::TfrmQuelmora& openActiveWindow() {
        ui::TfrmQuelmora& active = openWindow().window;
        active.activateWindow();
        if (!QTest::qWaitForWindowActive(&active))
            throw std::runtime_error("the window did not become active");
        return active;
    }
    void closeWindow() { m_fw.reset(); }
    ui::TfrmQuelmora& window() { return m_fw->window; }
    // A test that changes the catalogue holds this guard first: the fixture is loaded again when the test
    // ends, passed or failed.
    [[nodiscard]] auto fixtureReloadedAtEnd() {
        return qScopeGuard([this] { seed::loadFixture(m_admin); });
    }
    RecordingDialogs& dialogs() { return m_fw->dialogs; }

    // Stops the private server, as a crash or a shutdown would; startServer() brings it back.
    static void stopServer() { runServerScript("stop"); }
    void startServer() {
        runServerScript("start");
        m_admin.reconnect();
        m_log.turnOn();
    }

    seed::SeedConnection m_admin;
    ServerLog m_log{m_admin};
    std::unique_ptr<FixtureWindow> m_fw;

private:
    static void runServerScript(const std::string& command) {
        const std::string line = std::string(qgetenv("QUELMORA_SOURCE_DIR").constData()) +
                                 "/scripts/dbserver " + command + " '" +
                                 qgetenv("QUELMORA_TEST_DATABASE").constData() + "' >/dev/null";
        if (std::system(line.c_str()) != 0)
            throw std::runtime_error("the private server did not " + command);
    }
};

// The codes of the products the grid lists, in its order.
inline QList<int> codesListed(const ui::TfrmQuelmora& window) {
    QList<int> codes;
    const QAbstractItemModel* model = window.DBGrid1->model();
    for (int row = 0; row < model->rowCount(); ++row)
        codes << model->index(row, 0).data().toInt();
    return codes;
}

// Types text the way a keyboard does, one key event per character (QTest::keyClicks handles ASCII only).
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &press);
    }
}

// The colour at the centre of what `control` draws on the screen.
inline QColor shownColour(QWidget* control) {
    const QImage image = control->grab().toImage();
    return image.pixelColor(image.rect().center());
}

// Solid pictures come back from JPEG a few levels off their colour.
inline bool closeTo(const QColor& shown, const QColor& expected) {
    return qAbs(shown.red() - expected.red()) <= 12 && qAbs(shown.green() - expected.green()) <= 12 &&
           qAbs(shown.blue() - expected.blue()) <= 12;
}

// An image control that shows no picture draws nothing over the page's background.
inline bool showsNothing(QWidget* control) {
    return closeTo(shownColour(control), control->palette().color(QPalette::Window));
}

} // namespace quelmora::test
