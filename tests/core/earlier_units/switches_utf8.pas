unit Secrets;

{$IFDEF FPC}{$H+}{$ENDIF}

interface

CONST
   cle = 'Cl'#195#169' d''essai';
  // TITRE = 'Fenêtre principale'
    _TITRE = #143#215'7r'#208#222#159#208#153#233#217#216#183#213'2'#31#135#214#146;
  // AIDE = 'Aide en ligne'
    _AIDE = #138#219'-'#20'F'#207#155#139#229#226#206#221#174;

{$IFDEF FPC}
Function decode(ch_cle, ch_entree : RawByteString) : String;
{$ELSE}
Function decode(ch_cle, ch_entree : STRING) : String;
{$ENDIF}

implementation

{$IFDEF FPC}
Function decode(ch_cle, ch_entree : RawByteString) : String;
{$ELSE}
Function decode(ch_cle, ch_entree : STRING) : String;
{$ENDIF}
TYPE
{$IFDEF FPC}
  TChaine = UTF8String;
{$ELSE}{$IFDEF UNICODE}
  TChaine = UTF8String;
{$ELSE}
  TChaine = STRING;
{$ENDIF}{$ENDIF}
VAR
  long, i, j : BYTE;
  ch_sortie : TChaine;
BEGIN
  long := Length(ch_cle) DIV 2;
  j := 1;
  i := 1;
  ch_sortie := '';
  SetLength(ch_sortie, Length(ch_entree));
  REPEAT
    ch_sortie[j] := AnsiChar((Ord(ch_entree[j]) - Ord(ch_cle[i]) - long) AND $FF);
    Inc(j);
    Inc(i);
    IF i > Length(ch_cle) THEN i := 1;
  UNTIL j > Length(ch_entree);
  {$IFDEF UNICODE}
  decode := UTF8ToString(ch_sortie);
  {$ELSE}
  decode := String(AnsiString(ch_sortie));
  {$ENDIF}
END;

end.
