#pragma once

#include <QLabel>
#include <string>

namespace quelmora::ui {

// A one-line notice on the listing page's panel that the catalogue's server cannot be reached, in the
// warning colour: "Sem conexão com <server>: <the client's message>", or that it is being connected to. It
// reaches from where it is placed to the panel's right edge, and a text too long for it ends in an ellipsis,
// with the whole text as its tip.
class ConnectionNotice : public QLabel {
    Q_OBJECT

public:
    // Placed on `panel` from `left`, on the line of the panel's controls; hidden until the first failure.
    ConnectionNotice(QWidget* panel, int left);

    void showFailure(const std::string& server, const std::string& message);
    // "Conectando a <server>...", while a connect is under way.
    void showConnecting(const std::string& server);
    void clearFailure();
    // The whole text, as shown when it fits.
    const QString& fullText() const { return m_fullText; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showText(const QString& text);
    void elide();

    QString m_fullText;
};

} // namespace quelmora::ui
