#include <QApplication>

#include "ui/app_setup.h"
#include "app/main_window.h"
#include "store/data_location.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    setupApplication(app);
    TFormMain window(data_location::databasePath());
    window.show();
    return QApplication::exec();
}
