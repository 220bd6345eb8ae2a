#pragma once

#include "ui/ombrelis_application.h"

#include <QTest>

// Runs a Qt Test class under the program's own application object, so that
// failures in handlers reach the error display as they do in the program.
#define OMBRELIS_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        OmbrelisApplication application(argc, argv);                                              \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
