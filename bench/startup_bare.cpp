// The reference: a bare window of the main window's size, quitting at its
// first activation.
#include "bench/quit_on_first_activation.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(602, 378);
    QuitOnFirstActivation quit;
    window.installEventFilter(&quit);
    window.show();
    window.activateWindow();
    return application.exec();
}
