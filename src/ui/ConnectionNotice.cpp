/*
 * Shows the state of the connection on one elided line. Both messages pass through printable and
 * showText, which keeps the whole text in m_fullText, and elide derives the visible text from it
 * again at each resize.
 */
#include "ui/ConnectionNotice.h"

#include "ui/Palette.h"
#include "ui/RightEdgeAnchor.h"

namespace quelmora::ui {
namespace {

constexpr int topOfTheLine = 14;
constexpr int lineHeight = 21;
constexpr int rightMargin = 6;

// UTF-8 text as one line can show it: control characters (a server's name may hold them, and the client's
// message quotes the name) become U+FFFD.
QString printable(const std::string& text) {
    QString line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    for (QChar& character : line)
        if (character.category() == QChar::Other_Control)
            character = QChar::ReplacementCharacter;
    return line;
}

} // namespace

ConnectionNotice::ConnectionNotice(QWidget* panel, int left)
    : QLabel(panel) {
    setObjectName(QStringLiteral("ConnectionNotice"));
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, warningColour());
    setPalette(colours);
    // Keeps markup in a server's name or message from being rendered as rich text.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setGeometry(left, topOfTheLine, 0, lineHeight);
    new RightEdgeAnchor(this, rightMargin);
    hide();
}

void ConnectionNotice::showFailure(const std::string& server, const std::string& message) {
    // The two-argument arg fills both places in one pass, so a "%2" inside the server's name stays
    // as it is.
    showText(QStringLiteral("Sem conexão com %1: %2").arg(printable(server), printable(message)));
}

void ConnectionNotice::showText(const QString& text) {
    m_fullText = text;
    setToolTip(m_fullText);
    elide();
    show();
}

void ConnectionNotice::showConnecting(const std::string& server) {
    showText(QStringLiteral("Conectando a %1...").arg(printable(server)));
}

void ConnectionNotice::clearFailure() {
    hide();
    // Emptied too, since a later resize elides m_fullText again and would bring the old text back.
    m_fullText.clear();
    setToolTip({});
    clear();
}

void ConnectionNotice::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ConnectionNotice::elide() {
    setText(fontMetrics().elidedText(m_fullText, Qt::ElideRight, width()));
}

} // namespace quelmora::ui
