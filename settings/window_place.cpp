/*
 * Reads and writes a main window's normal geometry and state as keys of one INI section, in the
 * numbers of the system's window-placement record. restoredPlace checks FormVersion, then maps
 * ShowCmd and Flags to a WindowState through stateFromShowCmd. It reads the geometry through
 * restoredNormal, parseNormPos, NormPos::toRect and placedOnScreen. storePlace writes the same
 * keys back through IniFile::setValue. windowStateOf and windowStatesOf convert between
 * WindowState and Qt's state flags, where minimised and maximised can be set together.
 */
#include "settings/window_place.h"

#include "settings/ini_file.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>

namespace {

// Qt's largest widget size; coordinates are kept within the same bound.
constexpr qint64 Largest = 16777215;

// The numbers of the system's window-placement record.
namespace ShowCmd {
constexpr int Normal = 1;
constexpr int Minimized = 2;
constexpr int Maximized = 3;
// Written by other programs; read as minimised.
constexpr int Minimize = 6;
constexpr int MinimizedNotActive = 7;
} // namespace ShowCmd

constexpr int RestoreToMaximized = 2; // Flags: a minimised window returns maximised

// Positions for the minimised and maximised window, which this platform
// chooses itself: stored as "none" for the file's other readers.
const QString NoMinMaxPos = QStringLiteral("-1,-1,-1,-1");

int bounded(qint64 value, qint64 low, qint64 high)
{
    return int(std::clamp(value, low, high));
}

// Zero for an empty rectangle, such as the intersection of two that do not meet; the product is
// taken in 64 bits so large sizes do not overflow.
qint64 area(const QRect &rect)
{
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

WindowState stateFromShowCmd(int showCmd, int flags)
{
    switch (showCmd) {
    case ShowCmd::Minimized:
    case ShowCmd::Minimize:
    case ShowCmd::MinimizedNotActive:
        // Flags counts only for a minimised window: Flags 2 with ShowCmd 7 gives
        // MinimizedFromMaximized, while Flags 2 with ShowCmd 3 is just Maximized.
        return flags & RestoreToMaximized ? WindowState::MinimizedFromMaximized : WindowState::Minimized;
    case ShowCmd::Maximized:
        return WindowState::Maximized;
    default:
        return WindowState::Normal;
    }
}

int showCmdOf(WindowState state)
{
    switch (state) {
    case WindowState::Minimized:
    case WindowState::MinimizedFromMaximized:
        return ShowCmd::Minimized;
    case WindowState::Maximized:
        return ShowCmd::Maximized;
    case WindowState::Normal:
        break;
    }
    return ShowCmd::Normal;
}

std::optional<QRect> restoredNormal(const IniFile &ini, const ScreenContext &context, const QRect &current)
{
    const auto lookUp = [&](const QString &key) {
        const std::optional<QString> withResolution = ini.value(PlacementSection, key + context.resolutionSuffix);
        return withResolution ? withResolution : ini.value(PlacementSection, key);
    };
    const std::optional<QString> minMaxPos = lookUp(QStringLiteral("MinMaxPos"));
    const std::optional<QString> normPosText = lookUp(QStringLiteral("NormPos"));
    // Settings without the value were written by a reader that did not care.
    const int storedPixelsPerInch =
        ini.intValue(PlacementSection, QStringLiteral("PixelsPerInch")).value_or(context.pixelsPerInch);
    const NormPos normPos = parseNormPos(normPosText.value_or(QString()), NormPos::fromRect(current));
    // With only MinMaxPos present, NormPos falls back to current, so the window keeps its place
    // but is still fitted to a screen and to its minimum size.
    if ((!minMaxPos && !normPosText) || storedPixelsPerInch != context.pixelsPerInch || normPos.left >= normPos.right)
        return std::nullopt;
    return placedOnScreen(normPos.toRect(), context.screens, context.minimumSize);
}

} // namespace

WindowState windowStateOf(Qt::WindowStates states)
{
    if (states & Qt::WindowMinimized)
        return states & Qt::WindowMaximized ? WindowState::MinimizedFromMaximized : WindowState::Minimized;
    return states & Qt::WindowMaximized ? WindowState::Maximized : WindowState::Normal;
}

Qt::WindowStates windowStatesOf(WindowState state)
{
    switch (state) {
    case WindowState::Minimized: return Qt::WindowMinimized;
    case WindowState::Maximized: return Qt::WindowMaximized;
    // This mirrors windowStateOf, so the two flags read back as MinimizedFromMaximized.
    case WindowState::MinimizedFromMaximized: return Qt::WindowMinimized | Qt::WindowMaximized;
    case WindowState::Normal: break;
    }
    return Qt::WindowNoState;
}

WindowPlace restoredPlace(const IniFile &ini, const ScreenContext &context, const QRect &current)
{
    // A missing FormVersion counts as 0. A file whose version is below FormVersion gives the
    // default place: no geometry and the Normal state.
    if (ini.intValue(PlacementSection, QStringLiteral("FormVersion")).value_or(0) < FormVersion)
        return {};
    // A missing ShowCmd reads as 0, which stateFromShowCmd treats as Normal.
    const int showCmd = ini.intValue(PlacementSection, QStringLiteral("ShowCmd")).value_or(0);
    const int flags = ini.intValue(PlacementSection, QStringLiteral("Flags")).value_or(0);
    return {restoredNormal(ini, context, current), stateFromShowCmd(showCmd, flags)};
}

void storePlace(IniFile &ini, const QRect &normal, WindowState state, const ScreenContext &context, bool destroying)
{
    const QString normPos = formatNormPos(NormPos::fromRect(normal));
    // Each setValue replaces a key where it stands or appends it after the section's last key, so
    // in a new section the keys land in the order of the calls below.
    const auto set = [&](const QString &key, const QString &value) { ini.setValue(PlacementSection, key, value); };
    set(QStringLiteral("FormVersion"), QString::number(FormVersion));
    set(QStringLiteral("Flags"), QString::number(state == WindowState::MinimizedFromMaximized ? RestoreToMaximized : 0));
    set(QStringLiteral("ShowCmd"), QString::number(showCmdOf(state)));
    set(QStringLiteral("PixelsPerInch"), QString::number(context.pixelsPerInch));
    set(QStringLiteral("MinMaxPos") + context.resolutionSuffix, NoMinMaxPos);
    set(QStringLiteral("MinMaxPos"), NoMinMaxPos);
    set(QStringLiteral("NormPos") + context.resolutionSuffix, normPos);
    set(QStringLiteral("NormPos"), normPos);
    set(QStringLiteral("Visible"), destroying ? QStringLiteral("1") : QStringLiteral("0"));
}

NormPos NormPos::fromRect(const QRect &rect)
{
    return {rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
}

QRect NormPos::toRect() const
{
    const int x = bounded(left, -Largest, Largest);
    const int y = bounded(top, -Largest, Largest);
    // Subtracting in 64 bits avoids overflow; a right edge at or before the left one gives width
    // 1.
    const int width = bounded(qint64(right) - left, 1, Largest);
    const int height = bounded(qint64(bottom) - top, 1, Largest);
    return QRect(x, y, width, height);
}

NormPos parseNormPos(const QString &value, const NormPos &fallback)
{
    static const QRegularExpression separators(QStringLiteral("[, ]"));
    const QStringList words = value.split(separators, Qt::SkipEmptyParts);
    std::array<int, 4> edges{fallback.left, fallback.top, fallback.right, fallback.bottom};
    for (qsizetype i = 0; i < qsizetype(edges.size()) && i < words.size(); ++i) {
        bool ok = false;
        const int number = words[i].toInt(&ok);
        if (ok)
            edges[i] = number;
    }
    return {edges[0], edges[1], edges[2], edges[3]};
}

QString formatNormPos(const NormPos &pos)
{
    return QStringLiteral("%1,%2,%3,%4").arg(pos.left).arg(pos.top).arg(pos.right).arg(pos.bottom);
}

QRect placedOnScreen(const QRect &rect, const QList<QRect> &screens, const QSize &minimumSize)
{
    const QRect grown(rect.topLeft(), rect.size().expandedTo(minimumSize));
    if (screens.isEmpty())
        return grown;
    // The screen is chosen by its overlap with the stored rectangle, before growing.
    // std::max_element keeps the first of equal maxima, so when no screen overlaps, every area is
    // 0 and the first screen is taken.
    const QRect &screen = *std::max_element(screens.cbegin(), screens.cend(), [&](const QRect &a, const QRect &b) {
        return area(a & rect) < area(b & rect);
    });
    // Bounding the size to the screen keeps std::clamp's low edge at or below its high edge. With
    // screen 0,0 1920x1040 and a rect at -500,2000 of 2500x300, the size becomes 1920x300, left is
    // clamp(-500, 0, 0) = 0 and top is clamp(2000, 0, 740) = 740.
    QRect placed(grown.topLeft(), grown.size().boundedTo(screen.size()));
    placed.moveLeft(std::clamp(placed.left(), screen.left(), screen.right() + 1 - placed.width()));
    placed.moveTop(std::clamp(placed.top(), screen.top(), screen.bottom() + 1 - placed.height()));
    return placed;
}
