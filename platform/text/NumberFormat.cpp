/*
 * Converts doubles to and from text: formatFloat renders a number through a picture of up to three
 * semicolon-separated sections, floatToStr gives the general form with 15 significant digits, and
 * parseFloat and parseInteger read text back strictly. Both formatters first turn the magnitude
 * into a Decimal, the shortest digit string that reads back as the same double, and do all
 * rounding on those digits rather than on the binary value. Picture holds one parsed section and
 * renders digits as fixed or scientific text. formatFloat picks a section by the value's sign and
 * by whether the first section rounds the value to zero, and writes the minus sign itself only
 * when it keeps the first section. Only the decimal point and the group separator come from the
 * locale; digits, signs and the exponent letter are ASCII.
 */
#include "platform/text/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <string>

namespace velora::text {
namespace {

// A non-negative number as decimal digits: value = 0.d1d2d3... × 10^exponent. Zero has no digits.
struct Decimal {
    // Most significant digit first, with no leading or trailing zeros, so 100 is "1" with exponent
    // 3 and 0.05 is "5" with exponent -1.
    std::string digits;
    int exponent = 0;

    // std::to_chars without a precision gives the shortest scientific text that reads back as the
    // same double, e.g. 2.675 gives "2.675e+00"; the digits without the point become digits, and
    // the printed power plus one becomes exponent, because here the point stands before the first
    // digit: 2.675 is 0.2675 × 10^1.
    static Decimal shortest(double magnitude) {
        Decimal d;
        // Zero would print as "0e+00"; returning early keeps zero free of digits.
        if (magnitude == 0) return d;
        char buf[64];
        const auto end =
            std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific).ptr;
        const std::string text(buf, end);  // "d.ddde+XX"
        const auto e = text.find('e');
        for (char c : text.substr(0, e))
            if (c != '.') d.digits += c;
        d.exponent = std::stoi(text.substr(e + 1)) + 1;
        d.trim();
        return d;
    }

    bool isZero() const { return digits.empty(); }

    // Keeps `keep` leading digits, rounding the dropped part half up.
    void roundToDigits(int keep) {
        if (keep >= static_cast<int>(digits.size())) return;
        // A negative count means even the first digit lies below the last kept place, so the value
        // is under half a unit there and becomes zero: 0.004 to one decimal gives keep -1.
        if (keep < 0) {
            *this = Decimal();
            return;
        }
        // Only the first dropped digit decides, which on the shortest digits rounds half away from
        // zero: 2.675 (digits 2675, exponent 1) to two decimals keeps 3, sees '5' and gives 268,
        // i.e. 2.68, although the double itself lies slightly below 2.675.
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            // The carry turns trailing 9s into 0s; if it runs off the front the number gains a
            // digit: 9.96 to one decimal keeps "99", carries to "100" with exponent 2, and trim
            // leaves "1", i.e. 10.
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9') digits[i--] = '0';
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++exponent;
            } else {
                ++digits[i];
            }
        }
        // Removes zeros the carry left at the end, and turns a result with nothing kept (keep 0
        // and no carry) into zero.
        trim();
    }

    // exponent counts the places before the point, so keeping exponent + decimals digits cuts
    // right after the given decimal place: 2.675 with two decimals keeps 1 + 2 = 3.
    void roundToDecimals(int decimals) { roundToDigits(exponent + decimals); }

    // The first exponent digits, zero-padded when there are fewer digits than integer places
    // (digits "1", exponent 3 gives "100"); empty for values below 1.
    std::string integerPart() const {
        if (exponent <= 0) return {};
        std::string s = digits.substr(0, exponent);
        s.resize(exponent, '0');
        return s;
    }

    // Puts -exponent zeros before the digits when the value is below 0.1, then the digits past the
    // integer places; digits "5" with exponent -1 gives "05", i.e. 0.05.
    std::string fractionPart() const {
        if (exponent >= static_cast<int>(digits.size())) return {};
        return std::string(std::max(0, -exponent), '0') + digits.substr(std::max(0, exponent));
    }

