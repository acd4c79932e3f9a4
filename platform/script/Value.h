#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace velora::script {

class Value;
struct TypeSpec;

struct Unassigned {
    bool operator==(const Unassigned&) const = default;
};
struct Null {
    bool operator==(const Null&) const = default;
};
// One UTF-16 code unit, the value of S[I]; kept apart from strings so that walking a line
// character by character allocates nothing.
struct Char {
    char16_t code;
    bool operator==(const Char&) const = default;
};

// The elements of an array, shared between dynamic array values and copied for static ones.
struct ArrayData {
    int64_t low = 0;
    std::vector<Value> items;
    std::shared_ptr<const TypeSpec> elementType;  // none: elements are Variants
};
using ArrayRef = std::shared_ptr<ArrayData>;

// Internal: a var parameter's slot points at the caller's variable.
struct Ref {
    Value* target;
    bool operator==(const Ref&) const = default;
};

// A script value with the Variant rules a Delphi programmer expects: Unassigned and Null,
// booleans, 64-bit integers, doubles, characters, strings and arrays.
class Value {
public:
    enum class Type { Unassigned, Null, Boolean, Integer, Double, Char, String, Array, Ref };

    Value() = default;
    Value(Null) : v_(Null{}) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(int64_t(i)) {}
    Value(int64_t i) : v_(i) {}
    Value(double d) : v_(d) {}
    Value(Char c) : v_(c) {}
    Value(QString s) : v_(std::move(s)) {}
    Value(const char16_t* s) : v_(QString::fromUtf16(s)) {}
    Value(ArrayRef a) : v_(std::move(a)) {}
    Value(Ref r) : v_(r) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isUnassigned() const { return type() == Type::Unassigned; }
    bool isNull() const { return type() == Type::Null; }
    bool isNumber() const { return type() == Type::Integer || type() == Type::Double; }
    bool isText() const { return type() == Type::String || type() == Type::Char; }

    bool boolean() const { return std::get<bool>(v_); }
    int64_t integer() const { return std::get<int64_t>(v_); }
    double real() const { return std::get<double>(v_); }
    char16_t character() const { return std::get<Char>(v_).code; }
    const QString& string() const { return std::get<QString>(v_); }
    QString& string() { return std::get<QString>(v_); }
    const ArrayRef& array() const { return std::get<ArrayRef>(v_); }
    Value* ref() const { return std::get<Ref>(v_).target; }

    // The Delphi name of the value's variant type, as conversion errors spell it.
    QString typeName() const;

    // Conversions by the Variant rules; they raise ScriptError where Delphi raises.
    bool toBoolean() const;
    int64_t toInteger() const;  // doubles are rounded half to even, as Variant does
    double toDouble() const;
    QString toString() const;  // numbers in the regional format, Null raises
    bool operator==(const Value&) const = default;

private:
    std::variant<Unassigned, Null, bool, int64_t, double, Char, QString, ArrayRef, Ref> v_;
};

using ValueList = std::vector<Value>;

}  // namespace velora::script
