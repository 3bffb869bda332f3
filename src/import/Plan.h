#pragma once

#include "barcode/ProductBarcode.h"
#include "import/Matcher.h"
#include "import/PhotoBarcodes.h"
#include "import/ProductKeys.h"
#include "import/Scan.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quelmora::catalog {
class Connection;
}

namespace quelmora::import {

// What the preview says of a file: one status per file, which it counts and filters by. In the order the
// preview lists them.
enum class RowStatus {
    Ready,           // matched to a product without a picture, which gets this one
    HasPicture,      // matched to a product that has one: replaced or skipped, as chosen
    Conflict,        // its name found a product, its picture shows another product's barcode: unticked
    Excluded,        // matched to a product marked excluido
    OffLine,         // matched to a product marked foradelinha
    Duplicate,       // matched a product that a file earlier by name also matched
    SeveralProducts, // its name is the key of more than one product: never guessed
    NoProduct,       // its name is no product's key
    NotAPicture,     // no picture format known by its first bytes
    Empty,
    Unreadable,
    TooLarge, // its image text would not fit the server's packet limit
};
inline constexpr std::size_t rowStatusCount = 12;

// Whether a file of that status can be written at all (the others are listed, never written).
bool isImportable(RowStatus status);

struct PlanRow {
    ScanEntry file;
    FileMatch match;
    RowStatus status = RowStatus::NoProduct;
    // Importable files whose box is ticked are written. Ready and HasPicture start ticked, excluded and
    // off-line products' files unticked.
    bool ticked = false;
    // For a product that has a picture: this file's own choice, over the plan's replaceExisting.
    std::optional<bool> replace;
    // The barcodes its picture shows, and why it could not be searched when it could not.
    barcode::BarcodeReading photo;
};

// What the import will do with a file.
enum class Action {
    Store,   // into a product without a picture: its row is inserted, or filled when it holds no picture
    Replace, // over the product's picture, which is kept for undo
    Skip,    // importable, but unticked or (a product with a picture) not to be replaced
    None,    // not importable
};

// Everything the preview shows and the run needs: each file with its match, and the products they found.
struct Plan {
    std::unordered_map<int, ProductKeys> products;     // the products files matched, by code
    std::unordered_map<int, std::string> descriptions; // their descriptions, by code
    std::vector<PlanRow> rows;                         // in the order of the scan
    std::uint64_t packetLimit = 0;                     // the server's max_allowed_packet
    bool replaceExisting = false;                      // the choice for all products that have a picture

    // The product a Ready, HasPicture, Conflict, Excluded, OffLine or Duplicate row found, else null.
    const ProductKeys* productOf(const PlanRow& row) const;
    // That product's description; empty for none.
    std::string_view descriptionOf(const PlanRow& row) const;
    Action actionOf(const PlanRow& row) const;
};

// How many rows have each status, indexed by the status.
std::array<std::size_t, rowStatusCount> countByStatus(const Plan& plan);

// Reads every product's keys and the server's packet limit, and makes the plan of the scanned files: the
// pictures that fit the packet limit are searched for barcodes (when `photos` has a search) and matched by
// name and by those barcodes (a file that cannot be imported never takes a product from one that can), then
// the products found are asked for their pictures and descriptions.
Plan makePlan(catalog::Connection& connection, std::vector<ScanEntry> files, const PhotoReading& photos = {});

// The plan of `files` against `products` (with hasPicture known, see readPictureTexts) and a packet limit,
// without a server; no descriptions. `photos` holds what each file's picture shows, in the order of `files`,
// or nothing when the pictures were not searched.
Plan planFromKeys(std::vector<ProductKeys> products, std::vector<ScanEntry> files, std::uint64_t packetLimit,
                  std::vector<barcode::BarcodeReading> photos = {});

} // namespace quelmora::import
