#pragma once

#include <QValidator>

namespace quelmora::ui {

// Turns every letter of a text box into a capital as it is typed, pasted or set, accented letters included,
// keeping the cursor where it was.
class UpperCaseValidator final : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

} // namespace quelmora::ui
