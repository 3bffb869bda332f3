#include "ui/UpperCaseValidator.h"

#include <algorithm>

namespace quelmora::ui {

QValidator::State UpperCaseValidator::validate(QString& input, int& position) const {
    input = input.toUpper();
    // A capital can be longer than its small letter ("ß" becomes "SS").
    position = std::min(position, static_cast<int>(input.size()));
    return Acceptable;
}

} // namespace quelmora::ui
