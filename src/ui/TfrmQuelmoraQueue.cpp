#include "app/Application.h"
#include "app/Dialogs.h"
#include "catalog/PictureQueue.h"
#include "catalog/Query.h"
#include "images/ImageError.h"
#include "ui/DataSourceModel.h"
#include "ui/RightEdgeAnchor.h"
#include "ui/TfrmQuelmora.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>

namespace quelmora::ui {
namespace {

// The queue's controls sit in free space: the button beside "Buscar Imagem", the count on the panel's upper
// line, above the notice of a server that cannot be reached.
constexpr QRect nextButtonPlace(266, 3, 150, 25);
constexpr int countHeight = 13;
constexpr int countRightMargin = 6;

// Runs a move or an opening of the list whose preview may meet stored text that is no picture: the products
// of the queue are those whose stored text shows none, and the move stands all the same.
template <typename ListOperation>
auto despiteUnshownPictures(ListOperation&& operation) -> decltype(operation()) {
    try {
        return operation();
    } catch (const images::ImageError&) {
        return decltype(operation())(true);
    }
}

} // namespace

void TfrmQuelmora::setUpPictureQueue() {
    btnProximoSemImagem = new QPushButton(QStringLiteral("Próximo sem imagem"), TabSheet1);
    btnProximoSemImagem->setObjectName(QStringLiteral("btnProximoSemImagem"));
    btnProximoSemImagem->setGeometry(nextButtonPlace);
    btnProximoSemImagem->setToolTip(QStringLiteral("Próximo produto sem imagem (F3); o anterior: Shift+F3"));
    btnBuscarImagem->setToolTip(QStringLiteral("Buscar Imagem (Ctrl+O)"));
    Edit1->setToolTip(QStringLiteral("Pesquisar (Ctrl+F)"));
    lblSemImagem = new QLabel(Panel1);
    lblSemImagem->setObjectName(QStringLiteral("lblSemImagem"));
    lblSemImagem->setGeometry(panelNoticesLeft, 0, 0, countHeight);
    new RightEdgeAnchor(lblSemImagem, countRightMargin);
    lblSemImagem->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblSemImagem->hide();

    const auto onKey = [this](const QKeySequence& keys, auto action) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
    };
    connect(btnProximoSemImagem, &QPushButton::clicked, this,
            [this] { handle([this] { openWithoutPicture(catalog::QueueDirection::Next); }); });
    onKey(Qt::Key_F3, [this] { handle([this] { openWithoutPicture(catalog::QueueDirection::Next); }); });
    onKey(Qt::SHIFT | Qt::Key_F3,
          [this] { handle([this] { openWithoutPicture(catalog::QueueDirection::Previous); }); });
    // The button's own click runs through the handlers' gate.
    onKey(Qt::CTRL | Qt::Key_O, [this] {
        if (PageControl1->currentWidget() == TabSheet1)
            btnBuscarImagem->click();
    });
    onKey(Qt::CTRL | Qt::Key_F, [this] {
        PageControl1->setCurrentWidget(TabSheet2);
        Edit1->setFocus(Qt::ShortcutFocusReason);
        Edit1->selectAll();
    });
}

// Opens the details of the product without a picture next to the list's current one (or the first), asked
// of the server each time, so that a picture stored meanwhile by anyone is seen. A product past the rows the
// list holds brings the list to it: the search's rows from that product on.
void TfrmQuelmora::openWithoutPicture(catalog::QueueDirection direction) {
    const QScopedValueRollback previewErrors(m_previewErrorRoute,
                                             PreviewErrorRoute::ErrorReportUnlessNoPicture);
    const std::string texto = UniConnection1.escape(Edit1->text().toStdString());
    std::optional<catalog::ListPosition> atual;
    if (qryLista.hasCurrentRow())
        atual = catalog::ListPosition{UniConnection1.escape(qryLista.fieldByName("descricao").text()),
                                      qryLista.fieldByName("codprod").text()};
    catalog::Query qryFila(UniConnection1, "qryFila");
    qryFila.setStatement(catalog::productWithoutPicture(texto, atual, direction));
    qryFila.open();
    if (qryFila.recordCount() == 0) {
        m_app.dialogs().messageBox(QStringLiteral("Todos os produtos têm imagem"), m_app.title(),
                                   app::MessageIcon::None);
        return;
    }
    const std::string codprod = qryFila.field(0).text();
    if (!despiteUnshownPictures([&] { return qryLista.locate("codprod", codprod); }))
        listFrom(texto, {UniConnection1.escape(qryFila.field(1).text()), codprod});
    try {
        DBGrid1DblClick();
    } catch (const images::ImageError&) {
        // The product's picture row holds text that is no picture: the page shows none, ready for one.
        img2->clear();
        PageControl1->setCurrentWidget(TabSheet1);
    }
    btnProximoSemImagem->setFocus(Qt::OtherFocusReason);
}

// Opens the list on the search's rows from `start` on. Under "SEM IMAGEM" a product whose picture row holds
// no picture is not listed: the list then shows every product from it on.
void TfrmQuelmora::listFrom(const std::string& texto, const catalog::ListPosition& start) {
    const DataSourceModel::Batch gridChange(*m_gridModel);
    for (const auto filter :
         {CheckBox1->isChecked() ? catalog::PictureFilter::WithoutPicture : catalog::PictureFilter::Any,
          catalog::PictureFilter::Any}) {
        qryLista.close();
        qryLista.setStatement(catalog::productSearchFrom(texto, filter, start));
        if (despiteUnshownPictures([&] {
                qryLista.open();
                return qryLista.locate("codprod", start.codprod);
            }))
            return;
    }
}

// "N produtos sem imagem de M" on the listing page, for the whole catalogue; hidden when it cannot be read.
// The count reads the whole catalogue: it runs on a connection of its own, and a late answer shows when it
// comes.
void TfrmQuelmora::showPicturesCount() {
    m_picturesCounts.ask(UniConnection1.settings(), [](catalog::Connection& connection) {
        catalog::Query qryContagem(connection, "qryContagem");
        qryContagem.setStatement(catalog::productsWithoutPictureCount());
        qryContagem.open();
        const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
        return QStringLiteral("%1 produtos sem imagem de %2")
            .arg(brasil.toString(std::stoll(qryContagem.field(0).text())),
                 brasil.toString(std::stoll(qryContagem.field(1).text())));
    });
    if (auto outcome = m_picturesCounts.waitUntil(m_answerBy))
        showPicturesCount(*outcome);
}

void TfrmQuelmora::showPicturesCount(WorkOutcome<QString>& outcome) {
    try {
        lblSemImagem->setText(outcome.take());
        lblSemImagem->show();
    } catch (const std::exception&) {
        lblSemImagem->hide();
    }
}

void TfrmQuelmora::showLatePicturesCount() {
    if (auto outcome = m_picturesCounts.takeFinished())
        showPicturesCount(*outcome);
}

} // namespace quelmora::ui