private:
    void trim() {
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        if (digits.empty()) exponent = 0;
    }
};

// One section of a number picture.
struct Picture {
    QString prefix, suffix;
    int integerRequired = 0;  // digits the integer part always shows
    int decimals = 0;         // placeholders after the decimal point
    // The place of the last '0' after the point, so "0.0##" gives 1 and zeros beyond that place
    // are dropped.
    int decimalsRequired = 0;
    bool grouping = false;
    bool scientific = false;
    bool exponentPlus = false;
    // Minimum width of the exponent, filled with leading zeros.
    int exponentDigits = 0;

    // Scans the section once; quoted runs and characters without picture meaning go to the prefix
    // before the first digit placeholder and to the suffix after it, wherever they stand.
    // "#,#0.##0" gives three integer placeholders with the first '0' at index 2, so
    // integerRequired 1, grouping on, decimals 3 and decimalsRequired 3.
    static Picture parse(QStringView section) {
        Picture p;
        bool point = false, seenDigit = false;
        int integerCount = 0, firstZero = -1;
        auto literal = [&](QChar c) { (seenDigit ? p.suffix : p.prefix) += c; };
        for (qsizetype i = 0; i < section.size(); ++i) {
            const QChar c = section[i];
            // Copies up to the matching quote; the loop's increment then steps over the closing
            // quote, and an unclosed quote takes the rest of the section.
            if (c == '"' || c == '\'') {
                while (++i < section.size() && section[i] != c) literal(section[i]);
            } else if (c == '0' || c == '#') {
                seenDigit = true;
                if (point) {
                    ++p.decimals;
                    if (c == '0') p.decimalsRequired = p.decimals;
                } else {
                    // Every integer placeholder from the first '0' onward is required, whatever
                    // follows it.
                    if (c == '0' && firstZero < 0) firstZero = integerCount;
                    ++integerCount;
                }
            } else if (c == '.') {
                point = true;
            } else if (c == ',') {
                // A comma after the point has no effect and prints nothing.
                if (!point) p.grouping = true;
            } else if ((c == 'E' || c == 'e') && seenDigit && i + 1 < section.size() &&
                       (section[i + 1] == '+' || section[i + 1] == '-')) {
                // E or e counts only after a digit placeholder and when a sign follows, otherwise
                // it is literal text; the run of 0 or # after the sign gives the exponent width.
                p.scientific = true;
                p.exponentPlus = section[++i] == '+';
                while (i + 1 < section.size() && (section[i + 1] == '0' || section[i + 1] == '#'))
                    ++i, ++p.exponentDigits;
            } else {
                literal(c);
            }
        }
        p.integerRequired = firstZero < 0 ? 0 : integerCount - firstZero;
        return p;
    }

    QString number(double magnitude, const QLocale& locale) const {
        return scientific ? scientificNumber(magnitude, locale) : fixedNumber(magnitude, locale);
    }

    // Tells whether this section would print the magnitude as zero, for the zero section and the
    // minus sign. Scientific form always keeps at least one digit, so there only exact zero
    // counts.
    bool roundsToZero(double magnitude) const {
        Decimal d = Decimal::shortest(magnitude);
        if (scientific) return d.isZero();
        d.roundToDecimals(decimals);
        return d.isZero();
    }

private:
    // Pads to all decimal placeholders, then drops zeros from the end down to decimalsRequired:
    // with "0.0##", 0.5 shows one decimal, 0.25 two and 1 shows as 1.0; with nothing left no
    // decimal separator is written.
    QString fraction(std::string digits, const QLocale& locale) const {
        digits.resize(decimals, '0');
        while (static_cast<int>(digits.size()) > decimalsRequired && digits.back() == '0')
            digits.pop_back();
        return digits.empty() ? QString() : locale.decimalPoint() + QString::fromStdString(digits);
    }

