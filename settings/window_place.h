#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <Qt>

#include <optional>

class IniFile;

// The main window's place, size and state in the settings file: the keys
// and numbers of the system's own window-placement record, so that every
// reader of the file agrees.

// The section, named after the window's class as its first readers named it;
// a constant, so that renaming the class moves no one's settings.
inline const QString PlacementSection = QStringLiteral("TCodeForm");

// The version of the keys written. A file of any version at least this one
// is read, later ones included.
constexpr int FormVersion = 0;

enum class WindowState { Normal, Minimized, Maximized, MinimizedFromMaximized };
WindowState windowStateOf(Qt::WindowStates states);
Qt::WindowStates windowStatesOf(WindowState state);

// What a place is read and written against.
struct ScreenContext
{
    QString resolutionSuffix; // "(1920x1080)"
    int pixelsPerInch = 96;
    QList<QRect> screens;     // available areas, the window's own screen first
    QSize minimumSize;        // the window grows to it whatever the place says
};

struct WindowPlace
{
    std::optional<QRect> normal; // the window's normal geometry; none: where it stands
    WindowState state = WindowState::Normal;

    bool operator==(const WindowPlace &) const = default;
};

// The place a window takes from the settings file. normal is none when the
// file holds no position key, was written at another pixels-per-inch value,
// or has a left edge not before the right one; a missing or bad number of
// NormPos takes the matching edge of current. Otherwise the place lies
// within one of the screens, in size and position, however large or far
// the numbers stored.
WindowPlace restoredPlace(const IniFile &ini, const ScreenContext &context, const QRect &current);

// Writes the keys of the section in their order: FormVersion, Flags,
// ShowCmd, PixelsPerInch, MinMaxPos and NormPos (each with the resolution
// suffix, then plain) and Visible, 1 when the window is being destroyed.
void storePlace(IniFile &ini, const QRect &normal, WindowState state, const ScreenContext &context, bool destroying);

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

// The rectangle within the screen that shows most of it (the first one when
// none does): grown to the window's minimum size, no larger than that
// screen, and moved onto it.
QRect placedOnScreen(const QRect &rect, const QList<QRect> &screens, const QSize &minimumSize);
