#pragma once

#include "ui/ombrelis_application.h"
#include "ui/private_home.h"

#include <QTest>

// Runs a Qt Test class under the program's own application object, in a
// private home, configuration directory and current directory; the run fails
// when the settings file in the real configuration directory was touched.
#define OMBRELIS_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        const PrivateHome home(argv[0]);                                                           \
        int status = 0;                                                                            \
        {                                                                                          \
            OmbrelisApplication application(argc, argv);                                          \
            TestClass test;                                                                        \
            status = QTest::qExec(&test, argc, argv);                                              \
        }                                                                                          \
        return home.checked(status);                                                               \
    }
