#pragma once

#include "RecordingDialogs.h"
#include "app/Application.h"
#include "ui/DataGrid.h"
#include "ui/TfrmQuelmora.h"

#include <QColor>
#include <QHeaderView>
#include <QWidget>
#include <QtTest>
#include <stdexcept>

namespace quelmora::test {

// The main window on the fixture catalogue, shown on the offscreen desktop, with dialogs that record what
// they show and answer the picture-open dialog from their queue.
struct FixtureWindow {
    RecordingDialogs dialogs;
    app::Application application{dialogs, QStringLiteral("Quelmora")};
    ui::TfrmQuelmora window{application};

    FixtureWindow() {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            throw std::runtime_error("the window was not exposed");
    }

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
