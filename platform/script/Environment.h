#pragma once

#include <QString>
#include <deque>
#include <functional>

#include "platform/script/Ast.h"

namespace velora::script {

// Called for a host function with its name and its arguments, converted to the declared types.
using HostCallback = std::function<Value(const QString& name, ValueList& params)>;

struct HostFunction {
    QString name;
    std::vector<Param> params;
    std::optional<TypeSpec> result;
    HostCallback callback;
    QString category, description;
};

struct HostVariable {
    QString name;
    TypeSpec type;
    Value value;
};

// What the host adds to a script beside its source: functions and variables. Deques keep the
// variables where they are while a call holds a reference to one.
struct Environment {
    std::deque<HostFunction> functions;
    std::deque<HostVariable> variables;

    int findFunction(const QString& name) const {
        for (size_t i = 0; i < functions.size(); ++i)
            if (functions[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
        return -1;
    }
    int findVariable(const QString& name) const {
        for (size_t i = 0; i < variables.size(); ++i)
            if (variables[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
        return -1;
    }
};

}  // namespace velora::script
