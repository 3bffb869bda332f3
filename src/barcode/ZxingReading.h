#pragma once

#include "barcode/ProductBarcode.h"

#include <QImage>
#include <ZXing/Result.h>
#include <optional>
#include <vector>

// The one place that calls ZXing. Only its single-result reading is used, never on more than a reduced or a
// cropped picture: ZXing 1.4's multi-result reading fails an assertion (and so ends the process) on some
// photos at full resolution.
namespace quelmora::barcode {

// A barcode ZXing read as a product barcode, with its place as ZXing gives it (in the read image's pixels);
// nullopt for another symbology, an invalid result, and digits whose check digit is wrong, which are checked
// here whatever ZXing says.
std::optional<ProductBarcode> productBarcodeOf(const ZXing::Result& result);

// The long side up to which a picture counts as small: a supplier's web picture or a phone's crop, whose
// bars may be one or two pixels a module. It is read whole in more ways than a photo.
inline constexpr int smallPictureSide = 800;

// The product barcodes ZXing reads in a whole 8-bit grey picture, turned by quarters too: one reading for
// each way of reading it that finds one, in its pixels. Each picture is read as the library reads it by
// default and with its global threshold; a small one also at twice its size (bars of one pixel a module
// read there) and with its contrast stretched. Ways that read the same barcode give it more than once; ways
// that read one place differently give both, for the caller to see that they disagree.
std::vector<ProductBarcode> readWholeEachWay(const QImage& grey);

// The product barcode that the rows of a straightened window (its rows across the bars) agree on. Each row
// is read on its own, with two thresholds: each row's own (ZXing's histogram) and the middle of the window's
// contrast. The digits most rows read win when they have several rows and far more than any others: a
// check digit lets one misread in ten through, so a reading is taken only from rows that agree.
std::optional<ProductBarcode> readWindowRows(const QImage& window);

} // namespace quelmora::barcode
