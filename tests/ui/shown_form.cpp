/*
 * Starts the main window for one test, first writing its settings file when bytes are given, and
 * waits until the window is active before any input; typeInto and press then drive it as a user
 * would.
 */
#include "ui/shown_form.h"

#include "files/listing_file.h"

#include <QTest>

ShownForm::ShownForm(const QByteArray &settings)
{
    // A default, null array writes no settings file.
    if (!settings.isNull())
        writeBytes(settingsFile(), settings);
    m_form = std::make_unique<TCodeForm>(ombrelis::CodeFileName, settingsFile());
    m_form->show();
    m_form->activateWindow();
    if (!QTest::qWaitForWindowActive(m_form.get()))
        qFatal("the main window did not become active");
}

void ShownForm::typeInto(const char *field, const QString &text)
{
    QLineEdit *edit = this->edit(field);
    QTest::mouseClick(edit, Qt::LeftButton);
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void ShownForm::press(const char *name)
{
    QTest::mouseClick(button(name), Qt::LeftButton);
    QCoreApplication::processEvents();
}
