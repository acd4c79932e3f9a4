/*
 * Runs a resolved syntax tree directly, without compiling it further. Calls from the host go
 * through fromOutside, which creates the value stack on first use, restarts the clock and gives
 * position-less errors the statement that was running. enter pushes a frame of slots onto that one
 * fixed stack, binds the parameters, runs the body and restores the caller's state even when an
 * error escapes. Statements return a Flow so that break, continue and exit travel up through
 * nested lists. variable, peek and declaredType turn a name's Binding into a slot of the current
 * frame, a global or a host variable. tick runs on every call and loop pass so that an interrupt
 * or the time limit can stop a script.
 */
#include "platform/script/Interpreter.h"

#include "platform/script/Builtins.h"
#include "platform/script/Operations.h"

namespace velora::script {
namespace {

using BK = Binding::Kind;
using T = Value::Type;

// Store coerces a value written into a string element to this type, so that only a single
// character lands in the string.
const TypeSpec kCharType = [] {
    TypeSpec t;
    t.base = TypeSpec::Base::Char;
    return t;
}();

// Thrown for an array index outside low..low+size-1 and for a string position outside 1..length.
[[noreturn]] void rangeError() {
    throw ScriptError(QStringLiteral("Range check error"), QStringLiteral("ERangeError"));
}

}  // namespace

// The globals vector is rebuilt in the order of program->globals, so a Binding's index into one is
// also the index into the other.
void Interpreter::load(std::shared_ptr<const Program> program) {
    program_ = std::move(program);
    globals_.clear();
    // Without a program the globals stay empty.
    if (!program_) return;
    // The cast relies on every global initializer being a LiteralExpr; a global without one starts
    // at its type's initial value.
    for (const VarDecl& v : program_->globals)
        globals_.push_back(v.init ? static_cast<const LiteralExpr&>(*v.init).value
                                  : v.type.initial());
}

// ---- calls from the host ----

template <class Body>
Value Interpreter::fromOutside(Body body) {
    // The 8192 slots are allocated on the first outside call and kept for later ones.
    if (!stack_) stack_ = std::make_unique<Value[]>(kStackSlots);
    deadline_ = {};  // the clock is read once a call has run a while, not for every short call
    // Each outside call starts with no error being handled, so a bare raise cannot reach an error
    // from an earlier call.
    handling_.clear();
    try {
        return body();
    } catch (const ScriptError& e) {
        // An error that already has a line keeps it; any other error takes the position of the
        // last statement run.
        if (e.pos().line) throw;
        throw ScriptError(e.message(), e.kind(), pos_);
    }
}

// The count is checked before the stack is touched, so a wrong call changes no state.
Value Interpreter::call(const FunctionDecl& f, const ValueList& args) {
    if (args.size() != f.params.size())
        throw ScriptError(QStringLiteral("%1 takes %2 parameters, not %3")
                              .arg(f.name)
                              .arg(f.params.size())
                              .arg(args.size()));
    return fromOutside([&] {
        // Copies lives until the call has returned, so the Refs into it stay valid throughout the
        // body.
        ValueList copies;  // what a var parameter changes stays with the engine
        for (const Param& p : f.params)
            if (p.mode == Param::Mode::Var) copies.reserve(args.size());
        return enter(f, [&](Value* frame) {
            for (size_t i = 0; i < f.params.size(); ++i) {
                if (f.params[i].mode != Param::Mode::Var) {
                    // Value parameters are coerced to the declared type; for example, an integer
                    // passed for a string parameter is converted before the body sees it.
                    frame[i] = coerce(f.params[i].type, args[i]);
                } else {
                    copies.push_back(args[i]);
                    // The frame slot holds a Ref, which RefLocal bindings follow in variable().
                    frame[i] = Value(Ref{&copies.back()});
                }
            }
        });
    });
}

void Interpreter::runMain() {
    // The main frame has no parameters, so nothing is bound.
    fromOutside([&] { return enter(program_->mainFrame, [](Value*) {}); });
}

// Only the clock is restarted here; handling_ is kept and errors are not given a position.
Value Interpreter::evaluate(const Expr& e) {
    deadline_ = {};
    return eval(e);
}

// The interrupt flag is read on every tick. The clock is read only when the counter's low eight
// bits come round to zero, on every 256th tick.
void Interpreter::tick() {
    if (interrupted_.load(std::memory_order_relaxed))
        throw ScriptAbort(QStringLiteral("Script interrupted"));
    // The counter is unsigned, so its wrap-around is defined.
    if ((++ticks_ & 255) != 0) return;
    // The first clock read of a call sets the deadline to now plus the limit, and a later read
    // past it aborts. With a limit of 1000 ms, a call may run its first 255 ticks plus 1000 ms.
    const auto now = std::chrono::steady_clock::now();
    if (deadline_ == std::chrono::steady_clock::time_point{})
        deadline_ = now + limit_;
    else if (now > deadline_)
        throw ScriptAbort(
            QStringLiteral("Script stopped: it ran longer than %1 ms").arg(limit_.count()));
}

// Pushes a frame for f, lets bindArgs fill the parameters, runs the body and pops the frame.
template <class BindArgs>
Value Interpreter::enter(const FunctionDecl& f, BindArgs bindArgs) {
    tick();
    // n counts every slot of the function: parameters, locals and the result.
    const size_t n = f.slotTypes.size();
    // Both the depth of 100 calls and the room left on the shared stack are checked before the
    // frame is claimed.
    if (depth_ >= kMaxDepth || top_ + n > kStackSlots)
        throw ScriptError(QStringLiteral("Stack overflow"), QStringLiteral("EStackOverflow"));
    const size_t base = top_;
    Value* const frame = stack_.get() + base;
    top_ += n;
    // Its destructor runs on a normal return and on an exception. It clears the frame's slots so
    // that their values are released, and it puts back top_, the caller's frame, the caller's
    // function and the depth.
    struct Restore {
        Interpreter& in;
        size_t base;
        Value* frame;
        const FunctionDecl* fn;
        ~Restore() {
            for (size_t i = base; i < in.top_; ++i) in.stack_[i] = Value();
            in.top_ = base;
            in.frame_ = frame;
            in.fn_ = fn;
            --in.depth_;
        }
    } restore{*this, base, frame_, fn_};
    ++depth_;
    // Parameters are bound while frame_ and fn_ still belong to the caller, so the argument
    // expressions read the caller's variables.
    bindArgs(frame);
    for (size_t i = f.params.size(); i < n; ++i)
        frame[i] = int(i) == f.resultSlot ? Value() : f.slotTypes[i].initial();
    frame_ = frame;
    fn_ = &f;
    // A FunctionDecl without a body is the main frame, which runs the program's main block.
    execList(f.body ? f.body->body : program_->main->body);
    if (f.resultSlot < 0) return Value();
    Value result = std::move(frame[f.resultSlot]);
    // An Unassigned result is returned as it is; any other result is coerced to the declared
    // result type. The Flow returned by the body is dropped, so an Exit only ends this call.
    return result.isUnassigned() ? result : coerce(*f.result, result);
}

// ---- statements ----

Interpreter::Flow Interpreter::execList(const StmtList& list) {
    for (const StmtPtr& s : list)
        if (const Flow flow = exec(*s); flow != Flow::Normal) return flow;
    return Flow::Normal;
}

Interpreter::Flow Interpreter::exec(const Stmt& s) {
    // Set before the statement runs, so any error raised inside it can report this position.
    pos_ = s.pos;
    switch (s.kind) {
        case Stmt::Kind::Empty:
            return Flow::Normal;
        case Stmt::Kind::Assign:
            assign(static_cast<const AssignStmt&>(s));
            return Flow::Normal;
        case Stmt::Kind::Call:
            eval(*static_cast<const CallStmt&>(s).call);
            return Flow::Normal;
        case Stmt::Kind::Compound:
            return execList(static_cast<const CompoundStmt&>(s).body);
        case Stmt::Kind::If: {
            const auto& i = static_cast<const IfStmt&>(s);
            if (eval(*i.cond).toBoolean()) return exec(*i.then);
            return i.otherwise ? exec(*i.otherwise) : Flow::Normal;
        }
        case Stmt::Kind::Case: {
            const auto& c = static_cast<const CaseStmt&>(s);
            // The selector is evaluated once, but the labels are evaluated in order on each test.
            // The first matching label wins, and ranges include both ends: selector 5 matches 1..5
            // because compare(5, 5) is 0.
            const Value selector = eval(*c.selector);
            for (const auto& branch : c.branches)
                for (const auto& [first, second] : branch.labels) {
                    const bool match = second ? compare(selector, eval(*first)) >= 0 &&
                                                    compare(selector, eval(*second)) <= 0
                                              : equals(selector, eval(*first));
                    if (match) return exec(*branch.body);
                }
            // With no matching label, the otherwise list runs; when that list is empty, the result
            // is Normal.
            return execList(c.otherwise);
        }
        case Stmt::Kind::For:
            return forLoop(static_cast<const ForStmt&>(s));
        case Stmt::Kind::While: {
            const auto& w = static_cast<const WhileStmt&>(s);
            while (eval(*w.cond).toBoolean()) {
                // Each pass ticks, so an endless loop still meets the time limit or an interrupt.
                tick();
                const Flow flow = exec(*w.body);
                // A Continue from the body only ends this pass; Break ends the loop as Normal, and
                // Exit goes up to the function.
                if (flow == Flow::Break) break;
                if (flow == Flow::Exit) return flow;
            }
            return Flow::Normal;
        }
        case Stmt::Kind::Repeat: {
            const auto& r = static_cast<const RepeatStmt&>(s);
            // The body runs at least once, and the loop ends when the condition becomes true.
            do {
                tick();
                const Flow flow = execList(r.body);
                if (flow == Flow::Break) break;
                if (flow == Flow::Exit) return flow;
            } while (!eval(*r.cond).toBoolean());
            return Flow::Normal;
        }
        case Stmt::Kind::Break:
            return Flow::Break;
        case Stmt::Kind::Continue:
            return Flow::Continue;
        case Stmt::Kind::Exit: {
            const auto& e = static_cast<const ExitStmt&>(s);
            // A value given to exit is written to the current frame's result slot before
            // Flow::Exit unwinds the loop and the block statements.
            if (e.value) frame_[e.resultSlot] = eval(*e.value);
            return Flow::Exit;
        }
        case Stmt::Kind::TryExcept:
            return tryExcept(static_cast<const TryExceptStmt&>(s));
        case Stmt::Kind::TryFinally:
            return tryFinally(static_cast<const TryFinallyStmt&>(s));
        case Stmt::Kind::Raise: {
            const auto& r = static_cast<const RaiseStmt&>(s);
            if (!r.message) {
                // A bare raise rethrows the innermost error whose handler is running.
                if (handling_.empty())
                    throw ScriptError(
                        QStringLiteral("Nothing to raise again outside an exception handler"));
                throw handling_.back();
            }
            throw ScriptError(eval(*r.message).toString(), r.kind, s.pos);
        }
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::forLoop(const ForStmt& f) {
    // Both bounds are evaluated once before the loop starts, so changing them in the body has no
    // effect.
    const Value from = eval(*f.from), to = eval(*f.to);
    const bool chars = from.type() == T::Char;
    const auto first = ordinal(from), last = ordinal(to);
    if (!first || !last) throw ScriptError(QStringLiteral("Ordinal type required"));
    const TypeSpec* type = declaredType(*f.var);
    const int64_t step = f.down ? -1 : 1;
    // An empty range returns without ever assigning the loop variable.
    if (f.down ? *first < *last : *first > *last) return Flow::Normal;
    // The counter i is separate from the script variable, which is written on every pass, so
    // changes made to it in the body are overwritten.
    for (int64_t i = *first;; i += step) {
        tick();
        const Value v = chars ? Value(Char{char16_t(i)}) : Value(i);
        *variable(*f.var) = type ? coerce(*type, v) : v;
        const Flow flow = exec(*f.body);
        if (flow == Flow::Break) break;
        if (flow == Flow::Exit) return flow;
        // The loop ends on i == last after the body and before stepping, so no value past last is
        // computed. For 3 downto 1 the passes are 3, 2, 1, and a last of INT64_MAX does not
        // overflow.
        if (i == *last) break;
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::tryExcept(const TryExceptStmt& t) {
    std::optional<ScriptError> caught;
    try {
        return execList(t.body);
    } catch (const ScriptAbort&) {
        throw;
    } catch (const ScriptError& e) {
        // An error without a line takes pos_, which is the innermost statement that ran before the
        // throw.
        caught = e.pos().line ? e : ScriptError(e.message(), e.kind(), pos_);
    } catch (const std::bad_alloc&) {
        caught = ScriptError(QStringLiteral("Out of memory"), QStringLiteral("EOutOfMemory"), pos_);
    } catch (const Exception& e) {
        caught = ScriptError(e.message(), QStringLiteral("Exception"), pos_);
    }
    // While a handler runs, the error stays on handling_ for a bare raise; Pop removes it on every
    // way out, including a throw.
    handling_.push_back(*caught);
    struct Pop {
        std::vector<ScriptError>& v;
        ~Pop() { v.pop_back(); }
    } pop{handling_};
    for (const auto& h : t.handlers) {
        // Handlers are tried in order. An "Exception" handler matches every kind, and any other
        // handler needs its name equal to the error's kind, ignoring letter case.
        if (h.typeName.compare(QLatin1String("Exception"), Qt::CaseInsensitive) != 0 &&
            h.typeName.compare(caught->kind(), Qt::CaseInsensitive) != 0)
            continue;
        // The handler's variable receives only the message text.
        if (h.slot >= 0) frame_[h.slot] = Value(caught->message());
        return exec(*h.body);
    }
    // With handlers but no match and no else part, the error is rethrown. A try whose except part
    // has no handlers runs its statements for every error.
    if (!t.handlers.empty() && t.otherwise.empty()) throw *caught;
    return execList(t.otherwise);
}

Interpreter::Flow Interpreter::tryFinally(const TryFinallyStmt& t) {
    Flow flow;
    try {
        flow = execList(t.body);
    } catch (...) {
        // The finally list runs before the error travels on. An error raised in the finally list
        // replaces the first one.
        execList(t.finally);
        throw;
    }
    const Flow after = execList(t.finally);
    // A Break or Exit from the finally list overrides the flow of the body.
    return after != Flow::Normal ? after : flow;
}

void Interpreter::assign(const AssignStmt& a) {
    // For an append the value is a BinaryExpr whose right side is the tail. A string target grows
    // in place instead of being copied.
    if (a.append) {
        Value* target = variable(*a.target);
        if (target->type() == T::String) {
            const Value tail = eval(*static_cast<const BinaryExpr&>(*a.value).right);
            if (tail.type() == T::Char) {
                // The length is checked before anything is appended.
                checkLength(target->string().size() + 1);
                target->string().append(QChar(tail.character()));
                return;
            }
            if (tail.type() == T::String) {
                checkLength(target->string().size() + tail.string().size());
                target->string().append(tail.string());
                return;
            }
            // A string target with a tail of another type goes through the general plus operator.
            return store(*a.target, binaryOp(Tok::Plus, *target, tail));
        }
    }
    store(*a.target, eval(*a.value));
}

void Interpreter::store(const Expr& target, const Value& v) {
    // A plain name is coerced to its declared type. A name without one, such as a binding whose
    // kind has no type, is stored as given.
    if (target.kind == Expr::Kind::Name) {
        const TypeSpec* type = declaredType(target);
        *variable(target) = type ? coerce(*type, v) : v;
        return;
    }
    const auto& ix = static_cast<const IndexExpr&>(target);
    // The index is evaluated before the container is resolved.
    const int64_t at = eval(*ix.index).toInteger();
    Value* container = variable(*ix.base);
    if (container->type() == T::Array) {
        ArrayData& a = *container->array();
        // Arrays are based at low: with low 1 and three items, index 4 gives 4-1=3, which is not
        // below 3, so a range error is raised.
        if (at < a.low || at - a.low >= int64_t(a.items.size())) rangeError();
        a.items[size_t(at - a.low)] = a.elementType ? coerce(*a.elementType, v) : v;
        return;
    }
    if (container->type() == T::String) {
        QString& s = container->string();
        // Strings are indexed from 1, so position 1 is s[0].
        if (at < 1 || at > s.size()) rangeError();
        s[at - 1] = coerce(kCharType, v).character();
        return;
    }
    throw ScriptError(QStringLiteral("Array type required"));
}

// ---- variables ----

Value* Interpreter::variable(const Expr& e) {
    // Only array elements can be variables; string elements are written by store, which edits the
    // string directly.
    if (e.kind == Expr::Kind::Index) {
        const auto& ix = static_cast<const IndexExpr&>(e);
        const int64_t at = eval(*ix.index).toInteger();
        Value* container = variable(*ix.base);
        if (container->type() != T::Array) throw ScriptError(QStringLiteral("Variable required"));
        ArrayData& a = *container->array();
        if (at < a.low || at - a.low >= int64_t(a.items.size())) rangeError();
        return &a.items[size_t(at - a.low)];
    }
    const Binding& b = static_cast<const NameExpr&>(e).binding;
    switch (b.kind) {
        case BK::Local:
            return &frame_[b.index];
        case BK::RefLocal:
            // A var parameter's slot holds a Ref, and the Ref's target is the variable returned
            // here.
            return frame_[b.index].ref();
        case BK::Global:
            return &globals_[b.index];
        case BK::HostVariable:
            return &env_.variables[b.index].value;
        default:
            throw ScriptError(QStringLiteral("Variable required"));
    }
}

const Value* Interpreter::peek(const Expr& e) {
    // Calls and other expressions give null, and the caller must evaluate them.
    if (e.kind != Expr::Kind::Name) return nullptr;
    const BK k = static_cast<const NameExpr&>(e).binding.kind;
    return k == BK::Local || k == BK::RefLocal || k == BK::Global || k == BK::HostVariable
               ? variable(e)
               : nullptr;
}

const TypeSpec* Interpreter::declaredType(const Expr& e) {
    if (e.kind != Expr::Kind::Name) return nullptr;
    const Binding& b = static_cast<const NameExpr&>(e).binding;
    switch (b.kind) {
        case BK::Local:
        case BK::RefLocal:
            // For a var parameter this is the parameter's declared type in the running function,
            // not the type of the caller's variable.
            return &fn_->slotTypes[b.index];
        case BK::Global:
            return &program_->globals[b.index].type;
        case BK::HostVariable:
            return &env_.variables[b.index].type;
        default:
            return nullptr;
    }
}

// ---- expressions ----

Value Interpreter::eval(const Expr& e) {
    switch (e.kind) {
        case Expr::Kind::Literal:
            return static_cast<const LiteralExpr&>(e).value;
        case Expr::Kind::Name: {
            const auto& n = static_cast<const NameExpr&>(e);
            // Binding kinds from ScriptCall onward are calls, so this depends on the order of the
            // enum; a bare function name is called with no arguments.
            if (n.binding.kind >= BK::ScriptCall) return invoke(n.binding, {});
            return *variable(e);
        }
        case Expr::Kind::Call: {
            const auto& c = static_cast<const CallExpr&>(e);
            return invoke(c.binding, c.args);
        }
        case Expr::Kind::Index: {
            const auto& ix = static_cast<const IndexExpr&>(e);
            // Reading the container in place avoids copying a whole array or string just to read
            // one element.
            if (const Value* v = peek(*ix.base)) return index(*v, eval(*ix.index));
            return index(eval(*ix.base), eval(*ix.index));
        }
        case Expr::Kind::Unary: {
            const auto& u = static_cast<const UnaryExpr&>(e);
            return unaryOp(u.op, eval(*u.operand));
        }
        case Expr::Kind::Binary:
            return binary(static_cast<const BinaryExpr&>(e));
        case Expr::Kind::Set:
            return set(static_cast<const SetExpr&>(e));
        case Expr::Kind::Member:
            break;
    }
    throw ScriptError(QStringLiteral("Unsupported expression"));
}

Value Interpreter::binary(const BinaryExpr& b) {
    // The right side of "in" is given unevaluated, so inSet can test a set literal without
    // building it.
    if (b.op == Tok::In) return Value(inSet(eval(*b.left), *b.right));
    const Value l = eval(*b.left);
    // and/or of booleans stop at the first operand that decides, as Delphi's default does.
    if (l.type() == T::Boolean && (b.op == Tok::And || b.op == Tok::Or) &&
        l.boolean() == (b.op == Tok::Or))
        return l;
    const Value r = eval(*b.right);
    // Comparisons of two integers are handled here directly; every other case goes through
    // binaryOp.
    if (l.type() == T::Integer && r.type() == T::Integer) {
        const int64_t x = l.integer(), y = r.integer();
        switch (b.op) {
            case Tok::Equal:
                return Value(x == y);
            case Tok::NotEqual:
                return Value(x != y);
            case Tok::Less:
                return Value(x < y);
            case Tok::Greater:
                return Value(x > y);
            case Tok::LessEqual:
                return Value(x <= y);
            case Tok::GreaterEqual:
                return Value(x >= y);
            default:
                break;
        }
    }
    return binaryOp(b.op, l, r);
}

bool Interpreter::inSet(const Value& v, const Expr& setExpr) {
    if (setExpr.kind == Expr::Kind::Set) {
        const auto& s = static_cast<const SetExpr&>(setExpr);
        if (s.constant) {
            const auto o = ordinal(v);
            // A constant set holds ordinals 0..255, and any ordinal outside that range is not a
            // member.
            return o && *o >= 0 && *o < 256 && s.constant->test(size_t(*o));
        }
        // Items are evaluated lazily, and the search stops at the first match.
        for (const auto& [first, second] : s.items) {
            if (second ? compare(v, eval(*first)) >= 0 && compare(v, eval(*second)) <= 0
                       : equals(v, eval(*first)))
                return true;
        }
        return false;
    }
    // Any other expression must produce an array, which is searched item by item.
    const Value set = eval(setExpr);
    if (set.type() != T::Array) throw ScriptError(QStringLiteral("Set type required"));
    for (const Value& item : set.array()->items)
        if (equals(v, item)) return true;
    return false;
}

Value Interpreter::index(const Value& container, const Value& at) {
    const int64_t i = at.toInteger();
    switch (container.type()) {
        case T::Array: {
            const ArrayData& a = *container.array();
            if (i < a.low || i - a.low >= int64_t(a.items.size())) rangeError();
            return a.items[size_t(i - a.low)];
        }
        case T::String:
            if (i < 1 || i > container.string().size()) rangeError();
            return Value(Char{container.string()[i - 1].unicode()});
        case T::Char:
            // A single character is treated as a string of length 1.
            if (i != 1) rangeError();
            return container;
        default:
            throw ScriptError(QStringLiteral("Array type required"));
    }
}

Value Interpreter::set(const SetExpr& s) {
    auto a = std::make_shared<ArrayData>();
    for (const auto& [first, second] : s.items) {
        const Value lo = eval(*first);
        if (!second) {
            a->items.push_back(lo);
            continue;
        }
        const Value hi = eval(*second);
        const auto l = ordinal(lo), h = ordinal(hi);
        if (!l || !h) throw ScriptError(QStringLiteral("Ordinal type required"));
        // A range can give at most 65536 elements. A reversed range such as 5..3 adds nothing.
        if (*h - *l > 65535) throw ScriptError(QStringLiteral("Set too large"));
        for (int64_t v = *l; v <= *h; ++v)
            a->items.push_back(lo.type() == T::Char ? Value(Char{char16_t(v)}) : Value(v));
    }
    return Value(std::move(a));
}

Value Interpreter::invoke(const Binding& b, const std::vector<ExprPtr>& args) {
    switch (b.kind) {
        case BK::ScriptCall:
            return callScript(*program_->functions[b.index], args);
        case BK::BuiltinCall:
            return callBuiltin(*b.builtin, args, b.pureArgs);
        case BK::HostCall:
            return callHost(env_.functions[b.index], args);
        default:
            throw ScriptError(QStringLiteral("Function expected"));
    }
}

Value Interpreter::callScript(const FunctionDecl& f, const std::vector<ExprPtr>& args) {
    // A var parameter bound to an array element works on a copy that is stored back after the
    // call, since the callee may resize the array under it.
    std::vector<std::pair<const Expr*, Value>> copies;
    // The arguments are evaluated in the caller's frame, because bindArgs runs before enter
    // switches frames.
    const Value result = enter(f, [&](Value* frame) {
        for (size_t i = 0; i < f.params.size(); ++i) {
            const Expr& arg = *args[i];
            if (f.params[i].mode != Param::Mode::Var) {
                frame[i] = coerce(f.params[i].type, eval(arg));
            } else if (arg.kind == Expr::Kind::Name) {
                // A named variable is passed by a Ref straight to it.
                frame[i] = Value(Ref{variable(arg)});
            } else {
                // The room is reserved so that emplace_back never moves a copy that an earlier Ref
                // points to.
                if (copies.empty()) copies.reserve(f.params.size());
                copies.emplace_back(&arg, *variable(arg));
                frame[i] = Value(Ref{&copies.back().second});
            }
        }
    });
    // The copies are written back in parameter order, and only when the call returns normally.
    for (auto& [target, value] : copies) store(*target, value);
    return result;
}

Value Interpreter::callBuiltin(const Builtin& b, const std::vector<ExprPtr>& args, bool pureArgs) {
    Value values[4];
    Value* argv[4];
    const int n = int(args.size());
    // A variable is read where it stands, unless a later argument may run code that changes it.
    for (int i = 0; i < n; ++i) {
        // Variable arguments are skipped in this pass and resolved after every value argument has
        // been evaluated.
        if (b.refArgs >> i & 1) continue;
        const Value* v = pureArgs ? peek(*args[i]) : nullptr;
        // A peeked argument is read in place, and any other argument is evaluated into values[i].
        argv[i] = v ? const_cast<Value*>(v) : &(values[i] = eval(*args[i]));
    }
    for (int i = 0; i < n; ++i)
        if (b.refArgs >> i & 1) argv[i] = variable(*args[i]);
    Value result = b.fn(Args(argv, n));
    for (int i = 0; i < n; ++i)
        if (b.refArgs >> i & 1)
            if (const TypeSpec* type = declaredType(*args[i])) *argv[i] = coerce(*type, *argv[i]);
    return result;
}

Value Interpreter::callHost(const HostFunction& h, const std::vector<ExprPtr>& args) {
    ValueList params;
    params.reserve(args.size());
    for (size_t i = 0; i < args.size(); ++i)
        params.push_back(coerce(h.params[i].type, eval(*args[i])));
    Value result = h.callback(h.name, params);
    // An Unassigned result, or one from a function without a result type, is returned unconverted.
    return result.isUnassigned() || !h.result ? result : coerce(*h.result, result);
}

}  // namespace velora::script
