/*
 * Implements the script language's built-in functions and named constants: conversions, Format,
 * string handling, arithmetic and array sizing. Each function receives its evaluated arguments as
 * Args and returns a Value; those that change a caller's variable (Delete, Insert, Inc, Dec,
 * SetLength) write through a.var and return an empty Value. kBuiltins pairs each name with two
 * argument counts and a mask whose bit marks the variable argument, and findBuiltin looks names up
 * ignoring letter case. Failures raise ScriptError with a kind such as EConvertError, EInvalidOp
 * or ERangeError, which script handlers can match.
 */
#include "platform/script/Builtins.h"

#include <QHash>
#include <QLocale>
#include <cmath>
#include <numbers>

#include "platform/script/Ast.h"
#include "platform/script/Operations.h"
#include "platform/script/ScriptError.h"
#include "platform/text/NumberFormat.h"

namespace velora::script {
namespace {

using T = Value::Type;

[[noreturn]] void convertError(const QString& message) {
    throw ScriptError(message, QStringLiteral("EConvertError"));
}

QString str(const Value& v) {
    return v.toString();
}
int64_t num(const Value& v) {
    return v.toInteger();
}

// ---- conversions ----

// The text of a value, viewed when it is one and converted otherwise.
struct Text {
    // Storage the view may point into when the value is a single character; the view refers into
    // this object or the value, so neither may be copied or dropped while the view is in use.
    char16_t buffer;
    QString converted;
    QStringView view;
    explicit Text(const Value& v) {
        if (v.isText())
            view = textView(v, buffer);
        else
            view = converted = str(v);
    }
};

Value IntToStr(Args a) {
    return Value(QString::number(num(a[0])));
}
Value FloatToStr(Args a) {
    return Value(text::floatToStr(a[0].toDouble()));
}

// Surrounding blanks are trimmed before parsing, so ' 42 ' gives 42; StrToFloat below parses its
// text untrimmed.
std::optional<int64_t> parseInt(const Value& v) {
    const auto i = text::parseInteger(Text(v).view.trimmed());
    if (i) return *i;
    return std::nullopt;
}

Value StrToInt(Args a) {
    if (const auto i = parseInt(a[0])) return Value(*i);
    convertError(QStringLiteral("'%1' is not a valid integer value").arg(str(a[0])));
}
// The default is converted to an integer even when the text parses.
Value StrToIntDef(Args a) {
    return Value(parseInt(a[0]).value_or(num(a[1])));
}

Value StrToFloat(Args a) {
    if (const auto d = text::parseFloat(Text(a[0]).view)) return Value(*d);
    convertError(QStringLiteral("'%1' is not a valid floating point value").arg(str(a[0])));
}
Value StrToFloatDef(Args a) {
    return Value(text::parseFloat(Text(a[0]).view).value_or(a[1].toDouble()));
}

Value FormatFloatFn(Args a) {
    return Value(text::formatFloat(str(a[0]), a[1].toDouble()));
}

Value IntToHex(Args a) {
    const int64_t v = num(a[0]);
    // Negative values down to INT32_MIN show as 32-bit two's complement (-1 gives FFFFFFFF); lower
    // ones as 64-bit. Padding is clamped to 32 digits and never cuts: IntToHex(255, 4) gives 00FF.
    const uint64_t bits = v < 0 && v >= INT32_MIN ? uint32_t(v) : uint64_t(v);
    return Value(QString::number(bits, 16).toUpper().rightJustified(
        int(std::clamp<int64_t>(num(a[1]), 0, 32)), '0'));
}

Value VarToStr(Args a) {
    // Null becomes the empty text rather than whatever toString makes of it.
    return a[0].isNull() ? Value(QString()) : Value(str(a[0]));
}
Value VarIsNull(Args a) {
    return Value(a[0].isNull());
}
Value VarIsEmpty(Args a) {
    return Value(a[0].isUnassigned());
}
Value Chr(Args a) {
    // Only the low 16 bits of the number survive the cast to a UTF-16 code unit.
    return Value(Char{char16_t(num(a[0]))});
}

Value Ord(Args a) {
    if (const auto o = ordinal(a[0])) return Value(*o);
    convertError(QStringLiteral("Ordinal type required"));
}

QString decimals(int precision) {
    // No precision given (-1) means two decimals: %f of 3.14159 uses the pattern 0.00.
    return QString(precision < 0 ? 2 : precision, '0');
}

// Format: %[index:][-][width][.precision]type with d u x s f e g n m and %%.
QString formatOne(QChar type, const Value& v, int precision) {
    const QLocale locale;
    switch (type.toLower().unicode()) {
        // Precision is the least digit count, with the sign outside the padding: '%.4d' of -7
        // gives -0007.
        case 'd': {
            QString s = QString::number(int64_t(std::llabs(num(v))));
            if (precision > s.size()) s = s.rightJustified(precision, '0');
            return num(v) < 0 ? '-' + s : s;
        }
        case 'u':
            return QString::number(uint64_t(num(v)));
        case 'x': {
            QString s = QString::number(uint64_t(num(v)), 16).toUpper();
            return precision > s.size() ? s.rightJustified(precision, '0') : s;
        }
        case 's': {
            const QString s = str(v);
            // For strings precision is a maximum length: '%.2s' of 'abcd' gives ab.
            return precision >= 0 ? s.left(precision) : s;
        }
        case 'f':
            return text::formatFloat(QStringLiteral("0.") + decimals(precision), v.toDouble());
        case 'n':
        case 'm':
            return text::formatFloat(QStringLiteral("#,##0.") + decimals(precision), v.toDouble());
        case 'e': {
            // p significant digits, 15 when none is given and at least 1: '%.3e' uses the pattern
            // 0.00E+000.
            const int p = precision < 0 ? 15 : std::max(precision, 1);
            return text::formatFloat(
                QStringLiteral("0.") + QString(p - 1, '0') + QStringLiteral("E+000"), v.toDouble());
        }
        case 'g':
            return text::floatToStr(v.toDouble());
    }
    convertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(type));
}

// A single non-array second argument is the only argument. Each specifier takes the next argument;
// an index with a colon moves that position and later specifiers continue from it. A missing type
// letter or too few arguments raise EConvertError, and width pads with spaces, on the right after
// '-': '%-5s|' of 'ab' gives 'ab   |'.
Value Format(Args a) {
    const QString fmt = str(a[0]);
    std::vector<Value> args;
    if (a[1].type() == T::Array)
        args = a[1].array()->items;
    else
        args.push_back(a[1]);
    QString out;
    size_t next = 0;
    auto invalid = [&] {
        convertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fmt));
    };
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%') {
            out += fmt[i];
            continue;
        }
        if (++i >= fmt.size()) invalid();
        if (fmt[i] == '%') {
            out += '%';
            continue;
        }
        // Returns -1 when no digit follows, so '%0:s' (index 0) differs from no index at all.
        auto readNumber = [&]() -> int {
            int n = -1;
            while (i < fmt.size() && fmt[i].isDigit())
                n = std::max(n, 0) * 10 + fmt[i++].digitValue();
            return n;
        };
        qsizetype mark = i;
        int n = readNumber();
        if (i < fmt.size() && fmt[i] == ':') {
            next = size_t(std::max(n, 0));
            ++i;
        } else {
            // Without a colon the digits were a width, so they are read again below.
            i = mark;
        }
        const bool left = i < fmt.size() && fmt[i] == '-';
        if (left) ++i;
        const int width = readNumber();
        int precision = -1;
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            precision = std::max(readNumber(), 0);
        }
        if (i >= fmt.size() || next >= args.size()) invalid();
        QString piece = formatOne(fmt[i], args[next++], precision);
        if (width > piece.size())
            piece = left ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
        checkLength(out.size());
    }
    return Value(out);
}

