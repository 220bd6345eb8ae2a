/*
 * Collects the arguments as bytes and returns runCliCommand's result as the exit status.
 */
#include "cli/cli_command.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
#if defined(Q_OS_WIN)
    QCoreApplication app(argc, argv);
    QList<QByteArray> arguments;
    for (const QString &argument : QCoreApplication::arguments())
        arguments << argument.toUtf8();
#else
    // The bytes as given, before Qt decodes them.
    const QList<QByteArray> arguments(argv, argv + argc);
    // The bytes are copied first, because QCoreApplication may remove arguments it handles itself.
    QCoreApplication app(argc, argv);
#endif
    return runCliCommand(arguments);
}
