program caption;

{ A Lazarus program as users write them: a label shows a text that decode()
  gives back from a listing, then the caption's bytes are written to the file
  named by the first argument. listing.inc holds the listing and decode(),
  pasted or included as the test chooses. }

{$mode objfpc}{$H+}

uses
  Interfaces, Forms, StdCtrls, Classes;

{$I listing.inc}

var
  Shown: TLabel;
  Output: TFileStream;
  CaptionBytes: RawByteString;
begin
  Application.Initialize;
  Shown := TLabel.Create(Application);
  Shown.Caption := decode(cle, _mess1);
  CaptionBytes := Shown.Caption;
  Output := TFileStream.Create(ParamStr(1), fmCreate);
  try
    if Length(CaptionBytes) > 0 then
      Output.WriteBuffer(CaptionBytes[1], Length(CaptionBytes));
  finally
    Output.Free;
  end;
end.
