{ CAS indicators, continuous output with device number and lamp byte:
    ST,GS,1A,   1.250kg    stable gross, device 1
    US,GS,1A,   1.252kg    unstable
    ST,NT,1E,  -0.120kg    stable net, below zero
  Fields: state (ST, US, OL), kind (GS, NT), device number and lamp byte, then the weight
  in eight characters and the unit. The device number is a digit too, so the weight must be
  cut out of its field before FindNumber joins the digits. }

function KGBUL(S: String): Variant;
var
  Field: String;
begin
  if Copy(S, 1, 2) <> 'ST' then
  begin
    Result := -99999;
    Exit;
  end;
  Field := Copy(S, 10, 8);
  Result := FindNumber(Field);
  if Pos('-', Field) > 0 then Result := -Result;
end;
