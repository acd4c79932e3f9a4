#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include "platform/script/Environment.h"
#include "platform/script/ScriptError.h"

namespace velora::script {

// Runs a resolved script: the values of its globals, a stack of frames, and the watch that stops
// a call running too long or interrupted from another thread. One thread at a time calls in;
// interrupt() may come from any thread.
class Interpreter {
public:
    explicit Interpreter(Environment& env) : env_(env) {}

    // Takes a new program; its globals start anew.
    void load(std::shared_ptr<const Program> program);
    const Program* program() const { return program_.get(); }

    Value call(const FunctionDecl& f, const ValueList& args);
    void runMain();
    // A constant expression, computed while the script compiles.
    Value evaluate(const Expr& e);

    std::vector<Value>& globals() { return globals_; }

    void setTimeLimit(std::chrono::milliseconds limit) { limit_ = limit; }
    // Stops the running call and every later one until resume().
    void interrupt() { interrupted_.store(true, std::memory_order_relaxed); }
    void resume() { interrupted_.store(false, std::memory_order_relaxed); }

private:
    enum class Flow { Normal, Break, Continue, Exit };
    static constexpr size_t kStackSlots = 8192;
    static constexpr int kMaxDepth = 100;

    Environment& env_;
    std::shared_ptr<const Program> program_;
    std::vector<Value> globals_;
    std::unique_ptr<Value[]> stack_;
    size_t top_ = 0;
    Value* frame_ = nullptr;
    const FunctionDecl* fn_ = nullptr;
    int depth_ = 0;
    Pos pos_;                            // the statement running, for error positions
    std::vector<ScriptError> handling_;  // errors whose handlers run, for a bare "raise"
    std::chrono::milliseconds limit_{1000};
    std::chrono::steady_clock::time_point deadline_;
    unsigned ticks_ = 0;
    std::atomic<bool> interrupted_{false};

    template <class Body>
    Value fromOutside(Body body);
    void tick();

    Flow exec(const Stmt& s);
    Flow execList(const StmtList& list);
    Flow forLoop(const ForStmt& f);
    Flow tryExcept(const TryExceptStmt& t);
    Flow tryFinally(const TryFinallyStmt& t);
    void assign(const AssignStmt& a);
    void store(const Expr& target, const Value& v);

    Value eval(const Expr& e);
    Value binary(const BinaryExpr& b);
    bool inSet(const Value& v, const Expr& set);
    Value index(const Value& container, const Value& at);
    Value set(const SetExpr& s);
    Value invoke(const Binding& b, const std::vector<ExprPtr>& args);
    Value callScript(const FunctionDecl& f, const std::vector<ExprPtr>& args);
    Value callBuiltin(const Builtin& b, const std::vector<ExprPtr>& args, bool pureArgs);
    Value callHost(const HostFunction& h, const std::vector<ExprPtr>& args);
    template <class BindArgs>
    Value enter(const FunctionDecl& f, BindArgs bindArgs);

    Value* variable(const Expr& e);    // the variable a name or element stands for
    const Value* peek(const Expr& e);  // a variable read without copying, or null
    const TypeSpec* declaredType(const Expr& e);
};

}  // namespace velora::script
