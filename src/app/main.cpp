#include <QApplication>

#include "ui/app_setup.h"
#include "app/main_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    setupApplication(app);
    // The database lives beside the program file.
    MainWindow window(QApplication::applicationDirPath() + QStringLiteral("/db.mdb"));
    window.show();
    return QApplication::exec();
}
