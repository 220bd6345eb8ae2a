#include "core/decoder_text.h"

namespace ombrelis {

QStringList DecoderLines()
{
    return {
        QStringLiteral("Function decode(ch_cle, ch_entree : STRING) : String;"),
        QStringLiteral("VAR"),
        QStringLiteral("  long, i, j : BYTE;"),
        QStringLiteral("  ch_sortie : STRING;"),
        QStringLiteral("BEGIN"),
        QStringLiteral("  long := Length(ch_cle) DIV 2;"),
        QStringLiteral("  j := 1;"),
        QStringLiteral("  i := 1;"),
        QStringLiteral("  ch_sortie := '';"),
        QStringLiteral("  REPEAT"),
        QStringLiteral("    ch_sortie := ch_sortie + Chr(Ord(ch_entree[j]) - Ord(ch_cle[i]) - long);"),
        QStringLiteral("    Inc(j);"),
        QStringLiteral("    Inc(i);"),
        QStringLiteral("    IF i > Length(ch_cle) THEN i := 1;"),
        QStringLiteral("  UNTIL j > Length(ch_entree);"),
        QStringLiteral("  result := ch_sortie;"),
        QStringLiteral("END;"),
    };
}

} // namespace ombrelis
