/*
 * Builds the window's picture menu, list menu and keyboard shortcuts, and connects each to the
 * method that does the work. It dereferences buttons the pages add, which start out null, so the
 * pages must be set up before it runs. Commands reach their work through the gate of the event
 * handlers, directly or by clicking a button, so a key pressed while another handler is under way
 * does not start a second one inside it.
 */
#include "ui/ImageControl.h"
#include "ui/TfrmQuelmora.h"
#include "ui/details/DetailsPage.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>

namespace quelmora::ui {

// Every shortcut and action of the window, and the tips that name their keys.
void TfrmQuelmora::setUpActions() {
    mnuImagem = new QMenu(this);
    mnuImagem->setObjectName(QStringLiteral("mnuImagem"));
    actSalvarImagem = mnuImagem->addAction(QStringLiteral("Salvar imagem como..."));
    actSalvarImagem->setObjectName(QStringLiteral("actSalvarImagem"));
    actCopiarImagem = mnuImagem->addAction(QStringLiteral("Copiar imagem"));
    actCopiarImagem->setObjectName(QStringLiteral("actCopiarImagem"));
    actRemoverImagem = mnuImagem->addAction(QStringLiteral("Remover imagem"));
    actRemoverImagem->setObjectName(QStringLiteral("actRemoverImagem"));
    mnuImagem->addSeparator();
    // The window holds the undo as well, so that its key works wherever the focus is, but in a text box,
    // which undoes its own typing.
    actDesfazer = new QAction(QStringLiteral("Desfazer"), this);
    actDesfazer->setObjectName(QStringLiteral("actDesfazer"));
    actDesfazer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Nothing has been replaced or removed yet; a disabled action ignores its shortcut too.
    actDesfazer->setEnabled(false);
    addAction(actDesfazer);
    mnuImagem->addAction(actDesfazer);
    connect(actSalvarImagem, &QAction::triggered, this, [this] { handle([this] { savePictureAs(); }); });
    connect(actCopiarImagem, &QAction::triggered, this, [this] { handle([this] { copyPicture(); }); });
    connect(actRemoverImagem, &QAction::triggered, this, [this] { handle([this] { removePicture(); }); });
    connect(actDesfazer, &QAction::triggered, this, [this] { handle([this] { undoPictureChange(); }); });
    mnuLista = new QMenu(this);
    mnuLista->setObjectName(QStringLiteral("mnuLista"));
    // A QMenu hides its actions' tips by default, and the tip set below would not show.
    mnuLista->setToolTipsVisible(true);
    actFotosPeloCelular = mnuLista->addAction(QStringLiteral("Fotos pelo celular..."));
    actFotosPeloCelular->setObjectName(QStringLiteral("actFotosPeloCelular"));
    actFotosPeloCelular->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    actFotosPeloCelular->setToolTip(
        QStringLiteral("Guardar fotos tiradas pelo celular: mostra o código QR que o pareia (Ctrl+L)"));
    // The menu is only popped up on request, so the window must hold the action for Ctrl+L to
    // work.
    addAction(actFotosPeloCelular);
    connect(actFotosPeloCelular, &QAction::triggered, this,
            [this] { handle([this] { openPhonesDialog(); }); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in its viewport's coordinates; mapping from the grid
    // itself would misplace the menu by its headers and frame.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnuLista->popup(DBGrid1->viewport()->mapToGlobal(at)); });
    for (ImageControl* control : {Image1, img2}) {
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position is captured by reference, so the handler must run before this slot returns.
        connect(control, &QWidget::customContextMenuRequested, this, [this, control](const QPoint& at) {
            handle([this, control, &at] { showPictureMenu(*control, at); });
        });
    }

    btnProximoSemImagem->setToolTip(QStringLiteral("Próximo produto sem imagem (F3); o anterior: Shift+F3"));
    btnBuscarImagem->setToolTip(QStringLiteral("Buscar Imagem (Ctrl+O)"));
    Edit1->setToolTip(QStringLiteral("Pesquisar (Ctrl+F)"));
    btnImportarImagens->setToolTip(
        QStringLiteral("Importar as imagens de uma pasta (Ctrl+I); arquivos e pastas também podem ser "
                       "arrastados para a lista"));
    // Each key may be bound once in the window, by an action or here: Qt treats a key bound twice
    // as ambiguous and activates neither.
    const auto onKey = [this](const QKeySequence& keys, auto action) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
    };
    onKey(Qt::Key_F3, [this] { handleQueueMove(catalog::QueueDirection::Next); });
    onKey(Qt::SHIFT | Qt::Key_F3, [this] { handleQueueMove(catalog::QueueDirection::Previous); });
    // The buttons' own clicks run through the handlers' gate.
    onKey(Qt::CTRL | Qt::Key_O, [this] {
        if (m_details->isCurrent())
            btnBuscarImagem->click();
    });
    onKey(Qt::CTRL | Qt::Key_F, [this] {
        // The page is switched first because a control on a hidden page cannot take the focus at
        // once.
        PageControl1->setCurrentWidget(TabSheet2);
        Edit1->setFocus(Qt::ShortcutFocusReason);
        Edit1->selectAll();
    });
    onKey(Qt::CTRL | Qt::Key_I, [this] { btnImportarImagens->click(); });
    onKey(QKeySequence::Paste, [this] {
        // Pasting is allowed while another product's picture is being stored. With product 12
        // being stored and the list on 15, the paste goes on; with the list still on 12,
        // requireProductFree() ends it quietly.
        if (m_details->isCurrent())
            handleAlongsideStores([this] { pastePicture(); });
    });
}

} // namespace quelmora::ui
