{ MT-SICS: answers to the command S (or SI, or sent continuously with SIR):
    S S      1.250 kg    stable
    S D      1.252 kg    dynamic: still moving
    S S    250.0 g       stable, in grams
    S +                  overload
    S -                  underload
    S I                  busy, command not executed
  The weight is the text after the status, with its unit at the end. }

function KGBUL(S: String): Variant;
var
  Value: String;
  Weight: Double;
begin
  S := Trim(S);
  if Copy(S, 1, 4) <> 'S S ' then
  begin
    Result := -99999;
    Exit;
  end;
  Value := Trim(Copy(S, 5, Length(S)));
  Weight := FindNumber(Value);
  if Copy(Value, 1, 1) = '-' then Weight := -Weight;
  if Copy(Value, Length(Value) - 1, 2) = 'kg' then
    Result := Weight
  else if Copy(Value, Length(Value), 1) = 'g' then
    Result := Weight / 1000
  else
    Result := -99999;   { a unit this script does not know }
end;