    // Rounds at the last placeholder, then zero-pads the integer part to integerRequired, so a
    // picture without a required integer digit prints 0.5 without a leading zero.
    QString fixedNumber(double magnitude, const QLocale& locale) const {
        Decimal d = Decimal::shortest(magnitude);
        d.roundToDecimals(decimals);
        std::string integer = d.integerPart();
        if (static_cast<int>(integer.size()) < integerRequired)
            integer.insert(0, integerRequired - integer.size(), '0');
        QString text;
        for (size_t i = 0; i < integer.size(); ++i) {
            // A separator goes before each digit whose count of remaining digits is a multiple of
            // three: 1234567 gives 1,234,567 with the locale's separator.
            if (grouping && i > 0 && (integer.size() - i) % 3 == 0) text += locale.groupSeparator();
            text += QChar(integer[i]);
        }
        return text + fraction(d.fractionPart(), locale);
    }

    // Keeps one leading digit plus the decimal placeholders; exponent - 1 because Decimal puts the
    // point before its first digit. 12345 with "0.00E+00" keeps 123 with exponent 5 and prints
    // 1.23E+04. The mantissa always has one integer digit whatever the integer placeholders, and
    // zero prints 0 with exponent 0.
    QString scientificNumber(double magnitude, const QLocale& locale) const {
        Decimal d = Decimal::shortest(magnitude);
        d.roundToDigits(1 + decimals);
        const int exponent = d.isZero() ? 0 : d.exponent - 1;
        const std::string digits = d.isZero() ? std::string("0") : d.digits;
        QString exp = QString::number(std::abs(exponent)).rightJustified(exponentDigits, '0');
        // A negative exponent always gets its minus; a plus is written only when the picture asked
        // for it.
        exp.prepend(exponent < 0 ? "-" : exponentPlus ? "+" : "");
        return QChar(digits[0]) + fraction(digits.substr(1), locale) + 'E' + exp;
    }
};

// Splits at semicolons outside single or double quotes; a quote lasts until the same character
// comes again. At least one part is always returned, and empty parts are kept.
QList<QStringView> sections(QStringView format) {
    QList<QStringView> parts;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            parts.append(format.mid(start, i - start));
            start = i + 1;
        }
    }
    parts.append(format.mid(start));
    return parts;
}

// Value of an ASCII digit or hex letter in either case; -1 when it is none or not below base, so
// 'A' fails in base 10.
int digitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    const int d = u >= '0' && u <= '9'   ? u - '0'
                  : u >= 'a' && u <= 'f' ? u - 'a' + 10
                  : u >= 'A' && u <= 'F' ? u - 'A' + 10
                                         : -1;
    return d < base ? d : -1;
}

QString nonFinite(double value) {
    return std::isnan(value) ? QStringLiteral("NAN") : value < 0 ? "-INF" : "INF";
}

}  // namespace

QString formatFloat(QStringView format, double value, const QLocale& locale) {
    // An empty picture falls back to the general format.
    if (format.isEmpty()) return floatToStr(value, locale);
    if (!std::isfinite(value)) return nonFinite(value);
    const QList<QStringView> parts = sections(format);
    const double magnitude = std::fabs(value);
    Picture picture = Picture::parse(parts[0]);
    // The minus sign is judged against the first section, so -0.001 under "0.00" prints 0.00, not
    // -0.00.
    bool minus = value < 0 && !picture.roundsToZero(magnitude);
    // A non-empty negative section writes its own sign text, so the minus is dropped; an empty
    // one, as in "0.00;;'none'", keeps the first section with a minus.
    if (value < 0 && parts.size() > 1 && !parts[1].isEmpty()) {
        picture = Picture::parse(parts[1]);
        minus = false;
    }
    // The zero test always uses the first section, for negatives too, and overrides the negative
    // choice: with "0.00;(0.00);'nil'", -0.001 prints nil and -5 prints (5.00).
    if (parts.size() > 2 && !parts[2].isEmpty() &&
        Picture::parse(parts[0]).roundsToZero(magnitude)) {
        picture = Picture::parse(parts[2]);
        minus = false;
    }
    return (minus ? "-" : "") + picture.prefix + picture.number(magnitude, locale) + picture.suffix;
}

