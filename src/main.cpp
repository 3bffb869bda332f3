#include "app/Application.h"
#include "app/PictureMemory.h"
#include "app/QtDialogs.h"
#include "app/QtPortuguese.h"
#include "cli/CommandLine.h"
#include "cli/CommandLineProgram.h"
#include "ui/TfrmQuelmora.h"

#include <QApplication>
#include <QCoreApplication>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    quelmora::app::keepPictureBuffersForReuse();
    // The user's data folder for the program (import runs, ...) is named after it, in the window and the
    // command line alike: ~/.local/share/Quelmora.
    QCoreApplication::setApplicationName(QStringLiteral("Quelmora"));
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // The command line modes run without a display, so no window system is asked for.
    if (quelmora::cli::asksForCommandLine(arguments)) {
        QCoreApplication coreApplication(argc, argv);
        return quelmora::cli::runCommandLineProgram(arguments);
    }
    QApplication qtApplication(argc, argv);
    quelmora::app::makeQtSpeakPortuguese(qtApplication);
    quelmora::app::QtDialogs dialogs;
    quelmora::app::Application application(dialogs, QStringLiteral("Quelmora"));
    quelmora::ui::TfrmQuelmora frmQuelmora(application);
    frmQuelmora.show();
    return QApplication::exec();
}
