program hello;

{ The texts come enciphered from secrets.inc, which make writes from
  messages.txt: the compiled program holds none of them in plain. }
{$I secrets.inc}
{$I decode.inc}

begin
  WriteLn(decode(cle, _SALUTATION));
  WriteLn(decode(cle, _MOT_DE_PASSE_BASE));
  WriteLn(decode(cle, _URL_API));
end.
