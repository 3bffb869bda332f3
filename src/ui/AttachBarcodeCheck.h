#pragma once

#include "barcode/ProductBarcode.h"

#include <QString>
#include <cstdint>
#include <future>
#include <vector>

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
    AttachBarcodeCheck(const barcode::BarcodeSearch& search, std::vector<std::uint8_t> pictureFile);
    AttachBarcodeCheck(const AttachBarcodeCheck&) = delete;
    AttachBarcodeCheck& operator=(const AttachBarcodeCheck&) = delete;
    // Waits for the search, whose answer is no longer wanted.
    ~AttachBarcodeCheck();

    // Waits for the search. True when the picture may be stored on the product `codprod` (named `label`,
    // "5678 – CONDICIONADOR Y"): it shows no barcode of another product of the catalogue, or the user says
    // "Sim" to storing it all the same. A search that could not look counts as no barcode.
    bool agreesToStore(catalog::Connection& connection, int codprod, const QString& label,
                       app::Dialogs& dialogs, const QString& caption);

private:
    std::future<barcode::BarcodeReading> m_reading;
};

} // namespace quelmora::ui
