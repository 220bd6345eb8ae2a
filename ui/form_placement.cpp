#include "ui/form_placement.h"

#include "base/failure.h"
#include "settings/ini_file.h"
#include "settings/window_place.h"
#include "ui/error_display.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

FormPlacement::FormPlacement(QWidget *form, const QString &iniFileName)
    : QObject(form)
    , m_form(form)
    , m_iniFileName(iniFileName)
    , m_frameWatch(new QTimer(this))
{
    m_frameWatch->setInterval(kFrameWatchInterval);
    connect(m_frameWatch, &QTimer::timeout, this, [this] {
        if (!centreOnceFramed() && ++m_frameWatchTicks == kFrameWatchTicks)
            stopWaitingForFrame();
    });
    form->installEventFilter(this);
    // The application may end with the window still open: it is saved then,
    // while it still exists, as a window being destroyed.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!m_saved)
            write(true);
    });
}

// Show comes before the window is on the screen, ShowToParent once it is: a
// box shown sooner would stand in the screen's corner, with nothing under it.
bool FormPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_form)
        return false;
    if (m_centredWithoutFrame && m_form->isVisible())
        centreOnceFramed();
    if (event->type() == QEvent::Show && !m_restored)
        restore();
    if (event->type() == QEvent::ShowToParent && m_centredWithoutFrame)
        m_frameWatch->start();
    if (event->type() == QEvent::ShowToParent && !m_restoreFailure.isNull())
        showFailure(std::exchange(m_restoreFailure, QString()), m_form);
    return false;
}

// A window manager gives the window its frame only once it shows it, and Qt
// learns of it in its own time, sometimes after the window's last event and
// first as a frame still being built, smaller than the window: the window was
// centred without one, and is centred again, frame and all, once a frame
// that surrounds it is known, or left as it is when none comes.
bool FormPlacement::centreOnceFramed()
{
    QWindow *window = m_form->windowHandle();
    const QMargins frame = window ? window->frameMargins() : QMargins();
    if (frame.isNull() || frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return false;
    stopWaitingForFrame();
    centre();
    return true;
}

void FormPlacement::stopWaitingForFrame()
{
    m_frameWatch->stop();
    m_centredWithoutFrame = false;
}

ScreenContext FormPlacement::screenContext() const
{
    ScreenContext context;
    const QScreen *own = m_form->screen();
    const QSize size = own ? own->size() : QSize();
    context.resolutionSuffix = QStringLiteral("(%1x%2)").arg(size.width()).arg(size.height());
    context.pixelsPerInch = own ? qRound(own->logicalDotsPerInch()) : 96;
    context.minimumSize = m_form->minimumSize();
    if (own)
        context.screens << own->availableGeometry();
    for (const QScreen *screen : QGuiApplication::screens())
        context.screens << screen->availableGeometry();
    return context;
}

void FormPlacement::restore()
{
    m_restored = true;
    WindowPlace place;
    try {
        const IniFile ini = IniFile::load(m_iniFileName);
        place = restoredPlace(ini, screenContext(), m_form->geometry());
        emit restoring(ini);
    } catch (const ombrelis::Failure &error) {
        m_restoreFailure = error.message();
    }
    if (place.normal) {
        m_form->setGeometry(*place.normal);
    } else {
        centre();
        m_centredWithoutFrame = true;
    }
    if (place.state != WindowState::Normal)
        m_form->setWindowState(m_form->windowState() | windowStatesOf(place.state));
}

void FormPlacement::centre()
{
    const QScreen *screen = m_form->screen();
    if (!screen)
        return;
    // The window's own frame, not the widget's copy of it, which is renewed
    // only when the window moves.
    QWindow *window = m_form->windowHandle();
    QRect frame = window ? window->frameGeometry() : m_form->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    if (window)
        window->setFramePosition(frame.topLeft());
    else
        m_form->move(frame.topLeft());
}

void FormPlacement::save()
{
    if (!m_saved)
        write(false);
}

void FormPlacement::write(bool destroying)
{
    m_saved = true;
    const QRect normal = m_form->normalGeometry().isValid() ? m_form->normalGeometry() : m_form->geometry();
    try {
        IniFile ini = IniFile::load(m_iniFileName);
        storePlace(ini, normal, windowStateOf(m_form->windowState()), screenContext(), destroying);
        emit saving(ini);
        ini.save(m_iniFileName);
    } catch (const ombrelis::Failure &error) {
        showFailure(error.message(), m_form);
    }
}
