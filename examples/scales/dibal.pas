{ Dibal price-computing scale, weight record:
    <STX>W+0001250<ETX>    1.250 kg: seven digits of grams, no decimal point
    <STX>W+0012345<ETX>    12.345 kg
    <STX>WE<ETX>           the weight is not stable yet
  <STX> is character 2 and <ETX> character 3. }

const
  STX = #2;

function KGBUL(S: String): Variant;
var
  Grams: Integer;
begin
  if Pos(STX + 'W', S) <> 1 then
  begin
    Result := -99999;
    Exit;
  end;
  if Copy(S, 3, 1) = 'E' then
  begin
    Result := -99999;
    Exit;
  end;
  Grams := StrToIntDef(Copy(S, 4, 7), -1);
  if Grams < 0 then
    Result := -99999
  else if Copy(S, 3, 1) = '-' then
    Result := -Grams / 1000
  else
    Result := Grams / 1000;
end;
