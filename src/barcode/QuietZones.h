#pragma once

#include "barcode/ProductBarcode.h"

#include <QImage>

namespace quelmora::barcode {

// True when, in a straightened window (its rows across the bars), the bars end where the barcode read
// between the columns `first` and `last` ends: beyond each end, clear space comes before any more bars. A
// reader that finds one symbology's pattern inside the bars of another (a UPC-E or an EAN-8 in an EAN-13)
// finds the other's bars going on beside it: such a read is not a barcode of its own.
bool hasQuietZones(const QImage& window, double first, double last, ProductSymbology symbology);

} // namespace quelmora::barcode
