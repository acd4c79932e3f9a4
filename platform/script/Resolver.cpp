/*
 * Checks a parsed script and binds every name in it before it runs, throwing CompileError at the
 * first fault. The Resolver first records the script's functions, constants and globals in
 * case-insensitive tables and works out the constant and global initial values. It then walks each
 * function body and the main block with a stack of scopes. Along the way each name becomes a frame
 * slot, a global index, a host variable, a call or an inlined literal, and operators whose
 * operands are all literals are folded through the evaluate callback. callsUserCode and isConstant
 * inspect the bound tree to decide which calls are pure and which expressions may be evaluated at
 * compile time.
 */
#include "platform/script/Resolver.h"

#include <QHash>

#include "platform/script/Builtins.h"
#include "platform/script/Operations.h"

namespace velora::script {
namespace {

using BK = Binding::Kind;

// Every table is keyed by the upper-cased name, so "count", "Count" and "COUNT" are the same
// identifier.
QString key(const QString& name) {
    return name.toUpper();
}

[[noreturn]] void fail(const QString& msg, Pos p) {
    throw CompileError(msg, p);
}
[[noreturn]] void undeclared(const QString& name, Pos p) {
    fail(QStringLiteral("Undeclared identifier: '%1'").arg(name), p);
}

// Declared ahead because the Resolver uses both predicates before their definitions at the end of
// the namespace.
bool callsUserCode(const Expr& e);
bool isConstant(const Expr& e);

class Resolver {
public:
    Resolver(Program& prog, const Environment& env,
             const std::function<Value(const Expr&)>& evaluate)
        : prog_(prog), env_(env), evaluate_(evaluate) {}

    // Order matters. Functions go in first, so bodies and constants can name them. Each constant
    // is evaluated as it is declared, so it can use only earlier constants. Global initialisers
    // are evaluated only after all globals are known. Because of that, an initialiser that names
    // another global gets a Global binding and fails as a non-constant.
    void run() {
        for (size_t i = 0; i < prog_.functions.size(); ++i) {
            const FunctionDecl& f = *prog_.functions[i];
            declareGlobalName(f.name, f.pos);
            functions_.insert(key(f.name), int(i));
        }
        for (ConstDecl& c : prog_.consts) {
            declareGlobalName(c.name, c.pos);
            constants_.insert(key(c.name), constantValue(c));
        }
        for (size_t i = 0; i < prog_.globals.size(); ++i) {
            VarDecl& v = prog_.globals[i];
            declareGlobalName(v.name, v.pos);
            globals_.insert(key(v.name), int(i));
        }
        for (VarDecl& v : prog_.globals)
            if (v.init)
                v.init =
                    std::make_unique<LiteralExpr>(v.init->pos, coerce(v.type, constant(v.init)));
        for (auto& f : prog_.functions) function(*f);
        // The main block keeps its slots, such as exception handler variables, in the program's
        // own frame.
        fn_ = &prog_.mainFrame;
        scopes_.assign(1, {});
        statements(prog_.main->body);
    }

private:
    // slot indexes the current frame's slotTypes. ref is set for var parameters, which then bind
    // as RefLocal.
    struct Local {
        int slot;
        bool ref;
    };

    Program& prog_;
    const Environment& env_;
    // Held by reference, so the callable must outlive the Resolver, as it does inside resolve().
    const std::function<Value(const Expr&)>& evaluate_;
    QHash<QString, int> functions_, globals_;
    QHash<QString, Value> constants_;
    FunctionDecl* fn_ = nullptr;
    std::vector<QHash<QString, Local>> scopes_;
    QHash<QString, Value> localConstants_;
    // Depth of enclosing loops, used only to reject BREAK and CONTINUE outside any loop.
    int loops_ = 0;

