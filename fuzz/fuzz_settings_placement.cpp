// Any bytes as the settings file, on two screens side by side and a window
// with the main window's minimum size. Properties: a restored place lies
// within a screen, as large as the minimum where that screen allows; the
// file is rewritten without change; a value set is the value read back; a
// place stored, drawn from the input's last bytes, reads back brought onto
// the screen that shows most of it, moved no further than it must be, and
// not at all at another pixels-per-inch value.
#include "settings/ini_file.h"
#include "settings/window_place.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>

namespace {

const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
const QSize minimumSize(602, 406);
const ScreenContext context{QStringLiteral("(1920x1080)"), 96, screens, minimumSize};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

qint64 area(const QRect &rect)
{
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

const QRect *screenHolding(const QRect &rect)
{
    const auto screen = std::find_if(screens.cbegin(), screens.cend(), [&](const QRect &s) { return s.contains(rect); });
    return screen == screens.cend() ? nullptr : &*screen;
}

void checkWithinAScreen(const QRect &restored)
{
    const QRect *screen = screenHolding(restored);
    check(restored.isValid() && screen);
    check(restored.width() >= std::min(minimumSize.width(), screen->width()));
    check(restored.height() >= std::min(minimumSize.height(), screen->height()));
}

// One axis of a place moved onto a screen: an edge past the screen's is
// brought to it, and a place already within stays where it is.
bool movedNoFurther(int start, int length, int placedStart, int screenStart, int screenLength)
{
    if (start < screenStart)
        return placedStart == screenStart;
    if (start + length > screenStart + screenLength)
        return placedStart + length == screenStart + screenLength;
    return placedStart == start;
}

void checkBroughtOntoScreen(const QRect &restored, const QRect &place)
{
    const QRect *screen = screenHolding(restored);
    check(screen);
    for (const QRect &other : screens)
        check(area(*screen & place) >= area(other & place));
    check(restored.size() == place.size().expandedTo(minimumSize).boundedTo(screen->size()));
    check(movedNoFurther(place.x(), restored.width(), restored.x(), screen->x(), screen->width()));
    check(movedNoFurther(place.y(), restored.height(), restored.y(), screen->y(), screen->height()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    IniFile ini = IniFile::fromText(bytes);

    const QRect current(659, 337, 602, 406);
    const WindowPlace restored = restoredPlace(ini, context, current);
    if (restored.normal)
        checkWithinAScreen(*restored.normal);

    const QByteArray text = ini.toText();
    check(IniFile::fromText(text).toText() == text);

    ini.setValue(QStringLiteral("Autre"), QStringLiteral("Cle"), QStringLiteral("valeur"));
    check(ini.value(QStringLiteral("Autre"), QStringLiteral("Cle")) == QStringLiteral("valeur"));

    FuzzedDataProvider input(data, size);
    const QRect place(input.ConsumeIntegralInRange(-4000, 6000), input.ConsumeIntegralInRange(-4000, 6000),
                      input.ConsumeIntegralInRange(1, 5000), input.ConsumeIntegralInRange(1, 5000));
    const auto state = WindowState(input.ConsumeIntegralInRange(0, 3));
    storePlace(ini, place, state, context, input.ConsumeBool());
    const IniFile stored = IniFile::fromText(ini.toText());
    const WindowPlace read = restoredPlace(stored, context, current);
    check(read.state == state && read.normal);
    checkBroughtOntoScreen(*read.normal, place);

    ScreenContext otherDensity = context;
    otherDensity.pixelsPerInch = 120;
    check(!restoredPlace(stored, otherDensity, current).normal);
    return 0;
}
