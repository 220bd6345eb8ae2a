#include "ui/form_placement.h"

#include "core/failure.h"
#include "settings/ini_file.h"
#include "settings/placement_rules.h"
#include "ui/error_display.h"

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
    bool placed = false;
    try {
        const IniFile ini = IniFile::load(m_iniFileName);
        if (ini.intValue(m_section, QStringLiteral("FormVersion")).value_or(0) >= FormVersion) {
            placed = restorePlace(ini);
            restoreState(ini);
        }
        emit restoring(ini);
    } catch (const ombrelis::Failure &error) {
        showFailure(error.message());
    }
    if (!placed)
        centre();
}

bool FormPlacement::restorePlace(const IniFile &ini)
{
    PlacementContext context{m_section, resolutionSuffix(), pixelsPerInch(), m_form->geometry(), {}};
    if (const QScreen *own = m_form->screen())
        context.screens << own->availableGeometry();
    for (const QScreen *screen : QGuiApplication::screens())
        context.screens << screen->availableGeometry();
    const std::optional<QRect> place = restoredPlace(ini, context);
    if (place)
        m_form->setGeometry(*place);
    return place.has_value();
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

void FormPlacement::centre()
{
    const QScreen *screen = m_form->screen();
    if (!screen)
        return;
    QRect frame = m_form->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    m_form->move(frame.topLeft());
}

void FormPlacement::save()
{
    write(false);
}

void FormPlacement::write(bool destroying)
{
    m_saved = true;
    const Qt::WindowStates state = m_form->windowState();
    const QRect normal = m_form->normalGeometry().isValid() ? m_form->normalGeometry() : m_form->geometry();
    const QString normPos = formatNormPos(NormPos::fromRect(normal));
    const QString suffix = resolutionSuffix();

    try {
        IniFile ini = IniFile::load(m_iniFileName);
        const auto set = [&](const QString &key, const QString &value) { ini.setValue(m_section, key, value); };
        set(QStringLiteral("FormVersion"), QString::number(FormVersion));
        set(QStringLiteral("Flags"), QString::number(placementFlags(state)));
        set(QStringLiteral("ShowCmd"), QString::number(showCmdValue(showCommandOf(state))));
        set(QStringLiteral("PixelsPerInch"), QString::number(pixelsPerInch()));
        set(QStringLiteral("MinMaxPos") + suffix, NoMinMaxPos);
        set(QStringLiteral("MinMaxPos"), NoMinMaxPos);
        set(QStringLiteral("NormPos") + suffix, normPos);
        set(QStringLiteral("NormPos"), normPos);
        set(QStringLiteral("Visible"), QString::number(destroying ? Visibility::Visible : Visibility::Hidden));
        emit saving(ini);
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
