#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quelmora::seed {

class SeedConnection;

// A product of the demo catalogue, as far as the sample photos are concerned.
struct DemoProduct {
    int code = 0;
    std::string reference;
    std::string barcode;
    bool excluded = false;
    bool offLine = false;
    bool hasPicture = false;
};

// What a sample file holds: a JPEG, a BMP, a phone's photos (a JPEG turned by its tag, a HEIC), a PNG saved
// from a web page, a phone's photo of a product's barcode, or text.
enum class SampleContent { Jpeg, Bmp, TurnedJpeg, Heic, Png, BarcodePhoto, Text };

struct SamplePhoto {
    std::string name;
    SampleContent content = SampleContent::Jpeg;
    int look = 0;        // tells the pictures apart
    std::string barcode; // the barcode a BarcodePhoto shows
};

// The files of the sample folder for trying the picture import on the demo catalogue, from its first products
// (in the order of their codes): photos for products without a picture, named by barcode (one as GTIN-14 with
// a leading zero), by reference in lower case, by code (one with leading zeros), one copy's name, one BMP and
// a phone's turned JPEG, a HEIC and a PNG; phone photos named by the camera (IMG_nnnn.jpg) that show a
// product's barcode, and one named by a product's code that shows another product's barcode;
// two for products that have a picture, one for an excluded product and one for an off-line one; and the
// mistakes an import meets: a barcode with a wrong check digit, a camera's name, a second file for one
// product, a text file named .jpg. Throws std::runtime_error when the products do not have enough of each.
std::vector<SamplePhoto> demoPhotoFiles(const std::vector<DemoProduct>& products);

// The first products of the demo catalogue in `database`, in the order of their codes.
std::vector<DemoProduct> readDemoProducts(SeedConnection& db, const std::string& database);

// Writes demoPhotoFiles of the catalogue in `database` into `folder`, made when missing; files of the same
// names are replaced, others left alone. Returns how many files were written.
std::size_t writeDemoPhotos(SeedConnection& db, const std::string& database,
                            const std::filesystem::path& folder);

} // namespace quelmora::seed
