#pragma once

#include <string>

namespace quelmora::seed {

class SeedConnection;

struct DemoOptions {
    std::string database = "beleza";
    int products = 5000;
    int largePhotos = 6; // photos of 3200x2100
    // One product in this many has a picture.
    int pictureEvery = 3;
    // The pictures (but the large photos) come from a pool of a few dozen drawn once, rather than being drawn
    // for each product: a catalogue of a million products builds in minutes.
    bool pooledPictures = false;
};

// Drops and recreates `options.database` with a plausible cosmetics catalogue: descriptions from brands,
// lines, shades and sizes, valid EAN-13 codes, and pictures (mostly JPEG, some BMP) for one product in
// `options.pictureEvery`. The same options always give the same catalogue.
void loadDemoCatalog(SeedConnection& db, const DemoOptions& options);

// Whether `options.database` holds the whole catalogue that `options` make, by looking up its last product
// (which goes in last of all): as cheap for a million products as for a thousand.
bool demoCatalogPresent(SeedConnection& db, const DemoOptions& options);

} // namespace quelmora::seed
