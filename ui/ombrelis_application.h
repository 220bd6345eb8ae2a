#pragma once

#include <QApplication>

// The application object, which gives every window the program's font.
class OmbrelisApplication : public QApplication
{
public:
    OmbrelisApplication(int &argc, char **argv);
};
