program bonjour;

{ A Lazarus program whose texts come enciphered from the unit Secrets, which
  the project's "Execute before" command writes from messages.txt at every
  build: the compiled program holds none of them in plain. }

{$mode objfpc}{$H+}

uses
  {$IFDEF UNIX}cthreads,{$ENDIF}
  Interfaces, Forms, fenetre;

{$R *.res}

begin
  RequireDerivedFormResource := True;
  Application.Scaled := True;
  Application.Initialize;
  Application.CreateForm(TFenetre, FenetrePrincipale);
  Application.Run;
end.
