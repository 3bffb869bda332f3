#pragma once

#include "barcode/ProductBarcode.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QEventLoop;
class QWidget;

namespace quelmora::app {
class Dialogs;
}
namespace quelmora::barcode {
class BarcodeSearch;
}
namespace quelmora::catalog {
class Connection;
}

namespace quelmora::ui {

// The barcode search of a picture about to be attached, started at once on a thread of its own, so that it
// runs while the picture is loaded and the user answers the attach's other questions. A picture that shows
// another product's barcode is stored only once the user agrees: a picture stored on the wrong product
// shows on the shop's pages and tills until someone notices.
class AttachBarcodeCheck {
public:
    // How long the window waits for the search before it says so.
    static constexpr std::chrono::milliseconds noticeDelay{300};

    // `pictureFile` is shared with the search, not copied: a photo's bytes are many megabytes.
    AttachBarcodeCheck(const barcode::BarcodeSearch& search,
                       std::shared_ptr<const std::vector<std::uint8_t>> pictureFile);
    AttachBarcodeCheck(const AttachBarcodeCheck&) = delete;
    AttachBarcodeCheck& operator=(const AttachBarcodeCheck&) = delete;
    // A search still under way ends on its own, and its answer is dropped.
    ~AttachBarcodeCheck();

    // Waits for the search, the events of `window` going on meanwhile; once the wait has lasted noticeDelay,
    // a notice over `window` says so, and its "Cancelar" ends the wait. True when the picture may be stored
    // on the product `codprod` (named `label`, "5678 – CONDICIONADOR Y"): it shows no barcode of another
    // product of the catalogue, or the user says "Sim" to storing it all the same. A search that could not
    // look counts as no barcode; a wait cancelled stores nothing.
    bool agreesToStore(catalog::Connection& connection, int codprod, const QString& label,
                       app::Dialogs& dialogs, const QString& caption, QWidget& window);

private:
    struct Search;

    // The search's answer; nothing when the user cancels the wait.
    std::optional<barcode::BarcodeReading> waitForReading(const QString& caption, QWidget& window);
    // The search's answer when it has come; otherwise `waiting` (may be null) is to be told when it comes.
    std::optional<barcode::BarcodeReading> takeReadingOrWaitWith(QEventLoop* waiting);

    std::shared_ptr<Search> m_search;
};

} // namespace quelmora::ui
