unit fenetre;

{$mode objfpc}{$H+}

interface

uses
  Forms;

type
  TFiche = class(TForm)
  end;

var
  Fiche: TFiche;

implementation

{$R *.lfm}

end.
