/*
 * Makes reproducible recipes for barcode photos that are hard to read in one chosen way.
 * hardRecipes seeds one generator and passes it by reference through hardRecipe and its helpers,
 * so adding, removing or reordering a draw changes the recipes after it. A recipe only describes a
 * photo; nothing is drawn here. digitsRead gives the text to compare a reading of a label with.
 */
#include "seed/HardBarcodePictures.h"

#include <algorithm>
#include <random>

namespace quelmora::seed {
namespace {

double uniform(std::mt19937& random, double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
}

int uniformInt(std::mt19937& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

std::string randomDigits(std::mt19937& random, int count) {
    std::string digits;
    while (static_cast<int>(digits.size()) < count)
        digits += static_cast<char>('0' + uniformInt(random, 0, 9));
    return digits;
}

// The GS1 check digit of `digits`: weights 3 and 1 from the right.
char checkDigitOf(const std::string& digits) {
    // Counting from the right lets one function serve 7 and 11 digits: 1234567 sums to 60, so its
    // digit is 0.
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i)
        sum += (digits[digits.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// A label of one of the four product symbologies, EAN-13 the most often, as on a shop's shelves.
Label randomProductLabel(std::mt19937& random) {
    Label label;
    // Draws 3, 4 and 5 fall to the default, so EAN-13 gets about half of the labels and the others
    // a sixth each.
    switch (uniformInt(random, 0, 5)) {
    case 0:
        label.symbol = Symbol::Ean8;
        label.digits = randomDigits(random, 7);
        label.digits += checkDigitOf(label.digits);
        break;
    case 1:
        label.symbol = Symbol::UpcA;
        label.digits = randomDigits(random, 11);
        label.digits += checkDigitOf(label.digits);
        break;
    case 2: {
        // Number system 0, a last digit of 5 to 9: the UPC-A it shortens is the five digits, four zeros and
        // that digit.
        label.symbol = Symbol::UpcE;
        const std::string middle = randomDigits(random, 5);
        const char last = static_cast<char>('0' + uniformInt(random, 5, 9));
        label.digits = "0" + middle + last;
        // The check digit comes from the long form: middle 12345 and last 7 give 01234500007, sum
        // 48, digit 2, and so the label 01234572.
        label.digits += checkDigitOf("0" + middle + "0000" + last);
        break;
    }
    default:
        label.symbol = Symbol::Ean13;
        label.digits = randomEan13(random);
        break;
    }
    // One label in four, on average, may lie at any angle; the others stay within 20 degrees of
    // level.
    label.angle = uniformInt(random, 0, 3) == 0 ? uniform(random, 0, 360) : uniform(random, -20, 20);
    if (uniformInt(random, 0, 2) == 0) {
        label.perspective = uniform(random, 0, 0.25);
        label.tiltedSide = uniformInt(random, 0, 3);
    }
    return label;
}

// A picture `width` pixels wide, landscape, square or portrait.
QSize pictureSize(std::mt19937& random, int width) {
    const double aspects[] = {0.75, 1.0, 1.33};
    return QSize(width, static_cast<int>(width * aspects[uniformInt(random, 0, 2)]));
}

// The label's bars take a share of the width that gives them `modulePixels` pixels a module, as long as the
// whole label fits in the picture.
void setModulePixels(Label& label, QSize size, double modulePixels) {
    // An EAN-13 is 95 modules wide: 2 pixels a module in a 400-pixel picture make 190 / 400 =
    // 0.475. In a 150-pixel picture 2.5 would need 1.58, so the cap of 0.7 leaves about 1.1 pixels
    // a module.
    label.widthShare = std::min(0.7, modulePixels * 95 / size.width());
}

PhotoRecipe hardRecipe(HardKind kind, std::mt19937& random) {
    PhotoRecipe recipe;
    recipe.seed = random();
    recipe.background = 1 + random() % 8;
    Label label = randomProductLabel(random);
    recipe.noise = uniform(random, 0, 6);
    recipe.quality = uniformInt(random, 70, 92);
    // Each case sets the size before calling setModulePixels, which divides by its width. The
    // noise and quality drawn above hold unless a case draws its own.
    switch (kind) {
    case HardKind::Small:
        recipe.size = pictureSize(random, uniformInt(random, 150, 500));
        setModulePixels(label, recipe.size, uniform(random, 1.1, 2.5));
        recipe.blur = uniform(random, 0.3, 0.8);
        recipe.noise = uniform(random, 0, 8);
        recipe.quality = uniformInt(random, 50, 90);
        break;
    case HardKind::Blur:
        recipe.size = uniformInt(random, 0, 1) == 0 ? QSize(4000, 3000) : QSize(3000, 4000);
        setModulePixels(label, recipe.size, uniform(random, 3.5, 8));
        recipe.blur = uniform(random, 1, 3);
        break;
    case HardKind::LowContrast: {
        recipe.size = pictureSize(random, uniformInt(random, 300, 1600));
        setModulePixels(label, recipe.size, uniform(random, 1.8, 5));
        const int paper = uniformInt(random, 150, 210);
        // Paper 180 and a difference of 40 give ink 140; the tints below then bring blue closer
        // still, 172 against 146.
        const int ink = paper - uniformInt(random, 30, 60);
        label.paper = QColor(paper, paper, paper - 8);
        label.ink = QColor(ink, ink, ink + 6);
        break;
    }
    case HardKind::Glare:
        recipe.size = pictureSize(random, uniformInt(random, 400, 1600));
        setModulePixels(label, recipe.size, uniform(random, 2, 5));
        recipe.glare = uniform(random, 0.6, 0.95);
        recipe.glareShift = uniform(random, -0.35, 0.35);
        break;
    case HardKind::Curved:
        recipe.size = pictureSize(random, uniformInt(random, 400, 1600));
        setModulePixels(label, recipe.size, uniform(random, 2.5, 6));
        label.wrap = uniform(random, 35, 70);
        break;
    case HardKind::HeavyJpeg:
        recipe.size = pictureSize(random, uniformInt(random, 300, 1600));
        setModulePixels(label, recipe.size, uniform(random, 1.8, 5));
        recipe.quality = uniformInt(random, 30, 50);
        break;
    }
    label.centreShare = QPointF(uniform(random, 0.45, 0.55), uniform(random, 0.45, 0.55));
    recipe.labels = {label};
    return recipe;
}

} // namespace

std::string_view hardKindName(HardKind kind) {
    switch (kind) {
    case HardKind::Small:
        return "small";
    case HardKind::Blur:
        return "blur";
    case HardKind::LowContrast:
        return "low_contrast";
    case HardKind::Glare:
        return "glare";
    case HardKind::Curved:
        return "curved";
    case HardKind::HeavyJpeg:
        return "heavy_jpeg";
    }
    return {};
}

std::vector<PhotoRecipe> hardRecipes(HardKind kind, std::uint32_t seed, int count) {
    // Adding the kind gives the kinds different sequences for one seed. The same seed repeats its
    // recipes, though the standard leaves the distributions' algorithms to the library, so another
    // standard library may give others.
    std::mt19937 random(seed + static_cast<std::uint32_t>(kind));
    std::vector<PhotoRecipe> recipes;
    recipes.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        recipes.push_back(hardRecipe(kind, random));
    return recipes;
}

std::string digitsRead(const Label& label) {
    // A UPC-A is an EAN-13 with a leading zero, so its 12 digits are returned as 13.
    return label.symbol == Symbol::UpcA ? "0" + label.digits : label.digits;
}

} // namespace quelmora::seed
