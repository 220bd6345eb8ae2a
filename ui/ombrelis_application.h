#pragma once

#include <QApplication>

// The application object, which gives every window the program's font and
// assistive technology the program's own view of its controls.
class OmbrelisApplication : public QApplication
{
public:
    OmbrelisApplication(int &argc, char **argv);
};
