#include "core/decoder_text.h"

namespace ombrelis {

namespace {

// For 8-bit strings. The difference of the bytes is negative whenever the
// enciphering went past 255: "AND $FF" brings it back to a byte, so that
// Chr() stays in range when the program is built with range checks. Each
// byte is set in place: a string grown with "+ Chr()" would convert it from
// the source's code page to the system's ({$codepage utf8} with cwstring
// under another locale gives "?"). Assigning to the function's name rather
// than to Result compiles in every mode of Free Pascal, its default one too.
QStringList stringDecoder()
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
        QStringLiteral("  SetLength(ch_sortie, Length(ch_entree));"),
        QStringLiteral("  REPEAT"),
        QStringLiteral("    ch_sortie[j] := Chr((Ord(ch_entree[j]) - Ord(ch_cle[i]) - long) AND $FF);"),
        QStringLiteral("    Inc(j);"),
        QStringLiteral("    Inc(i);"),
        QStringLiteral("    IF i > Length(ch_cle) THEN i := 1;"),
        QStringLiteral("  UNTIL j > Length(ch_entree);"),
        QStringLiteral("  decode := ch_sortie;"),
        QStringLiteral("END;"),
    };
}

// For byte arrays of UTF-8. Where String is 16-bit (UNICODE is defined by
// Delphi 2009 and later and by Free Pascal's unicodestrings), the bytes are
// read as UTF-8; where it is 8-bit, they are given as they are, the UTF-8
// that Lazarus and Free Pascal strings hold.
QStringList byteArrayDecoder()
{
    return {
        QStringLiteral("Function decode(const ch_cle, ch_entree : array of Byte) : String;"),
        QStringLiteral("VAR"),
        QStringLiteral("  long, i, j : Integer;"),
        QStringLiteral("  ch_sortie : RawByteString;"),
        QStringLiteral("BEGIN"),
        QStringLiteral("  long := Length(ch_cle) DIV 2;"),
        QStringLiteral("  ch_sortie := '';"),
        QStringLiteral("  SetLength(ch_sortie, Length(ch_entree));"),
        QStringLiteral("  i := 0;"),
        QStringLiteral("  FOR j := 0 TO High(ch_entree) DO"),
        QStringLiteral("  BEGIN"),
        QStringLiteral("    ch_sortie[j + 1] := AnsiChar((ch_entree[j] - ch_cle[i] - long) AND $FF);"),
        QStringLiteral("    Inc(i);"),
        QStringLiteral("    IF i > High(ch_cle) THEN i := 0;"),
        QStringLiteral("  END;"),
        QStringLiteral("  {$IFDEF UNICODE}"),
        QStringLiteral("  decode := UTF8ToString(ch_sortie);"),
        QStringLiteral("  {$ELSE}"),
        QStringLiteral("  decode := ch_sortie;"),
        QStringLiteral("  {$ENDIF}"),
        QStringLiteral("END;"),
    };
}

} // namespace

QStringList DecoderLines(ProgramStrings strings)
{
    return strings == ProgramStrings::Unicode ? byteArrayDecoder() : stringDecoder();
}

} // namespace ombrelis
