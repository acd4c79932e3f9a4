/*
 * Implements the script's value semantics: binary and unary operators, equality and ordering,
 * conversion to declared types, and default values of types. binaryOp is the entry point for
 * operators. It handles text concatenation itself and hands the rest to arithmetic, integerOp,
 * equals or compare. Those pass operands through numeric so that text, booleans and Unassigned mix
 * with numbers. Failures are thrown as ScriptError carrying an exception class name such as
 * EZeroDivide or EVariantInvalidOpError.
 */
#include "platform/script/Operations.h"

#include <cmath>

#include "platform/script/ScriptError.h"

namespace velora::script {
namespace {

using T = Value::Type;

// Thrown for operand types an operator does not define, such as Null in arithmetic or an Array in
// compare.
[[noreturn]] void invalidOperation() {
    throw ScriptError(QStringLiteral("Invalid variant operation"),
                      QStringLiteral("EVariantInvalidOpError"));
}

// A text operand of arithmetic becomes the number it spells.
Value numeric(const Value& v) {
    switch (v.type()) {
        case T::Integer:
        case T::Double:
            return v;
        case T::Unassigned:
            return Value(int64_t(0));
        case T::Boolean:
            return Value(int64_t(v.boolean() ? -1 : 0));
        case T::Char:
        case T::String: {
            const QString s = v.toString().trimmed();
            bool ok = false;
            const qlonglong i = s.toLongLong(&ok);
            if (ok) return Value(int64_t(i));
            return Value(v.toDouble());
        }
        // Arrays, Null and any other type cannot take part in arithmetic.
        default:
            invalidOperation();
    }
}

Value arithmetic(Tok op, const Value& a, const Value& b) {
    const Value x = numeric(a), y = numeric(b);
    // Slash always divides in floating point, so 7 / 2 is 3.5 even for two integers.
    if (x.type() == T::Integer && y.type() == T::Integer && op != Tok::Slash) {
        const int64_t i = x.integer(), j = y.integer();
        int64_t r = 0;
        bool overflow = false;
        switch (op) {
            case Tok::Plus:
                // The GCC/Clang overflow builtins report wrap-around instead of invoking undefined
                // behavior.
                overflow = __builtin_add_overflow(i, j, &r);
                break;
            case Tok::Minus:
                overflow = __builtin_sub_overflow(i, j, &r);
                break;
            case Tok::Star:
                overflow = __builtin_mul_overflow(i, j, &r);
                break;
            default:
                break;
        }
        // On overflow the same operation is redone in doubles below, so the int64 maximum plus 1
        // becomes a Double rather than wrapping.
        if (!overflow) return Value(r);
    }
    const double p = x.toDouble(), q = y.toDouble();
    switch (op) {
        case Tok::Plus:
            return Value(p + q);
        case Tok::Minus:
            return Value(p - q);
        case Tok::Star:
            return Value(p * q);
        // Only Slash reaches here from binaryOp. A zero divisor throws even for 0 / 0, so no
        // infinity or NaN is produced.
        default:
            if (q == 0)
                throw ScriptError(QStringLiteral("Floating point division by zero"),
                                  QStringLiteral("EZeroDivide"));
            return Value(p / q);
    }
}

Value integerOp(Tok op, const Value& a, const Value& b) {
    // Every operator here works on int64 after numeric, so text such as '12' takes part as 12.
    const int64_t i = numeric(a).toInteger(), j = numeric(b).toInteger();
    switch (op) {
        case Tok::Div:
        case Tok::Mod:
            if (j == 0)
                throw ScriptError(QStringLiteral("Division by zero"), QStringLiteral("EDivByZero"));
            // INT64_MIN div -1 is undefined in C++, so the wrapped quotient INT64_MIN and
            // remainder 0 are returned directly.
            if (i == INT64_MIN && j == -1) return Value(op == Tok::Div ? i : int64_t(0));
            // C++ division truncates toward zero: -7 div 2 is -3 and -7 mod 2 is -1.
            return Value(op == Tok::Div ? i / j : i % j);
        case Tok::Shl:
            // The count is masked to 0..63, so shl 65 shifts by 1. Shifting as unsigned avoids
            // undefined behavior on negative values and makes shr logical: -1 shr 60 gives 15.
            return Value(int64_t(uint64_t(i) << (j & 63)));
        case Tok::Shr:
            return Value(int64_t(uint64_t(i) >> (j & 63)));
        case Tok::And:
            return Value(i & j);
        case Tok::Or:
            return Value(i | j);
        default:
            // Reached for Xor.
            return Value(i ^ j);
    }
}

}  // namespace

void checkLength(qsizetype length) {
    // The limit is 1 << 24, so a string of exactly 16777216 characters is still accepted.
    if (length > kMaxStringLength)
        throw ScriptError(QStringLiteral("Out of memory: a string longer than %1 characters")
                              .arg(kMaxStringLength),
                          QStringLiteral("EOutOfMemory"));
}

Value binaryOp(Tok op, const Value& a, const Value& b) {
    // Null takes part only in = and <>: Null = Null is True, Null = 0 is False, and any other
    // operator throws.
    if (a.isNull() || b.isNull()) {
        if (op == Tok::Equal) return Value(a.isNull() && b.isNull());
        if (op == Tok::NotEqual) return Value(!(a.isNull() && b.isNull()));
        invalidOperation();
    }
    switch (op) {
        case Tok::Plus:
            // Concatenation needs both sides to be text or Unassigned, with at least one real
            // text. 'a' + Unassigned gives 'a', Unassigned + Unassigned falls to arithmetic and
            // gives 0, and '2' + 3 is arithmetic giving 5.
            if ((a.isText() || a.isUnassigned()) && (b.isText() || b.isUnassigned()) &&
                !(a.isUnassigned() && b.isUnassigned())) {
                QString s = a.toString();
                if (b.type() == T::Char)
                    s += QChar(b.character());
                else
                    s += b.toString();
                // Checked after joining, so the limit applies to the combined length.
                checkLength(s.size());
                return Value(std::move(s));
            }
            return arithmetic(op, a, b);
        case Tok::Minus:
        case Tok::Star:
        case Tok::Slash:
            return arithmetic(op, a, b);
        case Tok::And:
        case Tok::Or:
        case Tok::Xor:
            // Two Booleans combine logically. Any other pairing is bitwise on integers, where True
            // is -1, so True and 6 gives 6.
            if (a.type() == T::Boolean && b.type() == T::Boolean) {
                const bool x = a.boolean(), y = b.boolean();
                return Value(op == Tok::And ? x && y : op == Tok::Or ? x || y : x != y);
            }
            return integerOp(op, a, b);
        case Tok::Div:
        case Tok::Mod:
        case Tok::Shl:
        case Tok::Shr:
            return integerOp(op, a, b);
        case Tok::Equal:
            return Value(equals(a, b));
        case Tok::NotEqual:
            return Value(!equals(a, b));
        case Tok::Less:
            return Value(compare(a, b) < 0);
        case Tok::Greater:
            return Value(compare(a, b) > 0);
        case Tok::LessEqual:
            return Value(compare(a, b) <= 0);
        case Tok::GreaterEqual:
            return Value(compare(a, b) >= 0);
        default:
            invalidOperation();
    }
}

Value unaryOp(Tok op, const Value& a) {
    // Null has no unary operations. NOT on a non-Boolean is the bitwise complement, so not 0 gives
    // -1.
    if (a.isNull()) invalidOperation();
    if (op == Tok::Not) {
        if (a.type() == T::Boolean) return Value(!a.boolean());
        return Value(~numeric(a).toInteger());
    }
    const Value n = numeric(a);
    // Unary plus still converts: +'5' yields Integer 5.
    if (op == Tok::Plus) return n;
    // INT64_MIN has no int64 negation, so it is negated as a double.
    if (n.type() == T::Integer && n.integer() != INT64_MIN) return Value(-n.integer());
    return Value(-n.toDouble());
}

bool equals(const Value& a, const Value& b) {
    // Here Null equals only Null, without the exception compare would raise.
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (a.type() == T::Char && b.type() == T::Char) return a.character() == b.character();
    // Arrays compare only with arrays, by comparing their ArrayRef handles with ==; an array
    // against a scalar throws.
    if (a.type() == T::Array || b.type() == T::Array) {
        if (a.type() != b.type()) invalidOperation();
        return a.array() == b.array();
    }
    return compare(a, b) == 0;
}

// A text value seen without copying it; `buffer` holds a character's one code unit.
QStringView textView(const Value& v, char16_t& buffer) {
    switch (v.type()) {
        case T::String:
            return v.string();
        case T::Char:
            // The view points at the caller's buffer, so it is valid only while that variable
            // lives; compare keeps both buffers as locals for this reason.
            buffer = v.character();
            return QStringView(&buffer, 1);
        default:
            // Unassigned and all other types give an empty view, which is how Unassigned compares
            // as ''.
            return {};
    }
}

int compare(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull() || a.type() == T::Array || b.type() == T::Array)
        invalidOperation();
    // Unassigned joins the text side, so Unassigned < 'a' is True, but Unassigned beside a number
    // goes down the numeric path as 0.
    const bool aText = a.isText() || a.isUnassigned(), bText = b.isText() || b.isUnassigned();
    if (aText && bText) {
        if (a.type() == T::Char && b.type() == T::Char)
            return int(a.character()) - int(b.character());
        char16_t x, y;
        // Case-sensitive UTF-16 code-unit order, so 'B' < 'a'.
        return textView(a, x).compare(textView(b, y), Qt::CaseSensitive);
    }
    if (a.type() == T::Boolean && b.type() == T::Boolean)
        return int(a.boolean()) - int(b.boolean());
    const Value x = numeric(a), y = numeric(b);
    if (x.type() == T::Integer && y.type() == T::Integer)
        return x.integer() < y.integer() ? -1 : x.integer() > y.integer() ? 1 : 0;
    const double p = x.toDouble(), q = y.toDouble();
    // A NaN on either side compares as equal, since neither test holds.
    return p < q ? -1 : p > q ? 1 : 0;
}

