/*
 * Stores the text at once and puts it into the document only when visible; m_documentHoldsText
 * remembers a text set while hidden, and showEvent fills it in before the base class handles the
 * event.
 */
#include "ui/DeferredTextEdit.h"

namespace quelmora::ui {

DeferredTextEdit::DeferredTextEdit(QWidget* parent)
    : QPlainTextEdit(parent) {
    setReadOnly(true);
}

void DeferredTextEdit::setText(std::string text) {
    m_text = std::make_shared<const std::string>(std::move(text));
    m_documentHoldsText = false;
    if (isVisible())
        fillDocument();
}

void DeferredTextEdit::showEvent(QShowEvent* event) {
    if (!m_documentHoldsText)
        fillDocument();
    QPlainTextEdit::showEvent(event);
}

void DeferredTextEdit::fillDocument() {
    setPlainText(QString::fromLocal8Bit(m_text->data(), static_cast<qsizetype>(m_text->size())));
    m_documentHoldsText = true;
}

} // namespace quelmora::ui