// ---- strings ----

Value Length(Args a) {
    // Arrays count elements and a Char counts one without conversion; anything else counts the
    // characters of its text.
    switch (a[0].type()) {
        case T::Array:
            return Value(int64_t(a[0].array()->items.size()));
        case T::Char:
            return Value(int64_t(1));
        default:
            return Value(int64_t(str(a[0]).size()));
    }
}

Value Copy(Args a) {
    const Text s(a[0]);
    // An index below 1 counts as 1 and mid cuts an overlong count: Copy('abc', 2, 10) gives bc,
    // Copy('abc', 3, 1) the Char c.
    const int64_t index = std::max<int64_t>(num(a[1]), 1), count = num(a[2]);
    if (index > s.view.size() || count <= 0) return Value(QString());
    const QStringView part = s.view.mid(index - 1, std::min<int64_t>(count, s.view.size()));
    // One character stays a Char, which compares and joins without allocating.
    return part.size() == 1 ? Value(Char{part[0].unicode()}) : Value(part.toString());
}

Value Pos(Args a) {
    const Text sub(a[0]), s(a[1]);
    if (sub.view.isEmpty()) return Value(int64_t(0));
    // Positions are 1-based; indexOf's -1 for no match becomes 0.
    return Value(int64_t(s.view.indexOf(sub.view) + 1));
}

