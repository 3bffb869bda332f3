#include "app/Application.h"
#include "app/Dialogs.h"
#include "catalog/ProductStatements.h"
#include "images/Base64.h"
#include "images/ImageError.h"
#include "ui/ImageControl.h"
#include "ui/PictureExport.h"
#include "ui/PictureFacts.h"
#include "ui/TfrmQuelmora.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace quelmora::ui {
namespace {

// Under the details picture, in the page's free area.
constexpr int factsGap = 1;
constexpr int factsHeight = 13;

std::optional<int> codeOf(catalog::Query& query) {
    if (query.state() != catalog::QueryState::Browse || !query.hasCurrentRow())
        return std::nullopt;
    return std::stoi(query.fieldByName("codprod").text());
}

QString changeName(PictureChangeKind kind) {
    return kind == PictureChangeKind::Removal ? QStringLiteral("remoção") : QStringLiteral("troca");
}

} // namespace

void TfrmQuelmora::setUpPictureMenu() {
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
    actDesfazer->setEnabled(false);
    addAction(actDesfazer);
    mnuImagem->addAction(actDesfazer);

    connect(actSalvarImagem, &QAction::triggered, this, [this] { handle([this] { savePictureAs(); }); });
    connect(actCopiarImagem, &QAction::triggered, this, [this] { handle([this] { copyPicture(); }); });
    connect(actRemoverImagem, &QAction::triggered, this, [this] { handle([this] { removePicture(); }); });
    connect(actDesfazer, &QAction::triggered, this, [this] { handle([this] { undoPictureChange(); }); });
    for (ImageControl* control : {Image1, img2}) {
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(control, &QWidget::customContextMenuRequested, this, [this, control](const QPoint& at) {
            handle([this, control, &at] { showPictureMenu(*control, at); });
        });
    }

    lblFatosImagem = new QLabel(TabSheet1);
    lblFatosImagem->setObjectName(QStringLiteral("lblFatosImagem"));
    lblFatosImagem->setGeometry(img2->x(), img2->geometry().bottom() + 1 + factsGap, img2->width(),
                                factsHeight);
    m_pictureFacts = std::make_unique<PictureFactsLine>(*lblFatosImagem, *img2);
}

// The listing preview stands for the list's current product, the details picture for the product whose
// picture record the page holds. The entries follow what that product has stored now.
void TfrmQuelmora::showPictureMenu(ImageControl& control, const QPoint& at) {
    m_menuPicture.reset();
    m_menuPictureBytes.clear();
    const std::optional<int> codprod = &control == Image1 ? codeOf(qryLista) : codeOf(qryImagePro);
    if (codprod)
        m_menuPicture = readFirstPictureRow(UniConnection1, *codprod);
    if (m_menuPicture && m_menuPicture->text)
        m_menuPictureBytes = images::DecodeBase64(*m_menuPicture->text);
    const bool hasPicture = !m_menuPictureBytes.empty();
    actSalvarImagem->setEnabled(hasPicture);
    actCopiarImagem->setEnabled(hasPicture);
    actRemoverImagem->setEnabled(hasPicture);
    mnuImagem->popup(control.mapToGlobal(at));
}

void TfrmQuelmora::savePictureAs() {
    if (m_menuPictureBytes.empty())
        return;
    const std::optional<QString> arquivo =
        m_app.dialogs().savePicture(storedPictureFileName(m_menuPicture->codprod, m_menuPictureBytes));
    if (arquivo)
        writePictureFile(*arquivo, m_menuPictureBytes);
}

void TfrmQuelmora::copyPicture() {
    if (m_menuPictureBytes.empty())
        return;
    copyPictureToClipboard(*m_menuPicture->text);
}

void TfrmQuelmora::removePicture() {
    if (m_menuPictureBytes.empty())
        return;
    const StoredPictureRow row = *m_menuPicture;
    const QString pergunta = QStringLiteral("Remover a imagem do produto %1?").arg(productLabel(row.codprod));
    if (!m_app.dialogs().askYesNo(pergunta, m_app.title()))
        return;
    keepForUndo(ui::removePicture(UniConnection1, row.codigo, row.codprod));
    showChangedPicture(row.codprod);
}

void TfrmQuelmora::attachKeepingPrevious(const std::function<void()>& attach) {
    std::optional<StoredPictureRow> before;
    try {
        if (const std::optional<int> codprod = codeOf(qryLista))
            before = readFirstPictureRow(UniConnection1, *codprod);
    } catch (const std::exception&) {
        // The attach meets the same failure and reports it.
    }
    const auto keepReplacement = [&] {
        if (!before)
            return;
        try {
            if (std::optional<PictureChange> replacement = replacementSince(UniConnection1, *before))
                keepForUndo(std::move(*replacement));
        } catch (const std::exception&) {
            // What was replaced cannot be told: there is nothing to undo.
        }
    };
    try {
        attach();
    } catch (...) {
        // The picture may have been stored before the command failed.
        keepReplacement();
        throw;
    }
    keepReplacement();
}

void TfrmQuelmora::keepForUndo(PictureChange change) {
    actDesfazer->setText(QStringLiteral("Desfazer %1 da imagem do produto %2")
                             .arg(changeName(change.kind))
                             .arg(change.codprod));
    actDesfazer->setEnabled(true);
    m_lastPictureChange = std::move(change);
}

void TfrmQuelmora::undoPictureChange() {
    if (!m_lastPictureChange)
        return;
    const PictureChange change = *m_lastPictureChange;
    const UndoOutcome outcome = ui::undoPictureChange(UniConnection1, change);
    m_lastPictureChange.reset();
    actDesfazer->setText(QStringLiteral("Desfazer"));
    actDesfazer->setEnabled(false);
    if (outcome == UndoOutcome::ChangedSince) {
        m_app.dialogs().messageBox(
            QStringLiteral(
                "A imagem do produto %1 foi alterada por outro usuário depois da %2; nada foi desfeito.")
                .arg(change.codprod)
                .arg(changeName(change.kind)),
            m_app.title(), app::MessageIcon::Warning);
        return;
    }
    showChangedPicture(change.codprod);
}

void TfrmQuelmora::showChangedPicture(int codprod) {
    const std::string code = std::to_string(codprod);
    if (qryLista.isOpen()) {
        qryLista.refresh();
        qryLista.locate("CODPROD", code);
    }
    if (qryImagePro.statement() == catalog::productPictureRows(code).text()) {
        qryImagePro.close();
        qryImagePro.open();
        try {
            if (qryImagePro.recordCount() > 0)
                LoadPictureFromBase64(qryImagePro.fieldByName("foto").textView(), *img2);
            else
                img2->clear();
        } catch (const images::ImageError&) {
            // The text put back is no picture: the page shows none, as after a double-click on it.
            img2->clear();
        }
    }
    showPicturesCount();
}

} // namespace quelmora::ui
