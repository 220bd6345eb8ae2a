#pragma once

#include <QObject>
#include <QString>

class IniFile;
struct ScreenContext;
class QTimer;
class QWidget;

// Keeps a window's place, size and state from one run to the next in the
// settings file given. When the window is first about to be shown it
// restores them, or centres the window, frame included, on its screen when
// the file holds no place for it; it saves them when the window closes, or when the
// application ends with the window still open. Failures are shown in an
// error box over the window, and the window goes on: one met while restoring
// once the window is shown in its place.
class FormPlacement : public QObject
{
    Q_OBJECT

public:
    FormPlacement(QWidget *form, const QString &iniFileName);

    // Saves the place now, once; called when the window closes.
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
    void centre();
    bool centreOnceFramed();
    void stopWaitingForFrame();
    void write(bool destroying);
    ScreenContext screenContext() const;

    QWidget *m_form;
    QString m_iniFileName;
    QString m_restoreFailure;
    bool m_restored = false;
    bool m_centredWithoutFrame = false;
    // How long a frame is waited for: fifty looks, a tenth of a second apart.
    static constexpr int kFrameWatchInterval = 100;
    static constexpr int kFrameWatchTicks = 50;
    QTimer *m_frameWatch;
    int m_frameWatchTicks = 0;
    bool m_saved = false;
};
