// Program entry: a minimal main window until the application object takes over.
#include "platform/afx.h"
#include <QApplication>
#include <QMainWindow>

int AfxWinMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("Nimbolux 3");
    w.resize(1024, 700);
    w.show();
    return app.exec();
}
