/*
 * Implements the engine over an Environment of host functions and variables and an Interpreter
 * built on it. compile() parses, resolves against env_ and loads a Program into the interpreter.
 * Source functions, globals and constants are then looked up in that loaded Program, and host
 * names in env_. Names compare without case, except in the one-entry cache of call().
 */
#include "platform/script/Script.h"

#include "platform/script/Builtins.h"
#include "platform/script/Operations.h"
#include "platform/script/Parser.h"
#include "platform/script/Resolver.h"

namespace velora::script {

// interpreter_ receives env_ while env_ is still empty; env_ is declared before interpreter_ in
// the class, so it exists when the interpreter is constructed.
Script::Script() : interpreter_(env_) {
    interpreter_.setTimeLimit(kCallTimeLimit);
}

Script::~Script() = default;

void Script::addFunction(const QString& declaration, HostCallback callback, const QString& category,
                         const QString& description) {
    // Throws before anything is pushed, so a declaration that does not read leaves env_ unchanged.
    Declaration d = parseDeclaration(declaration);
    env_.functions.push_back(
        {d.name, std::move(d.params), d.result, std::move(callback), category, description});
}

const FunctionDecl* Script::findFunction(const QString& name) const {
    if (const Program* p = interpreter_.program())
        for (const auto& f : p->functions)
            if (f->name.compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

bool Script::hasFunction(const QString& name) const {
    return findFunction(name) != nullptr;
}

bool Script::isVisible(const QString& name) const {
    if (hasFunction(name) || env_.findFunction(name) >= 0 || env_.findVariable(name) >= 0)
        return true;
    if (findBuiltin(name) || builtinConstant(name)) return true;
    if (const Program* p = interpreter_.program()) {
        for (const VarDecl& v : p->globals)
            if (v.name.compare(name, Qt::CaseInsensitive) == 0) return true;
        for (const ConstDecl& c : p->consts)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

void Script::setVariable(const QString& name, const QString& typeName, const Value& value) {
    if (const Program* p = interpreter_.program())
        for (size_t i = 0; i < p->globals.size(); ++i)
            if (p->globals[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                // Source globals are searched first, so a global of the loaded program hides a
                // host variable of the same name; the value is coerced to the declared type.
                interpreter_.globals()[i] = coerce(p->globals[i].type, value);
                return;
            }
    if (const int v = env_.findVariable(name); v >= 0) {
        env_.variables[v].value = coerce(env_.variables[v].type, value);
        return;
    }
    const TypeSpec type = typeNamed(typeName).value_or(TypeSpec{});
    env_.variables.push_back({name, type, coerce(type, value)});
}

std::optional<Value> Script::variable(const QString& name) const {
    if (const Program* p = interpreter_.program())
        for (size_t i = 0; i < p->globals.size(); ++i)
            if (p->globals[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return const_cast<Interpreter&>(interpreter_).globals()[i];
    if (const int v = env_.findVariable(name); v >= 0) return env_.variables[v].value;
    return std::nullopt;
}

bool Script::compile(const QString& source) {
    interpreter_.load(nullptr);
    // The cached FunctionDecl points into the program just unloaded, so the cache must go with it.
    lastName_.clear();
    lastFunction_ = nullptr;
    try {
        std::shared_ptr<Program> program = parse(source);
        // Constants are folded by the interpreter while it holds no program, before the new one is
        // loaded.
        resolve(*program, env_, [this](const Expr& e) { return interpreter_.evaluate(e); });
        interpreter_.load(std::move(program));
        return true;
    } catch (const CompileError& e) {
        errorMessage_ = e.message();
        errorPos_ = e.pos();
    } catch (const Exception& e) {  // a constant expression that failed to compute
        errorMessage_ = e.message();
        errorPos_ = {};
    }
    return false;
}

Value Script::call(const QString& name, const ValueList& args) {
    // The cache compares names exactly, so "Main" after "main" searches again, though it finds the
    // same function.
    if (!lastFunction_ || name != lastName_) {
        lastFunction_ = findFunction(name);
        lastName_ = name;
    }
    if (!lastFunction_) return Value(Null{});
    return interpreter_.call(*lastFunction_, args);
}

void Script::runMain() {
    if (compiled()) interpreter_.runMain();
}

}  // namespace velora::script