    // Checks only the three script tables, so a script global may share a name with a host
    // variable or builtin and then hides it in name().
    void declareGlobalName(const QString& name, Pos p) {
        const QString k = key(name);
        if (functions_.contains(k) || globals_.contains(k) || constants_.contains(k))
            fail(QStringLiteral("Identifier redeclared: '%1'").arg(name), p);
    }

    // The expression is resolved first, so constant names become literals and operators fold,
    // before it is tested and evaluated.
    Value constant(ExprPtr& e) {
        expr(e);
        if (!isConstant(*e)) fail(QStringLiteral("Constant expression expected"), e->pos);
        return evaluate_(*e);
    }

    Value constantValue(ConstDecl& c) {
        const Value v = constant(c.value);
        return c.type ? coerce(*c.type, v) : v;
    }

    // Slots are numbered per frame in the order they are added: parameters, then the result, then
    // locals, then handler variables. For example, a function with two parameters and a result
    // gets 0 and 1 for the parameters, 2 for the result and 3 for its first local.
    int addSlot(const TypeSpec& type) {
        fn_->slotTypes.push_back(type);
        return int(fn_->slotTypes.size()) - 1;
    }

    void declareLocal(const QString& name, Pos p, Local local) {
        const QString k = key(name);
        // Only the innermost scope and the local constants are checked, so inner scopes may shadow
        // outer names.
        if (scopes_.back().contains(k) || localConstants_.contains(k))
            fail(QStringLiteral("Identifier redeclared: '%1'").arg(name), p);
        scopes_.back().insert(k, local);
    }

    void function(FunctionDecl& f) {
        fn_ = &f;
        scopes_.assign(1, {});
        localConstants_.clear();
        for (const Param& p : f.params) {
            TypeSpec slotType = p.type;
            declareLocal(p.name, p.pos, {addSlot(slotType), p.mode == Param::Mode::Var});
        }
        if (f.result) {
            f.resultSlot = addSlot(*f.result);
            // Inserted directly rather than through declareLocal, under a key that is already
            // upper-case.
            scopes_.back().insert(QStringLiteral("RESULT"), {f.resultSlot, false});
        }
        for (const VarDecl& v : f.locals) declareLocal(v.name, v.pos, {addSlot(v.type), false});
        // Local constants are resolved after the locals are declared, so one that names a local
        // gets a Local binding and is rejected as not constant.
        for (ConstDecl& c : f.consts) {
            if (scopes_.back().contains(key(c.name)))
                fail(QStringLiteral("Identifier redeclared: '%1'").arg(c.name), c.pos);
            localConstants_.insert(key(c.name), constantValue(c));
        }
        statements(f.body->body);
        // Cleared so the main block, resolved later, sees none of this function's constants.
        localConstants_.clear();
    }

    const Local* findLocal(const QString& k) const {
        // Searches from the innermost scope outward, so a handler variable hides an outer local
        // with the same name.
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
            const auto found = it->constFind(k);
            if (found != it->cend()) return &*found;
        }
        return nullptr;
    }

    // ---- statements ----

    void statements(StmtList& list) {
        for (StmtPtr& s : list) statement(*s);
    }

    void loopBody(StmtPtr& body) {
        ++loops_;
        statement(*body);
        --loops_;
    }

