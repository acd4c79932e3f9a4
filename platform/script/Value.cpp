/*
 * Implements Value's Variant conversions. Each to* method switches on the held alternative, and a
 * Ref forwards to the value it points at. A case that cannot convert throws a ScriptError of kind
 * EVariantTypeCastError, naming both types through typeName(). Strings are read with the shared
 * number parsers of text.
 */
#include "platform/script/Value.h"

#include <cmath>

#include "platform/script/ScriptError.h"
#include "platform/text/NumberFormat.h"

namespace velora::script {
namespace {

// Marked noreturn so the string cases of the conversions below can end in it without falling into
// the next case.
[[noreturn]] void cannotConvert(const Value& v, const char* to) {
    throw ScriptError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                          .arg(v.typeName(), QLatin1String(to)),
                      QStringLiteral("EVariantTypeCastError"));
}

int64_t roundHalfEven(const Value& v, double d) {
    const double r = std::nearbyint(d);  // the default rounding mode: half to even
    // The range of int64_t is [-2^63, 2^63), and 2^63 is exactly a double, so this admits every
    // value that fits. The test is negated so that NaN fails it as well: 1e19 and NaN both raise,
    // while 2.5 gives 2 and 3.5 gives 4.
    if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18)) cannotConvert(v, "Int64");
    return static_cast<int64_t>(r);
}

}  // namespace

QString Value::typeName() const {
    switch (type()) {
        case Type::Unassigned:
            return QStringLiteral("Empty");
        case Type::Null:
            return QStringLiteral("Null");
        case Type::Boolean:
            return QStringLiteral("Boolean");
        case Type::Integer:
            return QStringLiteral("Int64");
        case Type::Double:
            return QStringLiteral("Double");
        case Type::Char:
        case Type::String:
            return QStringLiteral("UnicodeString");
        case Type::Array:
            return QStringLiteral("Array");
        case Type::Ref:
            // A var parameter reports the type of the variable it points at.
            return ref()->typeName();
    }
    return {};
}

bool Value::toBoolean() const {
    switch (type()) {
        case Type::Unassigned:
            return false;
        case Type::Boolean:
            return boolean();
        case Type::Integer:
            return integer() != 0;
        case Type::Double:
            return real() != 0;
        case Type::Char:
        // Trimmed "TRUE" or "false" map directly; otherwise any number string counts, " 0.0 "
        // giving False, and "yes" raises.
        case Type::String: {
            const QString s = toString().trimmed();
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
            if (const auto d = text::parseFloat(s)) return *d != 0;
            cannotConvert(*this, "Boolean");
        }
        case Type::Ref:
            return ref()->toBoolean();
        // Null and Array cannot become a Boolean.
        default:
            cannotConvert(*this, "Boolean");
    }
}

int64_t Value::toInteger() const {
    switch (type()) {
        case Type::Unassigned:
            return 0;
        case Type::Boolean:
            return boolean() ? -1 : 0;
        case Type::Integer:
            return integer();
        case Type::Double:
            return roundHalfEven(*this, real());
        case Type::Char:
        case Type::String: {
            const QString s = toString();
            // An integer string is read as an integer first, so values above 2^53 keep every
            // digit. Only after that is it read as a float and rounded, "2.5" giving 2 and "3.5"
            // giving 4.
            if (const auto i = text::parseInteger(s.trimmed())) return *i;
            if (const auto d = text::parseFloat(s)) return roundHalfEven(*this, *d);
            cannotConvert(*this, "Int64");
        }
        case Type::Ref:
            return ref()->toInteger();
        default:
            cannotConvert(*this, "Int64");
    }
}

double Value::toDouble() const {
    switch (type()) {
        case Type::Unassigned:
            return 0;
        case Type::Boolean:
            return boolean() ? -1 : 0;
        case Type::Integer:
            return static_cast<double>(integer());
        case Type::Double:
            return real();
        case Type::Char:
        case Type::String: {
            if (const auto d = text::parseFloat(toString())) return *d;
            cannotConvert(*this, "Double");
        }
        case Type::Ref:
            return ref()->toDouble();
        default:
            cannotConvert(*this, "Double");
    }
}

QString Value::toString() const {
    switch (type()) {
        case Type::Unassigned:
            return {};
        case Type::Boolean:
            return boolean() ? QStringLiteral("True") : QStringLiteral("False");
        case Type::Integer:
            return QString::number(integer());
        case Type::Double:
            return text::floatToStr(real());
        case Type::Char:
            return QString(QChar(character()));
        case Type::String:
            return string();
        case Type::Ref:
            return ref()->toString();
        default:
            // Null and Array raise here.
            cannotConvert(*this, "UnicodeString");
    }
}

}  // namespace velora::script