// A one-character String counts as that character, so 'a' as a String of length one and as a Char
// give the same ordinal. Booleans give 1 and 0, and other types have none.
std::optional<int64_t> ordinal(const Value& v) {
    switch (v.type()) {
        case T::Char:
            return v.character();
        case T::Integer:
            return v.integer();
        case T::Boolean:
            return v.boolean() ? 1 : 0;
        case T::String:
            if (v.string().size() == 1) return v.string()[0].unicode();
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

namespace {

// Copies the top-level ArrayData, then recurses into the items only while the element type is
// itself a static array, so each static nesting level gets its own storage.
Value copyArray(const TypeSpec& type, const ArrayRef& source) {
    auto copy = std::make_shared<ArrayData>(*source);
    if (type.element && type.element->base == TypeSpec::Base::Array && !type.element->dynamic)
        for (Value& item : copy->items)
            if (item.type() == T::Array) item = copyArray(*type.element, item.array());
    return Value(std::move(copy));
}

}  // namespace

Value coerce(const TypeSpec& type, const Value& v) {
    using B = TypeSpec::Base;
    switch (type.base) {
        case B::Variant:
            return v;
        case B::Integer:
            // Integer kinds keep only their low bits by casting: Byte of 300 gives 44, ShortInt of
            // 200 gives -56, and Integer wraps to 32 bits.
            return Value(int64_t(int32_t(v.toInteger())));
        case B::Int64:
            return Value(v.toInteger());
        case B::Byte:
            return Value(int64_t(uint8_t(v.toInteger())));
        case B::Word:
            return Value(int64_t(uint16_t(v.toInteger())));
        case B::Cardinal:
            return Value(int64_t(uint32_t(v.toInteger())));
        case B::SmallInt:
            return Value(int64_t(int16_t(v.toInteger())));
        case B::ShortInt:
            return Value(int64_t(int8_t(v.toInteger())));
        case B::Double:
            return Value(v.toDouble());
        case B::Single:
            // Rounding through float keeps Single values at single precision.
            return Value(double(float(v.toDouble())));
        case B::Currency:
            // Currency is rounded to four decimals: 1.23456 becomes 1.2346.
            return Value(std::round(v.toDouble() * 10000) / 10000);
        case B::String:
            if (v.type() == T::String) return v;
            return Value(v.toString());
        case B::Char: {
            if (v.type() == T::Char) return v;
            // An Integer becomes the character with that code, keeping only the low 16 bits. Other
            // values use their text's first character, or code 0 when the text is empty.
            if (v.type() == T::Integer) return Value(Char{char16_t(v.integer())});
            const QString s = v.toString();
            return Value(Char{s.isEmpty() ? u'\0' : s[0].unicode()});
        }
        case B::Boolean:
            return Value(v.toBoolean());
        case B::Array:
            // An Unassigned value gives the type's default contents. A static array is copied, so
            // the target gets new ArrayData, while a dynamic array is returned as the same value.
            if (v.isUnassigned()) return type.initial();
            if (v.type() != T::Array) invalidOperation();
            return type.dynamic ? v : copyArray(type, v.array());
    }
    return v;
}

// Integer-family bases fall to the default branch and start as Integer 0; Single and Currency
// start as Double 0.0.
Value TypeSpec::initial() const {
    switch (base) {
        case Base::Variant:
            return Value();
        case Base::Double:
        case Base::Single:
        case Base::Currency:
            return Value(0.0);
        case Base::String:
            return Value(QString());
        case Base::Char:
            return Value(Char{0});
        case Base::Boolean:
            return Value(false);
        case Base::Array: {
            auto a = std::make_shared<ArrayData>();
            // Dynamic arrays start empty with low bound 0. Static arrays get high - low + 1 items,
            // e.g. array[1..3] holds three defaults with low 1.
            a->low = dynamic ? 0 : low;
            a->elementType = element;
            if (!dynamic) a->items.assign(size_t(high - low + 1), element->initial());
            // For nested static arrays each item is rebuilt by its own initial() call, so the rows
            // are separate ArrayData objects rather than copies of one Value.
            if (!dynamic && element->base == Base::Array)
                for (Value& item : a->items) item = element->initial();
            return Value(std::move(a));
        }
        default:
            return Value(int64_t(0));
    }
}

}  // namespace velora::script