    void statement(Stmt& s) {
        switch (s.kind) {
            case Stmt::Kind::Empty:
                return;
            case Stmt::Kind::Assign:
                return assign(static_cast<AssignStmt&>(s));
            case Stmt::Kind::Call: {
                auto& c = static_cast<CallStmt&>(s);
                expr(c.call);
                // Bare names count as calls when their binding kind is ScriptCall or later, which
                // relies on the call kinds coming last in Binding::Kind. For example, "X;" with X
                // a global fails.
                const bool isCall =
                    (c.call->kind == Expr::Kind::Call) ||
                    (c.call->kind == Expr::Kind::Name &&
                     static_cast<NameExpr&>(*c.call).binding.kind >= BK::ScriptCall);
                if (!isCall)
                    fail(QStringLiteral("Statement expected, but expression found"), s.pos);
                return;
            }
            case Stmt::Kind::Compound:
                return statements(static_cast<CompoundStmt&>(s).body);
            case Stmt::Kind::If: {
                auto& i = static_cast<IfStmt&>(s);
                expr(i.cond);
                statement(*i.then);
                if (i.otherwise) statement(*i.otherwise);
                return;
            }
            case Stmt::Kind::Case: {
                auto& c = static_cast<CaseStmt&>(s);
                expr(c.selector);
                for (auto& b : c.branches) {
                    for (auto& [first, second] : b.labels) {
                        expr(first);
                        if (second) expr(second);
                    }
                    statement(*b.body);
                }
                return statements(c.otherwise);
            }
            case Stmt::Kind::For: {
                auto& f = static_cast<ForStmt&>(s);
                expr(f.var);
                // The loop counter must be assignable, checked the same way as the left side of an
                // assignment.
                requireVariable(*f.var);
                expr(f.from);
                expr(f.to);
                return loopBody(f.body);
            }
            case Stmt::Kind::While: {
                auto& w = static_cast<WhileStmt&>(s);
                expr(w.cond);
                return loopBody(w.body);
            }
            case Stmt::Kind::Repeat: {
                auto& r = static_cast<RepeatStmt&>(s);
                // Counted by hand because the body is a list, not the single statement loopBody
                // takes. The condition is resolved after leaving the count.
                ++loops_;
                statements(r.body);
                --loops_;
                return expr(r.cond);
            }
            case Stmt::Kind::Break:
            case Stmt::Kind::Continue:
                if (loops_ == 0) fail(QStringLiteral("BREAK or CONTINUE outside of loop"), s.pos);
                return;
            case Stmt::Kind::Exit: {
                auto& e = static_cast<ExitStmt&>(s);
                if (e.value) {
                    // A value is allowed only in a function with a result slot. The slot is copied
                    // onto the statement so the value can be stored there when it runs.
                    if (fn_->resultSlot < 0)
                        fail(QStringLiteral("Too many actual parameters"), s.pos);
                    expr(e.value);
                    e.resultSlot = fn_->resultSlot;
                }
                return;
            }
            case Stmt::Kind::TryExcept: {
                auto& t = static_cast<TryExceptStmt&>(s);
                statements(t.body);
                for (auto& h : t.handlers) {
                    // Each handler gets its own scope. Its variable gets a fresh slot that is kept
                    // in the frame after the scope is popped, so slots are never reused.
                    scopes_.emplace_back();
                    if (!h.varName.isEmpty()) {
                        // The slot type given here is what member() inspects when it accepts
                        // E.Message.
                        h.slot = addSlot(TypeSpec{});
                        scopes_.back().insert(key(h.varName), {h.slot, false});
                    }
                    statement(*h.body);
                    scopes_.pop_back();
                }
                return statements(t.otherwise);
            }
            case Stmt::Kind::TryFinally: {
                auto& t = static_cast<TryFinallyStmt&>(s);
                statements(t.body);
                return statements(t.finally);
            }
            case Stmt::Kind::Raise: {
                auto& r = static_cast<RaiseStmt&>(s);
                if (r.message) expr(r.message);
                return;
            }
        }
    }

