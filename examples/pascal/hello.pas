program hello;

{ The texts come enciphered from the unit Secrets, which make writes from
  messages.txt: the compiled program holds none of them in plain. Each name
  of messages.txt is a function of the unit that deciphers its text with
  the unit's own key. }

uses
  Secrets;

begin
  WriteLn(SALUTATION);
  WriteLn(MOT_DE_PASSE_BASE);
  WriteLn(URL_API);
end.
