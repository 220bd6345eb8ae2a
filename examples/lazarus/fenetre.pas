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
  Secrets;

{$R *.lfm}

{ The designer leaves the captions empty: a text typed there would be
  stored in plain in the program. TITRE and ACCUEIL are the functions of the
  unit Secrets that decipher those texts of messages.txt. }
procedure TFenetre.FormCreate(Sender: TObject);
begin
  Caption := TITRE;
  Label1.Caption := ACCUEIL;
end;

end.