    void assign(AssignStmt& a) {
        // The function's own name on the left stands for its result.
        if (a.target->kind == Expr::Kind::Name && fn_->resultSlot >= 0 &&
            static_cast<NameExpr&>(*a.target).name.compare(fn_->name, Qt::CaseInsensitive) == 0 &&
            !findLocal(key(fn_->name))) {
            auto& n = static_cast<NameExpr&>(*a.target);
            n.binding = {BK::Local, fn_->resultSlot, nullptr, false};
        } else {
            expr(a.target);
        }
        requireVariable(*a.target);
        expr(a.value);
        // Detects an append of the form X := X + expr. The left operand must have the same binding
        // kind and index as the target, so S := S + 'a' sets append but S := T + 'a' does not. A
        // right side that may run script or host code is excluded, because that code could change
        // the target before it is extended.
        if (a.target->kind == Expr::Kind::Name && a.value->kind == Expr::Kind::Binary) {
            auto& b = static_cast<BinaryExpr&>(*a.value);
            const auto& t = static_cast<NameExpr&>(*a.target).binding;
            if (b.op == Tok::Plus && b.left->kind == Expr::Kind::Name && !callsUserCode(*b.right)) {
                const auto& l = static_cast<NameExpr&>(*b.left).binding;
                a.append = l.kind == t.kind && l.index == t.index;
            }
        }
    }

    // An indexed expression is assignable when its innermost base is, so S[1] counts when S is a
    // local, global or host variable.
    static bool isVariable(const Expr& e) {
        if (e.kind == Expr::Kind::Index) return isVariable(*static_cast<const IndexExpr&>(e).base);
        if (e.kind != Expr::Kind::Name) return false;
        const BK k = static_cast<const NameExpr&>(e).binding.kind;
        return k == BK::Local || k == BK::RefLocal || k == BK::Global || k == BK::HostVariable;
    }

    void requireVariable(const Expr& e) {
        if (!isVariable(e)) fail(QStringLiteral("Left side cannot be assigned to"), e.pos);
    }

    // ---- expressions ----

    void expr(ExprPtr& e) {
        switch (e->kind) {
            case Expr::Kind::Literal:
                return;
            case Expr::Kind::Name:
                return name(e);
            case Expr::Kind::Call:
                return call(static_cast<CallExpr&>(*e));
            case Expr::Kind::Index: {
                auto& i = static_cast<IndexExpr&>(*e);
                expr(i.base);
                return expr(i.index);
            }
            case Expr::Kind::Unary:
                expr(static_cast<UnaryExpr&>(*e).operand);
                return fold(e);
            case Expr::Kind::Binary: {
                auto& b = static_cast<BinaryExpr&>(*e);
                expr(b.left);
                expr(b.right);
                return fold(e);
            }
            case Expr::Kind::Set:
                return set(static_cast<SetExpr&>(*e));
            case Expr::Kind::Member:
                return member(e);
        }
    }

    // An operator on literals becomes its value; one that fails is left to fail when it runs.
    void fold(ExprPtr& e) {
        // A set membership test ("in") is never folded, even on literal operands.
        const bool literals =
            e->kind == Expr::Kind::Unary
                ? static_cast<UnaryExpr&>(*e).operand->kind == Expr::Kind::Literal
                : static_cast<BinaryExpr&>(*e).left->kind == Expr::Kind::Literal &&
                      static_cast<BinaryExpr&>(*e).right->kind == Expr::Kind::Literal &&
                      static_cast<BinaryExpr&>(*e).op != Tok::In;
        if (!literals) return;
        try {
            // Any exception is swallowed. The node is left unchanged, so the same error is raised
            // when it runs, with the operator's own position.
            Value v = evaluate_(*e);
            e = std::make_unique<LiteralExpr>(e->pos, std::move(v));
        } catch (const Exception&) {
        }
    }

