/*
 * Converts between stored placement strings and numbers and Qt's rectangles and window states,
 * touching no window or file. parseNormPos and NormPos::toRect turn a NormPos value into a bounded
 * rectangle, and keptOnScreen moves it onto a screen when none shows it. restoredPlace chains
 * these over keys read from an IniFile, and the ShowCmd functions map stored numbers to
 * ShowCommand and back.
 */
#include "settings/placement_rules.h"

#include "settings/ini_file.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>

namespace {

// Qt's largest widget size; coordinates are kept within the same bound.
constexpr qint64 Largest = 16777215;

int bounded(qint64 value, qint64 low, qint64 high)
{
    return int(std::clamp(value, low, high));
}

} // namespace

NormPos NormPos::fromRect(const QRect &rect)
{
    return {rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
}

QRect NormPos::toRect() const
{
    const int x = bounded(left, -Largest, Largest);
    const int y = bounded(top, -Largest, Largest);
    // Subtracting in 64 bits keeps right minus left from overflowing; right 5 and left 10 give a
    // width of 1, not a negative one.
    const int width = bounded(qint64(right) - left, 1, Largest);
    const int height = bounded(qint64(bottom) - top, 1, Largest);
    return QRect(x, y, width, height);
}

NormPos parseNormPos(const QString &value, const NormPos &fallback)
{
    static const QRegularExpression separators(QStringLiteral("[, ]"));
    const QStringList words = value.split(separators, Qt::SkipEmptyParts);
    std::array<int, 4> edges{fallback.left, fallback.top, fallback.right, fallback.bottom};
    // Words past the fourth are ignored: "10, 20,x" keeps 10 and 20 and takes right and bottom
    // from fallback.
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

QRect keptOnScreen(const QRect &rect, const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return rect;
    const bool seen = std::any_of(screens.cbegin(), screens.cend(),
                                  [&](const QRect &screen) { return screen.intersects(rect); });
    if (seen)
        return rect;
    const QRect &screen = screens.first();
    QRect kept = rect;
    // QRect's right() is one less than x plus width. With screen 0,0 1920x1080 and a rect at
    // 3000,100 of 800x600, left becomes max(0, min(3000, 1120)) = 1120 and top stays 100. A rect
    // wider than the screen is aligned to its left edge.
    kept.moveLeft(std::max(screen.left(), std::min(rect.left(), screen.right() + 1 - rect.width())));
    kept.moveTop(std::max(screen.top(), std::min(rect.top(), screen.bottom() + 1 - rect.height())));
    return kept;
}

ShowCommand showCommandFromValue(int showCmd)
{
    switch (showCmd) {
    case ShowCmd::Minimized: case ShowCmd::Minimize: case ShowCmd::MinimizedNotActive: return ShowCommand::Minimized;
    case ShowCmd::Maximized: return ShowCommand::Maximized;
    default: return ShowCommand::Normal;
    }
}

ShowCommand showCommandOf(Qt::WindowStates states)
{
    if (states & Qt::WindowMinimized)
        return ShowCommand::Minimized;
    return states & Qt::WindowMaximized ? ShowCommand::Maximized : ShowCommand::Normal;
}

int showCmdValue(ShowCommand command)
{
    switch (command) {
    case ShowCommand::Minimized: return ShowCmd::Minimized;
    case ShowCommand::Maximized: return ShowCmd::Maximized;
    case ShowCommand::Normal: break;
    }
    return ShowCmd::Normal;
}

int placementFlags(Qt::WindowStates states)
{
    // Both state bits set together mean the window returns maximised.
    const bool minimizedFromMaximized = (states & Qt::WindowMinimized) && (states & Qt::WindowMaximized);
    return minimizedFromMaximized ? PlacementFlags::RestoreToMaximized : PlacementFlags::None;
}

std::optional<QRect> restoredPlace(const IniFile &ini, const PlacementContext &context)
{
    const auto lookUp = [&](const QString &key) {
        const std::optional<QString> withResolution = ini.value(context.section, key + context.resolutionSuffix);
        // A key with the current resolution's suffix, such as "NormPos(1920x1080)", wins over the
        // plain one.
        return withResolution ? withResolution : ini.value(context.section, key);
    };
    const std::optional<QString> minMaxPos = lookUp(QStringLiteral("MinMaxPos"));
    const std::optional<QString> normPosText = lookUp(QStringLiteral("NormPos"));
    // Settings without the value were written by a reader that did not care.
    const int storedPixelsPerInch =
        ini.intValue(context.section, QStringLiteral("PixelsPerInch")).value_or(context.pixelsPerInch);
    // With only MinMaxPos present, the empty text leaves every edge to the current geometry, so
    // the window stays where it is.
    const NormPos normPos = parseNormPos(normPosText.value_or(QString()), NormPos::fromRect(context.currentGeometry));
    if ((!minMaxPos && !normPosText) || storedPixelsPerInch != context.pixelsPerInch || normPos.left >= normPos.right)
        return std::nullopt;
    return keptOnScreen(normPos.toRect(), context.screens);
}

ShowCommand restoredShowCommand(const IniFile &ini, const QString &section)
{
    // A missing or non-numeric ShowCmd reads as 0, which falls to Normal.
    return showCommandFromValue(ini.intValue(section, QStringLiteral("ShowCmd")).value_or(0));
}
