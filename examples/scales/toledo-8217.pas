{ Toledo 8217 protocol (the point-of-sale scale answers the request W):
    <STX>01.250<CR>     the weight in kilograms, always with a decimal point
    <STX>?<status><CR>  no weight: the status byte tells motion, under zero or overload
  <STX> is character 2. The line reaches the script without its CR. }

function KGBUL(S: String): Variant;
begin
  if (Length(S) < 2) or (S[1] <> #2) or (S[2] = '?') then
    Result := -99999   { not a weight answer }
  else
    Result := FindNumber(S);
end;
