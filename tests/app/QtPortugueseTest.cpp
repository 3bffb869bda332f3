/*
 * Checks the Portuguese texts of Qt's own file dialog, message box and text box menu, and the
 * number format. The translation is installed once on the application object before the other
 * tests, and each of them relies on it. Widgets are built but not shown, and their texts are read
 * straight from them.
 */
#include "app/QtPortuguese.h"

#include "app/QtDialogs.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace quelmora;

namespace {

// Lists the entries in menu order, leaving out separators, which have no text to compare. An entry
// such as "&Copiar\tCtrl+C" gives "&Copiar", so the result does not depend on the platform's
// shortcuts.
QStringList actionTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0); // without the shortcut
    return texts;
}

} // namespace

// Qt's own texts, as the program shows them once Qt speaks Portuguese.
class QtPortugueseTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this slot first and skips the rest if it fails, so a missing translation shows
    // up here once.
    void initTestCase() { QVERIFY(app::makeQtSpeakPortuguese(*qApp)); }

    void pictureDialogSpeaksPortuguese_data() {
        // The object name Qt gives the label inside its own file dialog, by which findChild finds
        // it.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::newRow("folder") << "lookInLabel"
                                << "Procurar em:";
        QTest::newRow("file name") << "fileNameLabel"
                                   << "&Nome do arquivo:";
        QTest::newRow("file kind") << "fileTypeLabel"
                                   << "Arquivos do tipo:";
    }
    void pictureDialogSpeaksPortuguese() {
        QFETCH(QString, label);
        QFETCH(QString, shown);
        app::PictureOpenDialog dialog(nullptr, app::qtFileFilter(QStringLiteral("JPEG|*.jpg")));
        const auto* found = dialog.findChild<QLabel*>(label);
        QVERIFY(found);
        QCOMPARE(found->text(), shown);
    }

    void pictureDialogButtonsSpeakPortuguese() {
        app::PictureOpenDialog dialog(nullptr, app::qtFileFilter(QStringLiteral("JPEG|*.jpg")));
        const auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QVERIFY(buttons);
        QStringList texts;
        for (const QAbstractButton* button : buttons->buttons())
            texts << button->text();
        // The "&" marks the access key and is compared too, so a translation that moves it fails.
        QCOMPARE(texts, (QStringList{"&Abrir", "Cancelar"}));
    }

    void messageBoxButtonsSpeakPortuguese() {
        // Buttons are asked for by their standard value in this order, as the order in which a box
        // lays them out varies with the platform's style.
        const QList<QMessageBox::StandardButton> standard{QMessageBox::Cancel, QMessageBox::Close,
                                                          QMessageBox::Yes, QMessageBox::No};
        QMessageBox box(QMessageBox::Question, QStringLiteral("Quelmora"), QStringLiteral("?"),
                        QMessageBox::Cancel | QMessageBox::Close | QMessageBox::Yes | QMessageBox::No);
        QStringList texts;
        for (QMessageBox::StandardButton button : standard)
            texts << box.button(button)->text();
        QCOMPARE(texts, (QStringList{"Cancelar", "Fechar", "&Sim", "&Não"}));
    }

    void textBoxMenuSpeaksPortuguese() {
        QLineEdit edit(QStringLiteral("101"));
        // The caller owns the menu createStandardContextMenu returns. Declared after `edit`, it is
        // destroyed before it.
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QCOMPARE(actionTexts(*menu), (QStringList{"&Desfazer", "&Refazer", "Recor&tar", "&Copiar", "C&olar",
                                                  "Excluir", "Selecionar tudo"}));
    }

    // QLocale() is the default locale, so this checks the format that code naming no locale gets:
    // a dot between thousands and a decimal comma.
    void numbersAreBrazilian() { QCOMPARE(QLocale().toString(1234.5, 'f', 1), QStringLiteral("1.234,5")); }
};

QTEST_MAIN(QtPortugueseTest)
#include "QtPortugueseTest.moc"
