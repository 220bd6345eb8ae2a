#pragma once

#include <QApplication>

// The application object. A failure raised by an event handler ends that
// handler; it is shown in an error box and the event loop goes on.
class OmbrelisApplication : public QApplication
{
public:
    OmbrelisApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