Value Delete(Args a) {
    Value& target = a.var(0);
    QString s = str(target);
    const int64_t index = num(a[1]), count = num(a[2]);
    // An index outside the text or a count of 0 or less changes nothing, yet the variable is still
    // stored back as text.
    if (index >= 1 && index <= s.size() && count > 0)
        s.remove(index - 1, std::min<int64_t>(count, s.size()));
    target = Value(s);
    return Value();
}

Value Insert(Args a) {
    Value& target = a.var(1);
    QString s = str(target);
    // The index is clamped to 1..length+1, so an index past the end appends.
    const int64_t index = std::clamp<int64_t>(num(a[2]), 1, s.size() + 1);
    s.insert(index - 1, str(a[0]));
    checkLength(s.size());
    target = Value(s);
    return Value();
}

QString trimmedLeft(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s[i].unicode() <= ' ') ++i;
    return s.mid(i);
}
QString trimmedRight(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].unicode() <= ' ') --n;
    return s.left(n);
}

Value Trim(Args a) {
    return Value(trimmedRight(trimmedLeft(str(a[0]))));
}
Value TrimLeft(Args a) {
    return Value(trimmedLeft(str(a[0])));
}
Value TrimRight(Args a) {
    return Value(trimmedRight(str(a[0])));
}

// Changes only ASCII letters; AnsiUpperCase and AnsiLowerCase use the locale for the rest.
QString asciiCase(QString s, bool upper) {
    for (QChar& c : s) {
        if (upper && c >= 'a' && c <= 'z') c = QChar(c.unicode() - 32);
        if (!upper && c >= 'A' && c <= 'Z') c = QChar(c.unicode() + 32);
    }
    return s;
}

Value UpperCase(Args a) {
    return Value(asciiCase(str(a[0]), true));
}
Value LowerCase(Args a) {
    return Value(asciiCase(str(a[0]), false));
}
Value AnsiUpperCase(Args a) {
    return Value(QLocale().toUpper(str(a[0])));
}
Value AnsiLowerCase(Args a) {
    return Value(QLocale().toLower(str(a[0])));
}

Value QuotedStr(Args a) {
    QString s = str(a[0]);
    // Inner quotes are doubled: O'Neil gives 'O''Neil'.
    return Value('\'' + s.replace('\'', QLatin1String("''")) + '\'');
}

bool inFlags(const Value& flags, int64_t flag) {
    // Flags come as a set of ordinals or a single value, matched by ordinal.
    if (flags.type() != T::Array) return ordinal(flags) == flag;
    for (const Value& v : flags.array()->items)
        if (ordinal(v) == flag) return true;
    return false;
}

// Flag 0 (rfReplaceAll) replaces every match, otherwise only the first; flag 1 (rfIgnoreCase)
// ignores letter case. An empty search text returns the text unchanged.
Value StringReplace(Args a) {
    const QString s = str(a[0]), old = str(a[1]), with = str(a[2]);
    if (old.isEmpty()) return Value(s);
    const Qt::CaseSensitivity cs = inFlags(a[3], 1) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (inFlags(a[3], 0)) {
        QString r = s;
        r.replace(old, with, cs);
        checkLength(r.size());
        return Value(r);
    }
    const qsizetype at = s.indexOf(old, 0, cs);
    return Value(at < 0 ? s : s.left(at) + with + s.mid(at + old.size()));
}

