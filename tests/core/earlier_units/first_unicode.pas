unit Secrets;

interface

CONST
   cle : array[0..11] of Byte = (67, 108, 195, 169, 32, 100, 39, 101,
      115, 115, 97, 105);
  // mess1 = 'Fenêtre principale'
    _mess1 : array[0..18] of Byte = (143, 215, 55, 114, 208, 222, 159,
      208, 153, 233, 217, 216, 183, 213, 50, 31, 135, 214, 146);
  // mess2 = 'Aide en ligne'
    _mess2 : array[0..12] of Byte = (138, 219, 45, 20, 70, 207, 155,
      139, 229, 226, 206, 221, 174);

Function decode(const ch_cle, ch_entree : array of Byte) : String;

implementation

Function decode(const ch_cle, ch_entree : array of Byte) : String;
TYPE
{$IFDEF FPC}
  TChaine = UTF8String;
{$ELSE}{$IFDEF UNICODE}
  TChaine = UTF8String;
{$ELSE}
  TChaine = STRING;
{$ENDIF}{$ENDIF}
VAR
  long, i, j : Integer;
  ch_sortie : TChaine;
BEGIN
  long := Length(ch_cle) DIV 2;
  ch_sortie := '';
  SetLength(ch_sortie, Length(ch_entree));
  i := 0;
  FOR j := 0 TO High(ch_entree) DO
  BEGIN
    ch_sortie[j + 1] := AnsiChar((ch_entree[j] - ch_cle[i] - long) AND $FF);
    Inc(i);
    IF i > High(ch_cle) THEN i := 0;
  END;
  {$IFDEF UNICODE}
  decode := UTF8ToString(ch_sortie);
  {$ELSE}
  decode := String(AnsiString(ch_sortie));
  {$ENDIF}
END;

end.
