program versions;

{$mode objfpc}{$H+}

uses
  Titres, Auteurs;

{$R *.res}

begin
  WriteLn(Titres.decode(Titres.cle, Titres._TITRE));
  WriteLn(Auteurs.decode(Auteurs.cle, Auteurs._AUTEUR));
  WriteLn('Ligne laissée en clair');
end.
