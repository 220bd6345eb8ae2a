unit Secrets;

{$IFDEF FPC}{$H+}{$ENDIF}

interface

CONST
   cle = 'Cl'#233' d''essai';
  // TITRE = 'Fenêtre principale'
    _TITRE = #142#214'\'#15#221#158#207#152#232#216#215#182#212'W'#149#202#152#207;
  // AIDE = 'Aide en ligne'
    _AIDE = #137#218'R'#138#137#145#216#152#228#207#213#182#214;

{$IFDEF FPC}
Function decode(ch_cle, ch_entree : RawByteString) : String;
{$ELSE}
Function decode(ch_cle, ch_entree : STRING) : String;
{$ENDIF}

Function TITRE : String;
Function AIDE : String;

implementation

{$IFDEF FPC}
Function decode(ch_cle, ch_entree : RawByteString) : String;
{$ELSE}
Function decode(ch_cle, ch_entree : STRING) : String;
{$ENDIF}
TYPE
{$IFDEF FPC}
  TChaine = type AnsiString(1252);
{$ELSE}{$IFDEF UNICODE}
  TChaine = type AnsiString(1252);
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
  decode := String(ch_sortie);
  {$ELSE}
  decode := String(AnsiString(ch_sortie));
  {$ENDIF}
END;

Function TITRE : String;
BEGIN
  TITRE := decode(cle, _TITRE);
END;

Function AIDE : String;
BEGIN
  AIDE := decode(cle, _AIDE);
END;

end.
