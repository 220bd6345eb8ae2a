program hello;

{ The texts come enciphered from the unit Secrets, which make writes from
  messages.txt: the compiled program holds none of them in plain. }

uses
  Secrets;

begin
  WriteLn(decode(cle, _SALUTATION));
  WriteLn(decode(cle, _MOT_DE_PASSE_BASE));
  WriteLn(decode(cle, _URL_API));
end.
