#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <Qt>

#include <optional>

class IniFile;

// The pure rules of window placement, apart from any window or file.

// A window's edges as stored: right and bottom lie just outside the window.
struct NormPos
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static NormPos fromRect(const QRect &rect);
    // Within the sizes and places a window can take, whatever the stored numbers.
    QRect toRect() const;
};

// "l,t,r,b", split at commas and spaces; a missing or bad number takes the
// matching edge of fallback.
NormPos parseNormPos(const QString &value, const NormPos &fallback);
QString formatNormPos(const NormPos &pos);

// The rectangle itself when some screen shows part of it, else the rectangle
// moved into the first screen, so that a window is never placed out of reach.
QRect keptOnScreen(const QRect &rect, const QList<QRect> &screens);

// The numbers stored under ShowCmd, Flags and Visible, as the system's own
// window-placement record has them, so that every reader of the file agrees.
namespace ShowCmd {
inline constexpr int Normal = 1;
inline constexpr int Minimized = 2;
inline constexpr int Maximized = 3;
// Written by other programs; read as minimised.
inline constexpr int Minimize = 6;
inline constexpr int MinimizedNotActive = 7;
} // namespace ShowCmd

namespace PlacementFlags {
inline constexpr int None = 0;
inline constexpr int RestoreToMaximized = 2; // a minimised window returns maximised
} // namespace PlacementFlags

namespace Visibility {
inline constexpr int Hidden = 0;  // the window was closed
inline constexpr int Visible = 1; // the window was destroyed while shown
} // namespace Visibility

enum class ShowCommand { Normal, Minimized, Maximized };
ShowCommand showCommandFromValue(int showCmd);
// What a window in the given states is stored as: its ShowCmd and Flags values.
ShowCommand showCommandOf(Qt::WindowStates states);
int showCmdValue(ShowCommand command);
int placementFlags(Qt::WindowStates states);

// What the settings are read against: the window and the screens it may go to.
struct PlacementContext
{
    QString section;          // the window's class name
    QString resolutionSuffix; // "(1920x1080)"
    int pixelsPerInch = 96;
    QRect currentGeometry;
    QList<QRect> screens;     // available areas, the window's own screen first
};

// The place a window takes from its settings file, or nothing when the file
// holds none that applies: no position key found, another pixels-per-inch
// value, or a left edge not before the right one.
std::optional<QRect> restoredPlace(const IniFile &ini, const PlacementContext &context);

// The state a window takes from its settings file.
ShowCommand restoredShowCommand(const IniFile &ini, const QString &section);