Value StringOfChar(Args a) {
    const int64_t n = std::max<int64_t>(num(a[1]), 0);
    checkLength(n);
    const QString c = str(a[0]);
    // Uses the first character of the text given; a count below zero gives the empty text.
    return Value(QString(n, c.isEmpty() ? QChar() : c[0]));
}

Value SameText(Args a) {
    return Value(str(a[0]).compare(str(a[1]), Qt::CaseInsensitive) == 0);
}
Value CompareText(Args a) {
    return Value(int64_t(str(a[0]).compare(str(a[1]), Qt::CaseInsensitive)));
}
Value CompareStr(Args a) {
    return Value(int64_t(str(a[0]).compare(str(a[1]))));
}

// ---- arithmetic ----

[[noreturn]] void invalidFloat() {
    throw ScriptError(QStringLiteral("Invalid floating point operation"),
                      QStringLiteral("EInvalidOp"));
}

int64_t toInt64(double d) {
    // The negated range test also rejects NaN; 2^63 itself is out of range because int64_t ends
    // one below it.
    if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)) invalidFloat();
    return int64_t(d);
}

Value Round(Args a) {
    // nearbyint in the default rounding mode rounds halves to even: Round(2.5) gives 2, Round(3.5)
    // gives 4.
    return Value(toInt64(std::nearbyint(a[0].toDouble())));
}
Value Trunc(Args a) {
    return Value(toInt64(std::trunc(a[0].toDouble())));
}
Value Int(Args a) {
    // Unlike Trunc, Int keeps a floating-point result and so never raises for large values.
    return Value(std::trunc(a[0].toDouble()));
}
Value Frac(Args a) {
    const double d = a[0].toDouble();
    return Value(d - std::trunc(d));
}
Value Abs(Args a) {
    // INT64_MIN has no positive int64_t counterpart, so it falls through to the floating-point
    // path.
    if (a[0].type() == T::Integer && a[0].integer() != INT64_MIN)
        return Value(int64_t(std::llabs(a[0].integer())));
    return Value(std::fabs(a[0].toDouble()));
}
Value Sqrt(Args a) {
    const double d = a[0].toDouble();
    if (d < 0) invalidFloat();
    return Value(std::sqrt(d));
}
Value Power(Args a) {
    return Value(std::pow(a[0].toDouble(), a[1].toDouble()));
}
Value Min(Args a) {
    // The chosen argument is returned as it is, type included; on a tie the first one wins.
    return compare(a[0], a[1]) <= 0 ? a[0] : a[1];
}
Value Max(Args a) {
    return compare(a[0], a[1]) >= 0 ? a[0] : a[1];
}

Value step(Args a, int sign) {
    Value& target = a.var(0);
    const int64_t by = a.size() > 1 ? num(a[1]) : 1;
    // A Char steps its code (Inc on 'a' gives 'b'); anything else goes through the + operator's
    // own type rules.
    if (target.type() == T::Char)
        target = Value(Char{char16_t(target.character() + sign * by)});
    else
        target = binaryOp(Tok::Plus, target, Value(sign * by));
    return Value();
}
Value Inc(Args a) {
    return step(a, 1);
}
Value Dec(Args a) {
    return step(a, -1);
}

// ---- arrays ----

Value SetLength(Args a) {
    Value& target = a.var(0);
    const int64_t n = num(a[1]);
    if (n < 0 || n > kMaxArrayLength)
        throw ScriptError(QStringLiteral("Range check error"), QStringLiteral("ERangeError"));
    // A non-array variable is treated as text, cut or padded with spaces to n characters.
    if (target.type() != T::Array) {
        QString s = str(target);
        s.resize(n, QChar(' '));
        target = Value(s);
        return Value();
    }
    // Copies the array data so that other values sharing it keep the old length.
    auto copy =
        std::make_shared<ArrayData>(*target.array());  // a resized array is the variable's own
    const size_t old = copy->items.size();
    copy->items.resize(size_t(n));
    // New elements start as the element type's initial value when the array has one, otherwise as
    // a default Value.
    if (copy->elementType)
        for (size_t i = old; i < size_t(n); ++i) copy->items[i] = copy->elementType->initial();
    target = Value(std::move(copy));
    return Value();
}

