#pragma once

#include "barcode/ProductBarcode.h"

#include <QImage>

namespace quelmora::barcode {

// True when a straightened window (its rows across the bars) shows clear space on both sides of the barcode
// read between its columns `first` and `last`, as wide as a few of its modules. A reader that finds one
// symbology's pattern inside the bars of another (a UPC-E or an EAN-8 in the middle of an EAN-13) finds bars
// right beside it: such a read is not a barcode of its own.
bool hasQuietZones(const QImage& window, double first, double last, ProductSymbology symbology);

} // namespace quelmora::barcode