QString floatToStr(double value, const QLocale& locale) {
    if (!std::isfinite(value)) return nonFinite(value);
    Decimal d = Decimal::shortest(std::fabs(value));
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 has shortest digits
    // 30000000000000004, which round to 3 and print as 0.3.
    d.roundToDigits(15);
    if (d.isZero()) return QStringLiteral("0");
    const QString sign = value < 0 ? "-" : "";
    auto withFraction = [&](const std::string& integer, const std::string& fraction) {
        QString text = sign + QString::fromStdString(integer);
        if (!fraction.empty()) text += locale.decimalPoint() + QString::fromStdString(fraction);
        return text;
    };
    // Scientific form is used from 16 integer digits up and below 0.00001; Decimal's exponent is
    // one above the printed power, so 1e20 (exponent 21) prints 1E20 and 1.5e-7 (exponent -6)
    // prints 1.5E-7, while 0.00001 (exponent -4) stays fixed. The printed exponent has no plus
    // sign and no padding.
    if (d.exponent > 15 || d.exponent < -4)
        return withFraction(d.digits.substr(0, 1), d.digits.substr(1)) + 'E' +
               QString::number(d.exponent - 1);
    const std::string integer = d.integerPart();
    // Values below 1 get a leading 0.
    return withFraction(integer.empty() ? "0" : integer, d.fractionPart());
}

std::optional<double> parseFloat(QStringView text, const QLocale& locale) {
    const QString point = locale.decimalPoint();
    const QStringView t = text.trimmed();
    std::string plain;
    qsizetype i = 0;
    bool negative = false;
    // The sign is set aside and applied at the end, since from_chars does not read a leading '+'.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    int mantissaDigits = 0;
    bool seenPoint = false;
    // Only ASCII digits and the first occurrence of the locale's decimal point, matched as a whole
    // string, form the mantissa; a second point, a group separator or a blank ends it and then
    // fails the end check.
    for (; i < t.size(); ++i) {
        if (t[i].isDigit() && t[i].unicode() < 128) {
            plain += char(t[i].unicode());
            ++mantissaDigits;
        } else if (!seenPoint && t.mid(i).startsWith(point)) {
            plain += '.';
            seenPoint = true;
            i += point.size() - 1;
        } else {
            break;
        }
    }
    // At least one digit is required, so an empty text, a lone sign or a lone separator is
    // refused.
    if (mantissaDigits == 0) return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        plain += 'e';
        if (++i < t.size() && (t[i] == '+' || t[i] == '-')) plain += char(t[i++].unicode());
        const qsizetype expStart = i;
        for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i)
            plain += char(t[i].unicode());
        // An exponent marker needs digits: "1e" and "1e+" fail.
        if (i == expStart) return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // A result outside the range of a double is refused.
    if (ec == std::errc::result_out_of_range) return std::nullopt;
    if (ec != std::errc() || ptr != plain.data() + plain.size()) return std::nullopt;
    return negative ? -value : value;
}

std::optional<int> parseInteger(QStringView text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    // The prefix is matched in either case and may follow a sign, so "-0x10" gives -16; a lone "0"
    // stays decimal.
    if (text.mid(i).startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        i += 2;
    } else if (text.mid(i).startsWith(u"$")) {
        base = 16;
        i += 1;
    }
    // A sign or prefix with no digits after it fails.
    if (i == text.size()) return std::nullopt;
    // Hexadecimal allows all 32 bits; decimal allows -2147483648 to 2147483647.
    const qint64 limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 0x80000000LL : 0x7FFFFFFFLL);
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const int d = digitValue(text[i], base);
        if (d < 0) return std::nullopt;
        magnitude = magnitude * base + d;
        // Checking after each digit keeps the magnitude below 2^32, so the next multiply cannot
        // overflow qint64, and a long input stops early.
        if (magnitude > limit) return std::nullopt;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    // The low 32 bits read as a signed int: "$FFFFFFFF" is 4294967295 and becomes -1, and "-$1"
    // also becomes -1.
    return static_cast<int>(static_cast<quint32>(value));
}

}  // namespace velora::text