Value High(Args a) {
    if (a[0].type() == T::Array)
        return Value(a[0].array()->low + int64_t(a[0].array()->items.size()) - 1);
    return Length(a);
}
Value Low(Args a) {
    if (a[0].type() == T::Array) return Value(a[0].array()->low);
    return Value(int64_t(1));
}

constexpr unsigned kFirst = 1, kSecond = 2;

const Builtin kBuiltins[] = {
    {"IntToStr", 1, 1, 0, IntToStr},
    {"FloatToStr", 1, 1, 0, FloatToStr},
    {"StrToInt", 1, 1, 0, StrToInt},
    {"StrToIntDef", 2, 2, 0, StrToIntDef},
    {"StrToFloat", 1, 1, 0, StrToFloat},
    {"StrToFloatDef", 2, 2, 0, StrToFloatDef},
    {"FormatFloat", 2, 2, 0, FormatFloatFn},
    {"Format", 2, 2, 0, Format},
    {"IntToHex", 2, 2, 0, IntToHex},
    {"VarToStr", 1, 1, 0, VarToStr},
    {"VarIsNull", 1, 1, 0, VarIsNull},
    {"VarIsEmpty", 1, 1, 0, VarIsEmpty},
    {"Chr", 1, 1, 0, Chr},
    {"Ord", 1, 1, 0, Ord},
    {"Length", 1, 1, 0, Length},
    {"Copy", 3, 3, 0, Copy},
    {"Pos", 2, 2, 0, Pos},
    {"Delete", 3, 3, kFirst, Delete},
    {"Insert", 3, 3, kSecond, Insert},
    {"Trim", 1, 1, 0, Trim},
    {"TrimLeft", 1, 1, 0, TrimLeft},
    {"TrimRight", 1, 1, 0, TrimRight},
    {"UpperCase", 1, 1, 0, UpperCase},
    {"LowerCase", 1, 1, 0, LowerCase},
    {"AnsiUpperCase", 1, 1, 0, AnsiUpperCase},
    {"AnsiLowerCase", 1, 1, 0, AnsiLowerCase},
    {"QuotedStr", 1, 1, 0, QuotedStr},
    {"StringReplace", 4, 4, 0, StringReplace},
    {"StringOfChar", 2, 2, 0, StringOfChar},
    {"SameText", 2, 2, 0, SameText},
    {"CompareText", 2, 2, 0, CompareText},
    {"CompareStr", 2, 2, 0, CompareStr},
    {"Round", 1, 1, 0, Round},
    {"Trunc", 1, 1, 0, Trunc},
    {"Int", 1, 1, 0, Int},
    {"Frac", 1, 1, 0, Frac},
    {"Abs", 1, 1, 0, Abs},
    {"Sqrt", 1, 1, 0, Sqrt},
    {"Power", 2, 2, 0, Power},
    {"Min", 2, 2, 0, Min},
    {"Max", 2, 2, 0, Max},
    {"Inc", 1, 2, kFirst, Inc},
    {"Dec", 1, 2, kFirst, Dec},
    {"SetLength", 2, 2, kFirst, SetLength},
    {"High", 1, 1, 0, High},
    {"Low", 1, 1, 0, Low},
};

}  // namespace

const Builtin* findBuiltin(const QString& name) {
    // Built once on first use; keys are upper-cased so lookups ignore letter case.
    static const QHash<QString, const Builtin*> table = [] {
        QHash<QString, const Builtin*> t;
        for (const Builtin& b : kBuiltins) t.insert(QString::fromLatin1(b.name).toUpper(), &b);
        return t;
    }();
    return table.value(name.toUpper(), nullptr);
}

std::optional<Value> builtinConstant(const QString& name) {
    const QString n = name.toUpper();
    if (n == "TRUE") return Value(true);
    if (n == "FALSE") return Value(false);
    if (n == "NULL") return Value(Null{});
    // Unassigned is the empty Value, which VarIsEmpty detects and which differs from Null.
    if (n == "UNASSIGNED") return Value();
    if (n == "PI") return Value(std::numbers::pi);
    if (n == "RFREPLACEALL") return Value(int64_t(0));
    if (n == "RFIGNORECASE") return Value(int64_t(1));
    return std::nullopt;
}

}  // namespace velora::script
