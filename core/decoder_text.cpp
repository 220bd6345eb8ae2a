#include "core/decoder_text.h"

namespace ombrelis {

namespace {

// Free Pascal reads a constant such as #233 passed to a 16-bit String
// through the source's code page: as RawByteString it keeps its byte.
// Delphi 2009 and later read #n as the character U+n, whose Ord is n again.
QStringList stringHeading()
{
    return {
        QStringLiteral("{$IFDEF FPC}"),
        QStringLiteral("Function decode(ch_cle, ch_entree : RawByteString) : String;"),
        QStringLiteral("{$ELSE}"),
        QStringLiteral("Function decode(ch_cle, ch_entree : STRING) : String;"),
        QStringLiteral("{$ENDIF}"),
    };
}

QStringList byteArrayHeading()
{
    return {QStringLiteral("Function decode(const ch_cle, ch_entree : array of Byte) : String;")};
}

// The deciphered bytes are held in a string that carries their code page,
// so that they can be converted to whatever the program's strings hold.
QStringList localType(ListingForm strings)
{
    const QString typed = strings == ListingForm::Windows1252Strings ? QStringLiteral("  TChaine = type AnsiString(1252);")
                                                                 : QStringLiteral("  TChaine = UTF8String;");
    return {
        QStringLiteral("TYPE"),
        QStringLiteral("{$IFDEF FPC}"),
        typed,
        QStringLiteral("{$ELSE}{$IFDEF UNICODE}"),
        typed,
        QStringLiteral("{$ELSE}"),
        QStringLiteral("  TChaine = STRING;"),
        QStringLiteral("{$ENDIF}{$ENDIF}"),
    };
}

// The counters, of the type given, and the strings the text goes through:
// Free Pascal's 8-bit strings give it from one of no code page of its own.
QStringList variables(const QString &counterType)
{
    return {
        QStringLiteral("VAR"),
        QStringLiteral("  long, i, j : %1;").arg(counterType),
        QStringLiteral("  ch_sortie : TChaine;"),
        QStringLiteral("{$IFDEF FPC}{$IFNDEF UNICODE}"),
        QStringLiteral("  ch_texte : RawByteString;"),
        QStringLiteral("{$ENDIF}{$ENDIF}"),
    };
}

// "AND $FF" brings a difference that went below zero back to a byte, so
// that range checks pass; each byte is set in place, never appended with
// "+ Chr()", which would convert it on the way.
QStringList stringLoop()
{
    return {
        QStringLiteral("BEGIN"),
        QStringLiteral("  long := Length(ch_cle) DIV 2;"),
        QStringLiteral("  j := 1;"),
        QStringLiteral("  i := 1;"),
        QStringLiteral("  ch_sortie := '';"),
        QStringLiteral("  SetLength(ch_sortie, Length(ch_entree));"),
        QStringLiteral("  REPEAT"),
        QStringLiteral("    ch_sortie[j] := AnsiChar((Ord(ch_entree[j]) - Ord(ch_cle[i]) - long) AND $FF);"),
        QStringLiteral("    Inc(j);"),
        QStringLiteral("    Inc(i);"),
        QStringLiteral("    IF i > Length(ch_cle) THEN i := 1;"),
        QStringLiteral("  UNTIL j > Length(ch_entree);"),
    };
}

QStringList byteArrayLoop()
{
    return {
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
    };
}

// UTF8ToString needs no conversion service of the system, which Free
// Pascal programs on Unix lack without cwstring. The conversion is written
// out, so no compiler warns of it. Assigning to the function's name
// compiles in every mode.
QStringList unicodeResult(ListingForm strings)
{
    return {
        QStringLiteral("  {$IFDEF UNICODE}"),
        strings == ListingForm::Windows1252Strings ? QStringLiteral("  decode := String(ch_sortie);")
                                               : QStringLiteral("  decode := UTF8ToString(ch_sortie);"),
    };
}

// Free Pascal's 8-bit strings get what a literal of the same source gets.
// Read without a code page (StringCodePage(' ') is then CP_ACP), a literal
// keeps its bytes under the label CP_ACP: so does the text, converted first
// only to a system's code page that sources are saved in (UTF-8, as
// Lazarus sets; Windows-1252, an ANSI program's), since converting to any
// other, such as the C locale's ASCII, loses what the literal keeps. Read
// with a code page, a literal is held in it: so is the text when that is
// its own.
QStringList freePascalResult()
{
    return {
        QStringLiteral("  {$ELSE}{$IFDEF FPC}"),
        QStringLiteral("  IF StringCodePage(' ') = CP_ACP THEN"),
        QStringLiteral("  BEGIN"),
        QStringLiteral("    IF (DefaultSystemCodePage = CP_UTF8) OR (DefaultSystemCodePage = 1252) THEN"),
        QStringLiteral("      ch_texte := AnsiString(ch_sortie)"),
        QStringLiteral("    ELSE"),
        QStringLiteral("      ch_texte := ch_sortie;"),
        QStringLiteral("    SetCodePage(ch_texte, CP_ACP, False);"),
        QStringLiteral("  END"),
        QStringLiteral("  ELSE IF StringCodePage(' ') = StringCodePage(ch_sortie) THEN"),
        QStringLiteral("    ch_texte := ch_sortie"),
        QStringLiteral("  ELSE"),
        QStringLiteral("    ch_texte := AnsiString(ch_sortie);"),
        QStringLiteral("  decode := String(ch_texte);"),
    };
}

// Compilers without code pages (Delphi up to 2007) take the bytes as they
// are.
QStringList result(ListingForm strings)
{
    return unicodeResult(strings) + freePascalResult()
        + QStringList{
            QStringLiteral("  {$ELSE}"),
            QStringLiteral("  decode := String(AnsiString(ch_sortie));"),
            QStringLiteral("  {$ENDIF}{$ENDIF}"),
            QStringLiteral("END;"),
        };
}

} // namespace

QStringList decoderHeading(ListingForm strings)
{
    return strings == ListingForm::Utf8ByteArrays ? byteArrayHeading() : stringHeading();
}

QStringList DecoderLines(ListingForm strings)
{
    const bool byteArrays = strings == ListingForm::Utf8ByteArrays;
    return decoderHeading(strings) + localType(strings)
        + variables(byteArrays ? QStringLiteral("Integer") : QStringLiteral("BYTE"))
        + (byteArrays ? byteArrayLoop() : stringLoop()) + result(strings);
}

} // namespace ombrelis
