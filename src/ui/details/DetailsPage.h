#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

class QCheckBox;
class QLabel;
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
// "Buscar Imagem", "Próximo sem imagem" and the reduction setting, which it keeps between runs. What the user
// asks of the page reaches the window by its signals.
class DetailsPage final : public QObject {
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
    std::unique_ptr<PictureFactsLine> m_pictureFacts;
};

} // namespace quelmora::ui
