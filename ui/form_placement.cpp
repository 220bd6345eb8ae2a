#include "ui/form_placement.h"

#include "ui/error_display.h"
#include "settings/ini_file.h"
#include "core/failure.h"
#include "settings/placement_rules.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

namespace {

// Positions for the minimised and maximised window, which this platform
// chooses itself: stored as "none" for the file's other readers.
const QString NoMinMaxPos = QStringLiteral("-1,-1,-1,-1");

} // namespace

FormPlacement::FormPlacement(QWidget *form)
    : QObject(form)
    , m_form(form)
    , m_section(QString::fromLatin1(form->metaObject()->className()))
    , m_iniFileName(defaultIniFileName())
{
    form->installEventFilter(this);
}

FormPlacement::~FormPlacement()
{
    if (!m_saved)
        write(true);
}

QString FormPlacement::defaultIniFileName()
{
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return directory + u'/' + executable + QStringLiteral(".INI");
}

bool FormPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form && event->type() == QEvent::Show && !m_restored)
        restore();
    return false;
}

void FormPlacement::restore()
{
    m_restored = true;
    try {
        const IniFile ini = IniFile::load(m_iniFileName);
        if (ini.intValue(m_section, QStringLiteral("FormVersion")).value_or(0) < FormVersion)
            return;
        restorePlace(ini);
        restoreState(ini);
    } catch (const ombrelis::Failure &error) {
        showFailure(error.message());
    }
}

void FormPlacement::restorePlace(const IniFile &ini)
{
    PlacementContext context{m_section, resolutionSuffix(), pixelsPerInch(), m_form->geometry(), {}};
    if (const QScreen *own = m_form->screen())
        context.screens << own->availableGeometry();
    for (const QScreen *screen : QGuiApplication::screens())
        context.screens << screen->availableGeometry();
    if (const std::optional<QRect> place = restoredPlace(ini, context)) {
        m_form->setGeometry(*place);
        m_placeRestored = true;
    }
}

void FormPlacement::restoreState(const IniFile &ini)
{
    switch (restoredShowCommand(ini, m_section)) {
    case ShowCommand::Minimized:
        m_form->setWindowState(m_form->windowState() | Qt::WindowMinimized);
        break;
    case ShowCommand::Maximized:
        m_form->setWindowState(m_form->windowState() | Qt::WindowMaximized);
        break;
    case ShowCommand::Normal:
        break;
    }
}

void FormPlacement::save()
{
    write(false);
}

void FormPlacement::write(bool destroying)
{
    m_saved = true;
    const Qt::WindowStates state = m_form->windowState();
    const bool minimized = state & Qt::WindowMinimized;
    const bool maximized = state & Qt::WindowMaximized;
    const QRect normal = m_form->normalGeometry().isValid() ? m_form->normalGeometry() : m_form->geometry();
    const QString normPos = formatNormPos(NormPos::fromRect(normal));
    const QString suffix = resolutionSuffix();

    try {
        IniFile ini = IniFile::load(m_iniFileName);
        const auto set = [&](const QString &key, const QString &value) { ini.setValue(m_section, key, value); };
        set(QStringLiteral("FormVersion"), QString::number(FormVersion));
        // Like the system's placement flags: 2 when a minimised window returns maximised.
        set(QStringLiteral("Flags"), QString::number(minimized && maximized ? 2 : 0));
        set(QStringLiteral("ShowCmd"), QString::number(minimized ? 2 : maximized ? 3 : 1));
        set(QStringLiteral("PixelsPerInch"), QString::number(pixelsPerInch()));
        set(QStringLiteral("MinMaxPos") + suffix, NoMinMaxPos);
        set(QStringLiteral("MinMaxPos"), NoMinMaxPos);
        set(QStringLiteral("NormPos") + suffix, normPos);
        set(QStringLiteral("NormPos"), normPos);
        set(QStringLiteral("Visible"), destroying ? QStringLiteral("1") : QStringLiteral("0"));
        ini.save(m_iniFileName);
    } catch (const ombrelis::Failure &error) {
        showFailure(error.message());
    }
}

QString FormPlacement::resolutionSuffix() const
{
    const QScreen *screen = m_form->screen();
    const QSize size = screen ? screen->size() : QSize();
    return QStringLiteral("(%1x%2)").arg(size.width()).arg(size.height());
}

int FormPlacement::pixelsPerInch() const
{
    const QScreen *screen = m_form->screen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}
