#pragma once

#include "ui/WriteDisplay.h"

#include <QObject>
#include <QStringList>
#include <cstddef>
#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace Ui {
class TfrmQuelmora;
}
namespace quelmora::catalog {
class Query;
}

namespace quelmora::ui {

class PictureFactsLine;

// The details page "DETALHES" over the form's controls: the product's picture with its facts under it,
// "Buscar Imagem", "Próximo sem imagem" and the reduction setting, which it keeps between runs; right of the
// picture, "Gravando..." while the window writes a picture, with how far a large one has gone. What the user
// asks of the page reaches the window by its signals.
class DetailsPage final : public QObject, public WriteDisplay {
    Q_OBJECT

public:
    explicit DetailsPage(Ui::TfrmQuelmora& form);
    ~DetailsPage() override;

    QPushButton* nextWithoutPictureButton() const { return m_nextWithoutPicture; }
    QCheckBox* reductionBox() const { return m_reductionBox; }
    QSpinBox* reductionSideBox() const { return m_reductionSide; }
    QLabel* pictureFactsLabel() const { return m_pictureFactsLabel; }

    bool isCurrent() const;
    void bringForward();
    // Shows the picture of the first row `pictureRows` holds, or none when it holds no row. Raises the
    // readers' ImageError for stored text that is no picture.
    void showStoredPicture(catalog::Query& pictureRows);
    // As showStoredPicture, showing none for stored text that is no picture.
    void showStoredPictureOrNone(catalog::Query& pictureRows);
    // The facts under the picture follow what it shows.
    void describePicture();

    void showWriting() override;
    void showWritten(std::size_t sent, std::size_t total) override;
    void hideWriting() override;

signals:
    void nextWithoutPictureAsked();
    void droppedOnPicture(const QStringList& paths);

private:
    void placeControls();
    void keepReductionSetting();

    Ui::TfrmQuelmora& m_form;
    QPushButton* m_nextWithoutPicture = nullptr;
    QCheckBox* m_reductionBox = nullptr;
    QSpinBox* m_reductionSide = nullptr;
    QLabel* m_pictureFactsLabel = nullptr;
    QLabel* m_writingLabel = nullptr;
    QProgressBar* m_writingProgress = nullptr;
    std::unique_ptr<PictureFactsLine> m_pictureFacts;
};

} // namespace quelmora::ui
