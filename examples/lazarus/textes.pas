unit textes;

{ The program's texts, each deciphered where it is used. }

{$mode objfpc}{$H+}

interface

function TitreDeLaFenetre: String;
function Accueil: String;

implementation

uses
  Secrets;

function TitreDeLaFenetre: String;
begin
  Result := decode(cle, _TITRE);
end;

function Accueil: String;
begin
  Result := decode(cle, _ACCUEIL);
end;

end.