    // Lookup order is locals, local constants, globals, global constants, host variables, builtin
    // constants, then callable names. The first match wins, so a local named like a global hides
    // it.
    void name(ExprPtr& e) {
        auto& n = static_cast<NameExpr&>(*e);
        const QString k = key(n.name);
        if (const Local* l = findLocal(k)) {
            n.binding = {l->ref ? BK::RefLocal : BK::Local, l->slot, nullptr, false};
            return;
        }
        if (const auto c = localConstants_.constFind(k); c != localConstants_.cend()) {
            // The node is replaced, so n refers to freed memory from here on. Each such branch
            // returns at once.
            e = std::make_unique<LiteralExpr>(n.pos, *c);
            return;
        }
        if (const auto g = globals_.constFind(k); g != globals_.cend()) {
            n.binding = {BK::Global, *g, nullptr, false};
            return;
        }
        if (const auto c = constants_.constFind(k); c != constants_.cend()) {
            e = std::make_unique<LiteralExpr>(n.pos, *c);
            return;
        }
        if (const int v = env_.findVariable(n.name); v >= 0) {
            n.binding = {BK::HostVariable, v, nullptr, false};
            return;
        }
        if (const auto c = builtinConstant(n.name)) {
            e = std::make_unique<LiteralExpr>(n.pos, *c);
            return;
        }
        // A function called without parentheses.
        auto call = std::make_unique<CallExpr>(n.pos, n.name);
        // Binds as a call with no arguments. It throws Undeclared identifier when nothing matches,
        // or a parameter-count error when the function needs arguments.
        bind(*call);
        n.binding = call->binding;
    }

    void call(CallExpr& c) {
        // A local or global variable cannot be called, even if a function of the same name exists.
        if (findLocal(key(c.name)) || globals_.contains(key(c.name)))
            fail(QStringLiteral("Function or procedure expected: '%1'").arg(c.name), c.pos);
        // Arguments are resolved before binding, so isVariable sees their bindings when var
        // parameters are checked.
        for (ExprPtr& a : c.args) expr(a);
        bind(c);
    }

    // Finds the function a call names and checks its arguments.
    void bind(CallExpr& c) {
        const QString k = key(c.name);
        const int n = int(c.args.size());
        auto count = [&](int min, int max) {
            if (n < min) fail(QStringLiteral("Not enough actual parameters"), c.pos);
            if (n > max) fail(QStringLiteral("Too many actual parameters"), c.pos);
        };
        // Script functions take precedence over host functions, and host functions over builtins.
        // Script and host calls need the exact parameter count.
        if (const auto f = functions_.constFind(k); f != functions_.cend()) {
            const FunctionDecl& decl = *prog_.functions[*f];
            count(int(decl.params.size()), int(decl.params.size()));
            for (size_t i = 0; i < decl.params.size(); ++i)
                if (decl.params[i].mode == Param::Mode::Var && !isVariable(*c.args[i]))
                    fail(QStringLiteral("Variable required"), c.args[i]->pos);
            c.binding = {BK::ScriptCall, *f, nullptr, false};
        } else if (const int h = env_.findFunction(c.name); h >= 0) {
            count(int(env_.functions[h].params.size()), int(env_.functions[h].params.size()));
            c.binding = {BK::HostCall, h, nullptr, false};
        } else if (const Builtin* b = findBuiltin(c.name)) {
            count(b->minArgs, b->maxArgs);
            // Bit i of refArgs marks argument i as passed by reference. For example, refArgs 2
            // (binary 10) requires the second argument to be a variable.
            for (int i = 0; i < n; ++i)
                if ((b->refArgs >> i & 1) && !isVariable(*c.args[i]))
                    fail(QStringLiteral("Variable required"), c.args[i]->pos);
            // The call is marked pure when none of its arguments calls user code.
            bool pure = true;
            for (const ExprPtr& a : c.args) pure = pure && !callsUserCode(*a);
            c.binding = {BK::BuiltinCall, 0, b, pure};
        } else {
            undeclared(c.name, c.pos);
        }
    }

    void set(SetExpr& s) {
        bool constant = true;
        std::bitset<256> bits;
        for (auto& [first, second] : s.items) {
            expr(first);
            if (second) expr(second);
            const auto literalOrdinal = [](const ExprPtr& e) -> std::optional<int64_t> {
                if (!e || e->kind != Expr::Kind::Literal) return std::nullopt;
                return ordinal(static_cast<LiteralExpr&>(*e).value);
            };
            const auto lo = literalOrdinal(first);
            const auto hi = second ? literalOrdinal(second) : lo;
            // An item makes the set non-constant when either bound is not a literal ordinal or
            // lies outside 0..255. A constant set's bits are precomputed: [1, 3..5] sets bits 1,
            // 3, 4 and 5. A range with hi below lo adds nothing.
            if (!lo || !hi || *lo < 0 || *hi > 255) {
                constant = false;
                continue;
            }
            for (int64_t v = *lo; v <= *hi; ++v) bits.set(size_t(v));
        }
        // A set with any non-constant item leaves s.constant untouched.
        if (constant) s.constant = bits;
    }

