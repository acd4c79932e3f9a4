{ Streaming indicator: sends the weight continuously, one line after another:
    ST,GS,+001.250kg     stable gross weight
    US,GS,+001.252kg     the weight is still moving
    ST,NT,-000.120kg     stable net weight below zero
    OL,GS,+999.999kg     overload
  Only stable lines count; the others keep the weight on screen as it is. }

function KGBUL(S: String): Variant;
var
  Weight: Double;
begin
  S := Trim(S);
  if Copy(S, 1, 3) <> 'ST,' then
  begin
    Result := -99999;   { not stable: no weight in this line }
    Exit;
  end;
  Weight := FindNumber(Copy(S, 7, Length(S)));
  if Pos('-', S) > 0 then Weight := -Weight;   { FindNumber drops the sign }
  if Pos('lb', S) > 0 then Weight := Weight * 0.45359237;
  if Pos('kg', S) = 0 then
    if Pos('g', S) > 0 then Weight := Weight / 1000;   { grams }
  Result := Weight;
end;

begin
end.
