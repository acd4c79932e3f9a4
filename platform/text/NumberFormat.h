#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace velora::text {

// Regional number texts as the shop's Windows programs write and read them. The separators come
// from the given locale; by default from QLocale(), the system locale unless QLocale::setDefault
// replaced it (tests do).

// Formats a number by a picture such as "#,#0.##0": '0' a required digit, '#' an optional one,
// '.' the decimal separator, ',' anywhere in the integer part turns on digit grouping, "E+00"
// scientific, quoted text literal, up to three sections "positive;negative;zero". The number is
// rounded half away from zero at its shortest decimal form, so 2.675 with two decimals is 2.68.
QString formatFloat(QStringView format, double value, const QLocale& locale = QLocale());

// The general format of a plain number conversion: up to 15 significant digits, trailing zeros
// dropped, scientific ("1.5E-7", "1E20") only for very large or very small values.
QString floatToStr(double value, const QLocale& locale = QLocale());

// Reads a decimal number written with the regional decimal separator: optional blanks around
// it, an optional sign, digits, the separator and an optional exponent; no digit grouping.
std::optional<double> parseFloat(QStringView text, const QLocale& locale = QLocale());

// Reads a 32-bit integer: decimal digits with an optional sign, or hexadecimal digits after
// "0x" or "$" (all 32 bits, so "$FFFFFFFF" is -1). Nothing else, not even blanks, is accepted.
std::optional<int> parseInteger(QStringView text);

}  // namespace velora::text
