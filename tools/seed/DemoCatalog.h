#pragma once

#include <string>

namespace quelmora::seed {

class SeedConnection;

struct DemoOptions {
    std::string database = "beleza";
    int products = 5000;
    int largePhotos = 6; // photos of 3200x2100
};

// Drops and recreates `options.database` with a plausible cosmetics catalogue: descriptions from brands,
// lines, shades and sizes, valid EAN-13 codes, and pictures (mostly JPEG, some BMP) for about a third of the
// products. The same options always give the same catalogue.
void loadDemoCatalog(SeedConnection& db, const DemoOptions& options);

} // namespace quelmora::seed
