#pragma once

#include <QObject>
#include <QString>

class IniFile;
class QWidget;

// Keeps a window's place, size and state from one run to the next in an INI
// file named after the executable ("ombrelis.INI" in the user's configuration
// directory), in a section named after the window's class. When the window is
// first about to be shown it restores them, or centres the window on its
// screen when they hold no place for it; it saves them when the window
// closes, or when it is destroyed without having been closed.
class FormPlacement : public QObject
{
    Q_OBJECT

public:
    static constexpr int FormVersion = 0;

    explicit FormPlacement(QWidget *form);
    ~FormPlacement() override;

    static QString defaultIniFileName();

    void save();

signals:
    // Other settings of the window, kept in the same file: read when the
    // place is restored, and written with it.
    void restoring(const IniFile &ini);
    void saving(IniFile &ini);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restore();
    bool restorePlace(const IniFile &ini);
    void restoreState(const IniFile &ini);
    void centre();
    void write(bool destroying);
    QString resolutionSuffix() const;
    int pixelsPerInch() const;

    QWidget *m_form;
    QString m_section;
    QString m_iniFileName;
    bool m_restored = false;
    bool m_saved = false;
};
