#include "display_content.h"

#include "decoder_text.h"

namespace ombrelis {

QStringList saveAndShow(const QString &cle, const MessageSlots &messages, bool ajouteDecrypte,
                        const QString &path)
{
    WriteCodeFile(cle, messages, path);
    QStringList display = reloadDisplay(path);
    if (ajouteDecrypte)
        display += DecoderLines();
    return display;
}

QStringList reloadDisplay(const QString &path)
{
    return ReadCodeFile(path) << QString();
}

} // namespace ombrelis
