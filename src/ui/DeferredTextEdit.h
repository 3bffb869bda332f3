#pragma once

#include <QPlainTextEdit>
#include <memory>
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
    const std::string& text() const noexcept { return *m_text; }
    // The text itself, shared and never changed: a later setText() gives the control another one.
    std::shared_ptr<const std::string> sharedText() const noexcept { return m_text; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillDocument();

    std::shared_ptr<const std::string> m_text = std::make_shared<const std::string>();
    bool m_documentHoldsText = true;
};

} // namespace quelmora::ui
