#pragma once

#include <QObject>
#include <QString>

class IniFile;
class QWidget;

// Keeps a window's place, size and state from one run to the next in an INI
// file named after the executable ("ombrelis.INI" in the user's configuration
// directory), in a section named after the window's class. It restores them
// when the window is first about to be shown and saves them when it closes,
// or when it is destroyed without having been closed.
class FormPlacement : public QObject
{
public:
    static constexpr int FormVersion = 0;

    explicit FormPlacement(QWidget *form);
    ~FormPlacement() override;

    static QString defaultIniFileName();

    // Whether the last restore put the window at a saved place; if not, the
    // window places itself.
    bool placeRestored() const { return m_placeRestored; }

    void save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restore();
    void restorePlace(const IniFile &ini);
    void restoreState(const IniFile &ini);
    void write(bool destroying);
    QString resolutionSuffix() const;
    int pixelsPerInch() const;

    QWidget *m_form;
    QString m_section;
    QString m_iniFileName;
    bool m_placeRestored = false;
    bool m_restored = false;
    bool m_saved = false;
};
