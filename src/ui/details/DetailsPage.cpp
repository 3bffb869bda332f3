/*
 * Lays extra controls over a form's page and shows there a stored picture, its facts, the photo
 * reduction setting and the progress of a write. The constructor builds the controls first, since
 * the rest of it uses them. A picture's text comes from a query's row, is decoded on another
 * thread, and the result is set on the control back on the window's thread. The write calls share
 * one label and one bar: showWriting() resets the bar, showWritten() reveals it for large text,
 * and hideWriting() hides both.
 */
#include "ui/details/DetailsPage.h"

#include "catalog/Query.h"
#include "images/AttachSettings.h"
#include "images/ImageError.h"
#include "images/ImageText.h"
#include "ui/FileDropTarget.h"
#include "ui/ImageControl.h"
#include "ui/PictureFacts.h"
#include "ui/WorkDone.h"
#include "ui_TfrmQuelmora.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

namespace quelmora::ui {
namespace {

// The controls added to the page: on its upper line, right of "Buscar Imagem", "Próximo sem imagem" and the
// reduction setting; the picture's facts under the picture.
constexpr QRect nextButtonPlace(266, 3, 150, 25);
constexpr QRect reductionBoxPlace(430, 3, 175, 25);
constexpr QRect reductionSidePlace(607, 4, 80, 23);
constexpr QRect reductionLabelPlace(693, 3, 120, 25);
constexpr int factsGap = 1;
constexpr int factsHeight = 13;
// "Gravando..." right of the picture's top, its progress bar under it.
constexpr int writingGap = 6;
constexpr QSize writingLabelSize(120, 17);
constexpr QSize writingBarSize(160, 12);
// Text from this size on goes to the server in several pieces, and its progress is shown.
constexpr std::size_t largeText = std::size_t{2} * 1024 * 1024;

} // namespace

DetailsPage::DetailsPage(Ui::TfrmQuelmora& form)
    : m_form(form) {
    placeControls();
    const images::PhotoReduction reduction = images::readPhotoReduction();
    m_reductionBox->setChecked(reduction.enabled);
    // The range comes before the value: a spin box starts with a maximum of 99 and would clamp a
    // larger side to it.
    m_reductionSide->setRange(images::smallestReductionSide, images::largestReductionSide);
    m_reductionSide->setSingleStep(100);
    m_reductionSide->setValue(reduction.longestSide);
    m_reductionSide->setEnabled(reduction.enabled);
    // Connected only after the stored values are in, so that loading them does not write the
    // setting back.
    connect(m_reductionBox, &QCheckBox::toggled, this, &DetailsPage::keepReductionSetting);
    connect(m_reductionSide, &QSpinBox::valueChanged, this, &DetailsPage::keepReductionSetting);
    m_pictureFacts = std::make_unique<PictureFactsLine>(*m_pictureFactsLabel, *m_form.img2);

    connect(m_nextWithoutPicture, &QPushButton::clicked, this, &DetailsPage::nextWithoutPictureAsked);
    connect(new FileDropTarget(m_form.img2), &FileDropTarget::dropped, this, &DetailsPage::droppedOnPicture);
}

DetailsPage::~DetailsPage() = default;

void DetailsPage::placeControls() {
    QWidget* page = m_form.TabSheet1;
    const ImageControl& picture = *m_form.img2;
    m_nextWithoutPicture = new QPushButton(QStringLiteral("Próximo sem imagem"), page);
    m_nextWithoutPicture->setObjectName(QStringLiteral("btnProximoSemImagem"));
    m_nextWithoutPicture->setGeometry(nextButtonPlace);

    m_pictureFactsLabel = new QLabel(page);
    m_pictureFactsLabel->setObjectName(QStringLiteral("lblFatosImagem"));
    // bottom() is the last row inside the picture, hence the + 1: a picture at y 40, 200 high,
    // ends at row 239 and its facts start at 241, one row free between.
    m_pictureFactsLabel->setGeometry(picture.x(), picture.geometry().bottom() + 1 + factsGap, picture.width(),
                                     factsHeight);

    m_writingLabel = new QLabel(QStringLiteral("Gravando..."), page);
    m_writingLabel->setObjectName(QStringLiteral("lblGravando"));
    m_writingLabel->setGeometry(
        QRect(QPoint(picture.geometry().right() + 1 + writingGap, picture.y()), writingLabelSize));
    m_writingLabel->hide();
    m_writingProgress = new QProgressBar(page);
    m_writingProgress->setObjectName(QStringLiteral("pbGravando"));
    m_writingProgress->setGeometry(QRect(
        QPoint(m_writingLabel->x(), m_writingLabel->geometry().bottom() + 1 + factsGap), writingBarSize));
    m_writingProgress->setTextVisible(false);
    m_writingProgress->setRange(0, 100);
    m_writingProgress->hide();

    m_reductionBox = new QCheckBox(QStringLiteral("Reduzir fotos maiores que"), page);
    m_reductionBox->setObjectName(QStringLiteral("chkReduzirFotos"));
    m_reductionBox->setGeometry(reductionBoxPlace);
    m_reductionSide = new QSpinBox(page);
    m_reductionSide->setObjectName(QStringLiteral("spnLadoMaximo"));
    m_reductionSide->setGeometry(reductionSidePlace);
    auto* aoAnexar = new QLabel(QStringLiteral("pixels ao anexar"), page);
    aoAnexar->setGeometry(reductionLabelPlace);
    const QString explanation =
        QStringLiteral("Fotos com o lado maior acima deste tamanho são guardadas reduzidas, em JPEG.");
    m_reductionBox->setToolTip(explanation);
    m_reductionSide->setToolTip(explanation);
}

void DetailsPage::keepReductionSetting() {
    m_reductionSide->setEnabled(m_reductionBox->isChecked());
    // Both values are written whichever of the two changed, so turning the reduction off keeps the
    // chosen side.
    images::writePhotoReduction({m_reductionBox->isChecked(), m_reductionSide->value()});
}

bool DetailsPage::isCurrent() const {
    return m_form.PageControl1->currentWidget() == m_form.TabSheet1;
}

void DetailsPage::bringForward() {
    m_form.PageControl1->setCurrentWidget(m_form.TabSheet1);
}

// A stored photo's text is megabytes, and its picture many more: both are decoded away from the window's
// thread.
void DetailsPage::showStoredPicture(catalog::Query& pictureRows) {
    if (pictureRows.recordCount() <= 0) {
        m_form.img2->clear();
        return;
    }
    // A view, not a copy: the rows must keep this text unchanged until the decoding below has
    // ended.
    const std::string_view text = pictureRows.fieldByName("foto").textView();
    // Read here because a widget may be asked only on the window's thread.
    const QSize shownAt = m_form.img2->size();
    images::Picture picture;
    // The reference to `picture` holds because the call returns only after its thread has joined.
    // An ImageError raised there comes out here, before setPicture(), and leaves the control as it
    // was.
    runAwayFromWindow([&picture, text, shownAt] { picture = images::pictureFromBase64(text, shownAt); });
    m_form.img2->setPicture(std::move(picture));
}

// Only ImageError is turned into an empty picture; any other exception passes on to the caller.
void DetailsPage::showStoredPictureOrNone(catalog::Query& pictureRows) {
    try {
        showStoredPicture(pictureRows);
    } catch (const images::ImageError&) {
        m_form.img2->clear();
    }
}

void DetailsPage::describePicture() {
    m_pictureFacts->follow();
}

void DetailsPage::showWriting() {
    m_writingProgress->setValue(0);
    m_writingLabel->show();
}

void DetailsPage::showWritten(std::size_t sent, std::size_t total) {
    // Also keeps a total of 0 from the division below. With 3 MiB sent of 4 MiB the bar stands at
    // 75; a total of exactly 2 MiB is already shown.
    if (total < largeText)
        return;
    m_writingProgress->setValue(static_cast<int>(sent * 100 / total));
    m_writingProgress->show();
}

void DetailsPage::hideWriting() {
    m_writingLabel->hide();
    m_writingProgress->hide();
}

} // namespace quelmora::ui
