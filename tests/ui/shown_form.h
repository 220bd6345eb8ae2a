#pragma once

#include "support/temporary_work_dir.h"
#include "ui/private_home.h"
#include "ui/Ucode.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

// The main window, shown and active, working in an empty current directory
// (its listing is CODE.DTA there) and with its settings file in a directory
// of its own.
class ShownForm
{
public:
    // settings, when given, is the settings file found at start.
    explicit ShownForm(const QByteArray &settings = {});

    TCodeForm &form() { return *m_form; }
    // Destroys the window, keeping its directories.
    void destroyForm() { m_form.reset(); }
    QString settingsFile() const { return m_settings.filePath(QStringLiteral("ombrelis.INI")); }
    QString workDirectory() const { return m_work.path(); }

    template<typename Control>
    Control *control(const char *name) const
    {
        return m_form->findChild<Control *>(QString::fromLatin1(name));
    }
    QLineEdit *edit(const char *name) const { return control<QLineEdit>(name); }
    QPushButton *button(const char *name) const { return control<QPushButton>(name); }
    QPlainTextEdit *display() const { return control<QPlainTextEdit>("Memo1"); }

    // Types text into a field as a user would: focus by mouse, then keys.
    void typeInto(const char *field, const QString &text);
    // Clicks a button and lets its action run.
    void press(const char *name);

private:
    QTemporaryDir m_settings;
    TemporaryWorkDir m_work;
    std::unique_ptr<TCodeForm> m_form;
};
