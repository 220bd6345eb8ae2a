/*
 * Shows failures in a modal error box titled with the application title, ending the message with a
 * period where needed.
 */
#include "ui/error_display.h"

#include "ui/application_title.h"

#include <QCoreApplication>
#include <QMessageBox>

QString withFinalPeriod(const QString &message)
{
    // "Disk full" and "error 5" get a period; "Done!" and "(none)" do not, since "!" and ")" sort
    // before ".".
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void showFailure(const QString &message, QWidget *window)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(QCoreApplication::applicationFilePath()),
                    withFinalPeriod(message), QMessageBox::Ok, window);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}