    // E.Message of an exception handler's variable reads the message that variable holds.
    void member(ExprPtr& e) {
        auto& m = static_cast<MemberExpr&>(*e);
        if (m.base->kind == Expr::Kind::Name &&
            m.member.compare(QLatin1String("Message"), Qt::CaseInsensitive) == 0) {
            expr(m.base);
            const auto& b = static_cast<NameExpr&>(*m.base).binding;
            // Only a plain Local whose slot type is Variant qualifies. The member node is then
            // replaced by the name itself, so E.Message reads E's value. Any other member access
            // fails.
            if (b.kind == BK::Local && fn_->slotTypes[b.index].base == TypeSpec::Base::Variant) {
                e = std::move(m.base);
                return;
            }
        }
        fail(QStringLiteral("Unsupported member: '%1'").arg(m.member), m.pos);
    }
};

// Conservative. It is true for script and host calls, for bare names bound to calls, for builtins
// taking reference arguments, and for every kind not listed, such as sets and members. Variable
// names and literals give false.
bool callsUserCode(const Expr& e) {
    switch (e.kind) {
        case Expr::Kind::Literal:
            return false;
        case Expr::Kind::Name:
            return static_cast<const NameExpr&>(e).binding.kind >= BK::ScriptCall;
        case Expr::Kind::Call: {
            const auto& c = static_cast<const CallExpr&>(e);
            if (c.binding.kind != BK::BuiltinCall || c.binding.builtin->refArgs) return true;
            for (const ExprPtr& a : c.args)
                if (callsUserCode(*a)) return true;
            return false;
        }
        case Expr::Kind::Index: {
            const auto& i = static_cast<const IndexExpr&>(e);
            return callsUserCode(*i.base) || callsUserCode(*i.index);
        }
        case Expr::Kind::Unary:
            return callsUserCode(*static_cast<const UnaryExpr&>(e).operand);
        case Expr::Kind::Binary: {
            const auto& b = static_cast<const BinaryExpr&>(e);
            return callsUserCode(*b.left) || callsUserCode(*b.right);
        }
        default:
            return true;
    }
}

// Names are never constant here, because constant names have already been replaced by literals.
// Only builtin calls without reference arguments, on constant arguments, qualify among calls.
bool isConstant(const Expr& e) {
    switch (e.kind) {
        case Expr::Kind::Literal:
            return true;
        case Expr::Kind::Unary:
            return isConstant(*static_cast<const UnaryExpr&>(e).operand);
        case Expr::Kind::Binary: {
            const auto& b = static_cast<const BinaryExpr&>(e);
            return isConstant(*b.left) && isConstant(*b.right);
        }
        case Expr::Kind::Set:
            for (const auto& [first, second] : static_cast<const SetExpr&>(e).items)
                if (!isConstant(*first) || (second && !isConstant(*second))) return false;
            return true;
        case Expr::Kind::Call: {
            const auto& c = static_cast<const CallExpr&>(e);
            if (c.binding.kind != BK::BuiltinCall || c.binding.builtin->refArgs) return false;
            for (const ExprPtr& a : c.args)
                if (!isConstant(*a)) return false;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

// Binds the whole program in place and throws CompileError on the first fault. evaluate is used
// only for the duration of this call.
void resolve(Program& program, const Environment& env,
             const std::function<Value(const Expr&)>& evaluate) {
    Resolver(program, env, evaluate).run();
}

}  // namespace velora::script
