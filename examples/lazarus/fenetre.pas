unit fenetre;

{$mode objfpc}{$H+}

interface

uses
  Classes, Forms, StdCtrls;

type
  TFenetre = class(TForm)
    Label1: TLabel;
    procedure FormCreate(Sender: TObject);
  end;

var
  FenetrePrincipale: TFenetre;

implementation

uses
  textes;

{$R *.lfm}

{ The designer leaves the captions empty: a text typed there would be
  stored in plain in the program. }
procedure TFenetre.FormCreate(Sender: TObject);
begin
  Caption := TitreDeLaFenetre;
  Label1.Caption := Accueil;
end;

end.
