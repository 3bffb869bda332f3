#pragma once

#include <cstdint>
#include <string_view>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib
namespace quelmora::barcode {
class BarcodeSearch;
}
namespace quelmora::catalog {
class Connection;
}

namespace quelmora::phone {

// "Ler código de barras": the page posts a photo of a barcode as the request's body, and learns which listed
// product it shows.
inline constexpr std::string_view barcodeReadingPath = "/api/ler-codigo";

// The largest photo the route takes: the largest file whose text the catalogue's server would take (its
// max_allowed_packet), as for a photo to store.
std::uint64_t largestBarcodePhoto(catalog::Connection& connection);

// Reads the barcodes in the request's photo through `search` (in the reader's child process, a few at a time)
// and answers {"codigo":..} for the one listed product they belong to; 404 when the photo shows no barcode or
// none of a listed product, 409 when its barcode is of several, each with the page's text.
void replyWithProductShown(const barcode::BarcodeSearch& search, catalog::Connection& connection,
                           const httplib::Request& request, httplib::Response& response);

} // namespace quelmora::phone
