// Any bytes as the settings file, on a fixed screen. Properties: a restored
// place is always within that screen; the file is rewritten without change;
// a value set is the value read back; a place stored reads back as the same
// place, whatever else the file holds.
#include "settings/ini_file.h"
#include "settings/window_place.h"

#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    IniFile ini = IniFile::fromText(bytes);

    const QRect screen(0, 0, 1920, 1080);
    const ScreenContext context{QStringLiteral("(1920x1080)"), 96, {screen}, QSize()};
    const QRect current(659, 337, 602, 406);
    const WindowPlace restored = restoredPlace(ini, context, current);
    if (restored.normal) {
        check(restored.normal->isValid());
        check(screen.contains(*restored.normal));
    }

    const QByteArray text = ini.toText();
    check(IniFile::fromText(text).toText() == text);

    ini.setValue(QStringLiteral("Autre"), QStringLiteral("Cle"), QStringLiteral("valeur"));
    check(ini.value(QStringLiteral("Autre"), QStringLiteral("Cle")) == QStringLiteral("valeur"));

    // Bytes of the input choose the place and state stored.
    const QRect place(int(size % 1000), int(size % 600), 602 + int(size % 300), 406 + int(size % 200));
    const auto state = WindowState(size % 4);
    storePlace(ini, place, state, context, size % 2 == 0);
    const WindowPlace stored = restoredPlace(IniFile::fromText(ini.toText()), context, current);
    check(stored == (WindowPlace{place, state}));
    return 0;
}
