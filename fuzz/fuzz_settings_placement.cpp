// Any bytes as the window-placement settings file, on a fixed screen.
// Properties: a restored place is always on that screen; the file is
// rewritten without change; a value set is the value read back.
#include "settings/ini_file.h"
#include "settings/placement_rules.h"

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
    const PlacementContext context{QStringLiteral("TCodeForm"), QStringLiteral("(1920x1080)"), 96,
                                   QRect(659, 351, 602, 378), {screen}};
    if (const std::optional<QRect> place = restoredPlace(ini, context)) {
        check(place->isValid());
        check(place->intersects(screen));
    }
    (void)restoredShowCommand(ini, context.section);

    const QByteArray text = ini.toText();
    check(IniFile::fromText(text).toText() == text);

    for (const QString &key : {QStringLiteral("NormPos(1920x1080)"), QStringLiteral("NormPos")}) {
        ini.setValue(context.section, key, QStringLiteral("1,2,603,380"));
        check(ini.value(context.section, key) == QStringLiteral("1,2,603,380"));
    }
    const bool samePixelsPerInch =
        ini.intValue(context.section, QStringLiteral("PixelsPerInch")).value_or(96) == 96;
    check(restoredPlace(ini, context) == (samePixelsPerInch ? std::optional<QRect>(QRect(1, 2, 602, 378)) : std::nullopt));
    return 0;
}
