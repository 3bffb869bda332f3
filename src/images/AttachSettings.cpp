/*
 * Stores the attach settings through QSettings, opening a new object for each call, so no state is
 * held here between calls. Missing keys fall back on the defaults of PhotoReduction, or on asking.
 */
#include "images/AttachSettings.h"

#include <QSettings>
#include <algorithm>

namespace quelmora::images {
namespace {

// These keys name values already stored for users; with a changed key the old choice is no longer
// found and the default returns.
const QString enabledKey = QStringLiteral("anexar/reduzirFotos");
const QString longestSideKey = QStringLiteral("anexar/ladoMaximo");
const QString asksBeforeConversionKey = QStringLiteral("anexar/perguntarConversao");

// ~/.config/Quelmora/Quelmora.conf
QSettings userSettings() {
    return QSettings(QStringLiteral("Quelmora"), QStringLiteral("Quelmora"));
}

} // namespace

PhotoReduction readPhotoReduction() {
    const QSettings settings = userSettings();
    PhotoReduction reduction;
    reduction.enabled = settings.value(enabledKey, reduction.enabled).toBool();
    // The bounds are applied on reading, not on writing. Text that is no number gives 0 from toInt
    // and so becomes 100; 50000 becomes 20000.
    reduction.longestSide = std::clamp(settings.value(longestSideKey, reduction.longestSide).toInt(),
                                       smallestReductionSide, largestReductionSide);
    return reduction;
}

void writePhotoReduction(const PhotoReduction& reduction) {
    QSettings settings = userSettings();
    settings.setValue(enabledKey, reduction.enabled);
    settings.setValue(longestSideKey, reduction.longestSide);
}

bool readAsksBeforeConversion() {
    return userSettings().value(asksBeforeConversionKey, true).toBool();
}

void writeAsksBeforeConversion(bool asks) {
    userSettings().setValue(asksBeforeConversionKey, asks);
}

} // namespace quelmora::images
