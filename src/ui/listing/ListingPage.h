#pragma once

#include "catalog/Result.h"
#include "catalog/Statement.h"
#include "ui/NewestWork.h"
#include "ui/listing/PreviewPicture.h"
#include "ui/listing/RecentPreviews.h"

#include <QObject>
#include <QStringList>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace Ui {
class TfrmQuelmora;
}
namespace quelmora::catalog {
class Connection;
class DataSource;
} // namespace quelmora::catalog

namespace quelmora::ui {

class ConnectionNotice;
class DataSourceModel;
class StagedPicture;

// Rows read for the list on the page's worker, with the statement they are the rows of (nullopt when it gave
// no result set).
struct ListRows {
    catalog::Statement statement;
    std::optional<catalog::Result> rows;
};

// The listing page "LISTAGEM" over the form's controls: the search box, the list with its columns, the
// preview of the list's current product, the count of the products without a picture, the notice of a server
// that cannot be reached and "Importar Imagens...". The search, the preview and the count run on connections
// of their own. What the user asks of the page reaches the window by its signals.
class ListingPage final : public QObject {
    Q_OBJECT

public:
    // The page's controls are placed on `form`'s panel; the list shows `list`. Errors of the page's work are
    // raised as `windowConnection` raises its own, and the preview reads back the picture `staged` holds.
    ListingPage(Ui::TfrmQuelmora& form, catalog::DataSource& list, catalog::Connection& windowConnection,
                const StagedPicture& staged);
    ~ListingPage() override;

    QLabel* picturesCountLabel() const { return m_picturesCount; }
    QPushButton* importButton() const { return m_importButton; }
    DataSourceModel& gridModel() { return *m_gridModel; }

    using ListReading = NewestWork<ListRows>;
    // Runs the search's statement, in place of the list's reading asked for before; its rows go to `show` as
    // NewestWork::ask hands them.
    void search(const catalog::Statement& statement, std::chrono::steady_clock::time_point answerBy,
                ListReading::Show show, LateRoute late);
    // Reads rows for the list as `work` does, on the search's worker and in place of the reading asked for
    // before, as search() does.
    void readList(ListReading::Work work, std::chrono::steady_clock::time_point answerBy,
                  ListReading::Show show, LateRoute late);
    // Shows the picture of the product whose picture rows `pictureRows` reads: at once when it is read by
    // `answerBy`, and what fails then is raised here, the preview keeping the picture it had; otherwise the
    // preview shows nothing until it comes, and then what fails takes `lateErrors`.
    void showPictureOf(catalog::Statement pictureRows, std::chrono::steady_clock::time_point answerBy,
                       LateRoute lateErrors);
    // "N produtos sem imagem de M", for the whole catalogue; hidden when it cannot be read.
    void countPicturesWithout(std::chrono::steady_clock::time_point answerBy);
    // An error that left the window's connection closed means the server cannot be reached: the page says so.
    void noteConnectionFailure(const std::exception& error);
    void clearConnectionFailure();
    // The window's connection is being made: the page says so.
    void noteConnecting();

    // The next work runs on new connections.
    void renewConnections();
    bool searchIsUnderWay() const { return m_searches.isUnderWay(); }
    // Whether a search, a preview or a count asked for is still to be shown.
    bool hasWorkUnderWay() const;
    // Ends the page's work: nothing more is shown.
    void stopWork();

signals:
    void importAsked();
    void droppedOnList(const QStringList& paths);
    void droppedOnPreview(const QStringList& paths);

private:
    void setUpGrid(catalog::DataSource& list);
    void placeControls();

    Ui::TfrmQuelmora& m_form;
    catalog::Connection& m_windowConnection;
    const StagedPicture& m_staged;
    std::unique_ptr<DataSourceModel> m_gridModel;
    ConnectionNotice* m_connectionNotice = nullptr;
    QLabel* m_picturesCount = nullptr;
    QPushButton* m_importButton = nullptr;
    ListReading m_searches;
    // Shared with the preview's work, which may run on after the page is gone.
    std::shared_ptr<RecentPreviews> m_recentPreviews = std::make_shared<RecentPreviews>();
    NewestWork<PreviewPicture> m_previews;
    NewestWork<QString> m_picturesCounts;
};

} // namespace quelmora::ui
