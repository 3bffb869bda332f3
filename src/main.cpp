#include "app/Application.h"
#include "app/PictureMemory.h"
#include "app/QtDialogs.h"
#include "ui/TfrmQuelmora.h"

#include <QApplication>

int main(int argc, char** argv) {
    quelmora::app::keepPictureBuffersForReuse();
    QApplication qtApplication(argc, argv);
    quelmora::app::QtDialogs dialogs;
    quelmora::app::Application application(dialogs, QStringLiteral("Quelmora"));
    quelmora::ui::TfrmQuelmora frmQuelmora(application);
    frmQuelmora.show();
    return QApplication::exec();
}
