program versions;

{$mode objfpc}{$H+}

uses
  Interfaces, Forms, fenetre, Titres, Auteurs;

{$R *.res}

begin
  WriteLn(Titres.decode(Titres.cle, Titres._TITRE));
  WriteLn(Auteurs.decode(Auteurs.cle, Auteurs._AUTEUR));
  WriteLn('Ligne laissée en clair');
  Application.Initialize;
  Application.CreateForm(TFiche, Fiche);
end.
