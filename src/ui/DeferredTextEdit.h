#pragma once

#include <QPlainTextEdit>
#include <string>

namespace quelmora::ui {

// A read-only multi-line text that keeps its text exactly as set: 8-bit, its CR LF line breaks included. The
// text goes into the document only while the control is shown: laying out the millions of characters of a
// picture's image text takes seconds, and a hidden control never needs it.
class DeferredTextEdit final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DeferredTextEdit(QWidget* parent = nullptr);

    void setText(std::string text);
    const std::string& text() const noexcept { return m_text; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillDocument();

    std::string m_text;
    bool m_documentHoldsText = true;
};

} // namespace quelmora::ui
