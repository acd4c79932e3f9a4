/*
 * Builds the syntax tree of a script by recursive descent over the tokens from tokenize, and also
 * parses stand-alone routine headers. parse runs Parser::program, which reads the optional PROGRAM
 * and USES headers, any mix of VAR, CONST and routine sections, and the main BEGIN block.
 * Statements and expressions descend through statement, expression, simpleExpression, term and
 * factor, with designator handling names, calls, indexing and members. All rules share one cursor,
 * which never moves past the final End token, and every syntax error throws CompileError at the
 * current token.
 */
#include "platform/script/Parser.h"

#include <QHash>

namespace velora::script {

// Maps a type name to its base without regard to case, with aliases such as LONGINT for Integer
// and REAL for Double. The returned TypeSpec has only base set, and an unknown name gives nullopt.
std::optional<TypeSpec> typeNamed(const QString& name) {
    using B = TypeSpec::Base;
    static const QHash<QString, B> names = {
        {"INTEGER", B::Integer},    {"LONGINT", B::Integer},   {"INT64", B::Int64},
        {"BYTE", B::Byte},          {"WORD", B::Word},         {"CARDINAL", B::Cardinal},
        {"LONGWORD", B::Cardinal},  {"SMALLINT", B::SmallInt}, {"SHORTINT", B::ShortInt},
        {"DOUBLE", B::Double},      {"REAL", B::Double},       {"EXTENDED", B::Double},
        {"SINGLE", B::Single},      {"CURRENCY", B::Currency}, {"STRING", B::String},
        {"ANSISTRING", B::String},  {"WIDESTRING", B::String}, {"UNICODESTRING", B::String},
        {"SHORTSTRING", B::String}, {"CHAR", B::Char},         {"ANSICHAR", B::Char},
        {"WIDECHAR", B::Char},      {"BOOLEAN", B::Boolean},   {"VARIANT", B::Variant},
        {"OLEVARIANT", B::Variant},
    };
    const auto it = names.constFind(name.toUpper());
    if (it == names.cend()) return std::nullopt;
    TypeSpec t;
    t.base = *it;
    return t;
}

namespace {

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    std::unique_ptr<Program> program() {
        auto prog = std::make_unique<Program>();
        // PROGRAM and USES names are read for syntax only and are not stored.
        if (accept(Tok::Program)) {
            identifier();
            expect(Tok::Semicolon);
        }
        if (accept(Tok::Uses)) {
            do identifier();
            while (accept(Tok::Comma));
            expect(Tok::Semicolon);
        }
        // Sections may repeat and interleave in any order until some other token appears.
        for (;;) {
            if (accept(Tok::Var)) {
                varSection(prog->globals, true);
            } else if (accept(Tok::Const)) {
                constSection(prog->consts);
            } else if (peek() == Tok::Function || peek() == Tok::Procedure) {
                prog->functions.push_back(function());
            } else if (peek() == Tok::Type) {
                fail(QStringLiteral("Type declarations are not supported"));
            } else {
                break;
            }
        }
        // Without BEGIN the main body is an empty compound, so a file of only declarations is
        // valid; the final dot is optional.
        if (peek() == Tok::Begin) {
            prog->main = compound();
            accept(Tok::Dot);
        } else {
            prog->main = std::make_unique<CompoundStmt>(pos());
        }
        // Anything left over, such as a statement outside BEGIN, is reported as a missing 'BEGIN'.
        if (peek() != Tok::End) fail(QStringLiteral("'BEGIN' expected but %1 found").arg(found()));
        return prog;
    }

    // Reads only a routine header: FUNCTION or PROCEDURE, the name and an optional parameter list.
    // The result type is left to parseDeclaration.
    Declaration declaration() {
        Declaration d;
        if (!accept(Tok::Function)) expect(Tok::Procedure);
        d.name = identifier();
        if (accept(Tok::LParen)) {
            if (peek() != Tok::RParen) params(d.params);
            expect(Tok::RParen);
        }
        return d;
    }

private:
    std::vector<Token> t_;
    size_t i_ = 0;
    int depth_ = 0;  // nesting of statements and expressions, bounded to keep the stack safe

    // Guard object: the increment and check happen on construction and the decrement on
    // destruction, so depth_ falls back as enclosing rules return or unwind.
    struct Nesting {
        Parser& p;
        explicit Nesting(Parser& parser) : p(parser) {
            if (++p.depth_ > kMaxNesting) p.fail(QStringLiteral("Nesting too deep"));
        }
        ~Nesting() { --p.depth_; }
    };
    static constexpr int kMaxNesting = 200;
    QHash<QString, Value> constants_;  // literal constants, for array bounds

    // Indices past the end clamp to the last token, which tokenize always makes End, so lookahead
    // never reads out of range.
    Tok peek(size_t ahead = 0) const { return t_[std::min(i_ + ahead, t_.size() - 1)].kind; }
    const Token& cur() const { return t_[i_]; }
    Pos pos() const { return cur().pos; }
    void next() {
        // Never steps past End, so repeated next() at end of input stays on End.
        if (i_ + 1 < t_.size()) ++i_;
    }
    bool accept(Tok k) {
        if (peek() != k) return false;
        next();
        return true;
    }
    QString found() const {
        // Identifiers are shown by their spelling and other tokens by kind, e.g. 'Foo' or ';'.
        return cur().kind == Tok::Identifier ? "'" + cur().text + "'" : tokenName(cur().kind);
    }
    [[noreturn]] void fail(const QString& msg) const { throw CompileError(msg, pos()); }
    void expect(Tok k) {
        // Produces messages such as "';' expected but 'END' found".
        if (!accept(k)) fail(QStringLiteral("%1 expected but %2 found").arg(tokenName(k), found()));
    }
    QString identifier() {
        if (peek() != Tok::Identifier)
            fail(QStringLiteral("Identifier expected but %1 found").arg(found()));
        QString name = cur().text;
        next();
        return name;
    }

    // ---- declarations ----

    void varSection(std::vector<VarDecl>& out, bool allowInit) {
        // Each group is names, a colon, a type, an optional initializer and a semicolon. Groups
        // continue while the next token is an identifier, so the next keyword ends the section.
        do {
            std::vector<std::pair<QString, Pos>> names;
            do {
                const Pos p = pos();
                names.emplace_back(identifier(), p);
            } while (accept(Tok::Comma));
            expect(Tok::Colon);
            const TypeSpec type = typeSpec();
            ExprPtr init;
            // An initializer is allowed only for a single name in a global section: 'var a, b:
            // Integer = 1' fails at '=' with "';' expected".
            if (allowInit && names.size() == 1 && accept(Tok::Equal)) init = expression();
            expect(Tok::Semicolon);
            // Every name gets its own copy of the group's type; the initializer goes to the last
            // entry, which is the only one when an initializer exists.
            for (auto& [name, p] : names) out.push_back({name, p, type, nullptr});
            if (init) out.back().init = std::move(init);
        } while (peek() == Tok::Identifier);
    }

    void constSection(std::vector<ConstDecl>& out) {
        do {
            ConstDecl c;
            c.pos = pos();
            c.name = identifier();
            if (accept(Tok::Colon)) c.type = typeSpec();
            expect(Tok::Equal);
            c.value = expression();
            expect(Tok::Semicolon);
            // Only plain literals are remembered for array bounds, keyed in upper case. 'const N =
            // -5' or 'const M = N + 1' parse as unary or binary expressions, so they cannot size
            // an array.
            if (c.value->kind == Expr::Kind::Literal)
                constants_.insert(c.name.toUpper(), static_cast<LiteralExpr&>(*c.value).value);
            out.push_back(std::move(c));
        } while (peek() == Tok::Identifier);
    }

    // Reads one bound of an array range: an optional minus, then an integer or string literal or a
    // remembered constant name.
    int64_t constantOrdinal() {
        const bool negative = accept(Tok::Minus);
        Value v;
        if (peek() == Tok::Integer || peek() == Tok::String) {
            v = cur().literal;
            next();
        } else if (peek() == Tok::Identifier && constants_.contains(cur().text.toUpper())) {
            v = constants_.value(cur().text.toUpper());
            next();
        } else {
            fail(QStringLiteral("Constant expression expected"));
        }
        // A character yields its code with the minus ignored. A multi-character string or a
        // real-valued constant is rejected.
        if (v.type() == Value::Type::Char) return v.character();
        if (v.type() != Value::Type::Integer) fail(QStringLiteral("Ordinal constant expected"));
        return negative ? -v.integer() : v.integer();
    }

    TypeSpec typeSpec() {
        // Recursive for 'array of array of ...', hence the nesting guard.
        const Nesting nesting(*this);
        if (accept(Tok::Array)) {
            std::vector<std::pair<int64_t, int64_t>> ranges;
            if (accept(Tok::LBracket)) {
                do {
                    const Pos p = pos();
                    const int64_t low = constantOrdinal();
                    expect(Tok::DotDot);
                    const int64_t high = constantOrdinal();
                    // Each dimension may span at most 1048576 elements, and an empty range such as
                    // [5..4] is refused.
                    if (high < low || high - low >= (1 << 20))
                        throw CompileError(QStringLiteral("Invalid array bounds"), p);
                    ranges.emplace_back(low, high);
                } while (accept(Tok::Comma));
                expect(Tok::RBracket);
            }
            expect(Tok::Of);
            TypeSpec t = typeSpec();
            // Without brackets the array is dynamic, recorded with bounds 0..-1.
            if (ranges.empty()) return arrayOf(std::move(t), true, 0, -1);
            // Ranges are wrapped from the last inward, so array[1..3, 0..1] of T becomes
            // array[1..3] of array[0..1] of T, matching what x[i, j] indexes.
            for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
                t = arrayOf(std::move(t), false, it->first, it->second);
            return t;
        }
        const Pos p = pos();
        const QString name = identifier();
        if (auto t = typeNamed(name)) return *t;
        throw CompileError(QStringLiteral("Undeclared identifier: '%1'").arg(name), p);
    }

    static TypeSpec arrayOf(TypeSpec element, bool dynamic, int64_t low, int64_t high) {
        TypeSpec t;
        t.base = TypeSpec::Base::Array;
        t.dynamic = dynamic;
        t.low = low;
        t.high = high;
        t.element = std::make_shared<TypeSpec>(std::move(element));
        return t;
    }

    void params(std::vector<Param>& out) {
        // Groups are separated by ';' and each has one mode. A group without ': type' keeps a
        // default-constructed TypeSpec.
        do {
            Param::Mode mode = Param::Mode::Value;
            if (accept(Tok::Var))
                mode = Param::Mode::Var;
            else if (accept(Tok::Const))
                mode = Param::Mode::Const;
            std::vector<std::pair<QString, Pos>> names;
            do {
                const Pos p = pos();
                names.emplace_back(identifier(), p);
            } while (accept(Tok::Comma));
            TypeSpec type;
            if (accept(Tok::Colon)) type = typeSpec();
            for (auto& [name, p] : names) out.push_back({name, p, type, mode});
        } while (accept(Tok::Semicolon));
    }

    std::unique_ptr<FunctionDecl> function() {
        auto f = std::make_unique<FunctionDecl>();
        const bool isFunction = peek() == Tok::Function;
        next();
        // The recorded position is the name's, since next() has already passed the keyword.
        f->pos = pos();
        f->name = identifier();
        if (accept(Tok::LParen)) {
            if (peek() != Tok::RParen) params(f->params);
            expect(Tok::RParen);
        }
        // Functions must declare a result type; procedures have none.
        if (isFunction) {
            expect(Tok::Colon);
            f->result = typeSpec();
        }
        expect(Tok::Semicolon);
        for (;;) {
            // Local VAR sections take no initializers.
            if (accept(Tok::Var))
                varSection(f->locals, false);
            else if (accept(Tok::Const))
                constSection(f->consts);
            else
                break;
        }
        // A routine inside a routine is refused outright.
        if (peek() == Tok::Function || peek() == Tok::Procedure)
            fail(QStringLiteral("Nested functions are not supported"));
        f->body = compound();
        // Each routine body ends with ';' rather than the program's '.'.
        expect(Tok::Semicolon);
        return f;
    }

    // ---- statements ----

    std::unique_ptr<CompoundStmt> compound() {
        auto c = std::make_unique<CompoundStmt>(pos());
        expect(Tok::Begin);
        c->body = statements(Tok::EndKw);
        expect(Tok::EndKw);
        return c;
    }

    // Statements separated by ";" up to (not including) one of the closing words.
    StmtList statements(Tok close, Tok close2 = Tok::EndKw, Tok close3 = Tok::EndKw) {
        // The closing words are only checked, never consumed. close2 and close3 default to END, so
        // a caller with one closer passes just that.
        StmtList list;
        for (;;) {
            // A statement is parsed before looking for a closer, and statement() returns an Empty
            // node at END, UNTIL and similar words. So 'begin end' gives one Empty statement, and
            // a trailing ';' before END is accepted the same way.
            list.push_back(statement());
            if (accept(Tok::Semicolon)) continue;
            const Tok k = peek();
            if (k == close || k == close2 || k == close3) return list;
            // Two statements not separated by ';' end up here.
            fail(QStringLiteral("';' expected but %1 found").arg(found()));
        }
    }

    StmtPtr statement() {
        // Statements nest through IF, WHILE, FOR and blocks, so each level counts against the
        // nesting limit.
        const Nesting nesting(*this);
        const Pos p = pos();
        switch (peek()) {
            case Tok::Begin:
                return compound();
            case Tok::If:
                return ifStmt();
            case Tok::Case:
                return caseStmt();
            case Tok::For:
                return forStmt();
            case Tok::While: {
                next();
                auto w = std::make_unique<WhileStmt>(p);
                w->cond = expression();
                expect(Tok::Do);
                w->body = statement();
                return w;
            }
            case Tok::Repeat: {
                next();
                auto r = std::make_unique<RepeatStmt>(p);
                // REPEAT takes a statement list up to UNTIL, with no BEGIN or END.
                r->body = statements(Tok::Until);
                expect(Tok::Until);
                r->cond = expression();
                return r;
            }
            case Tok::Try:
                return tryStmt();
            case Tok::Raise:
                return raiseStmt();
            case Tok::Break:
                next();
                return std::make_unique<SimpleStmt>(Stmt::Kind::Break, p);
            case Tok::Continue:
                next();
                return std::make_unique<SimpleStmt>(Stmt::Kind::Continue, p);
            case Tok::Exit: {
                next();
                auto e = std::make_unique<ExitStmt>(p);
                if (accept(Tok::LParen)) {
                    if (peek() != Tok::RParen) e->value = expression();
                    expect(Tok::RParen);
                }
                return e;
            }
            case Tok::Identifier:
                return simpleStmt();
            case Tok::Semicolon:
            case Tok::EndKw:
            case Tok::Until:
            case Tok::Except:
            case Tok::Finally:
            case Tok::Else:
                // These tokens can follow an empty statement, so they yield an Empty node without
                // being consumed.
                return std::make_unique<SimpleStmt>(Stmt::Kind::Empty, p);
            default:
                fail(QStringLiteral("Statement expected but %1 found").arg(found()));
        }
    }

    StmtPtr simpleStmt() {
        const Pos p = pos();
        ExprPtr target = designator();
        if (accept(Tok::Assign)) {
            // Calls and member accesses cannot be assigned; an indexed name can.
            if (target->kind == Expr::Kind::Call || target->kind == Expr::Kind::Member)
                throw CompileError(QStringLiteral("Left side cannot be assigned to"), p);
            return std::make_unique<AssignStmt>(p, std::move(target), expression());
        }
        // Without ':=' the designator is a call: a plain name becomes a call with no arguments,
        // while a bare index or member access is an error.
        if (target->kind == Expr::Kind::Index || target->kind == Expr::Kind::Member)
            fail(QStringLiteral("':=' expected but %1 found").arg(found()));
        return std::make_unique<CallStmt>(p, std::move(target));
    }

    StmtPtr ifStmt() {
        auto s = std::make_unique<IfStmt>(pos());
        next();
        s->cond = expression();
        expect(Tok::Then);
        s->then = statement();
        // The inner statement() takes ELSE first, so 'if a then if b then x else y' binds the else
        // to the inner IF.
        if (accept(Tok::Else)) s->otherwise = statement();
        return s;
    }

    std::pair<ExprPtr, ExprPtr> rangeItem() {
        ExprPtr first = expression();
        ExprPtr second;
        // A second expression makes a range, as in case label 1..5 or set item 'a'..'z'.
        if (accept(Tok::DotDot)) second = expression();
        return {std::move(first), std::move(second)};
    }

    StmtPtr caseStmt() {
        auto s = std::make_unique<CaseStmt>(pos());
        next();
        s->selector = expression();
        expect(Tok::Of);
        // Branches are separated by ';'. A ';' after the last branch is allowed, since the loop
        // checks again for ELSE or END.
        while (peek() != Tok::Else && peek() != Tok::EndKw) {
            CaseStmt::Branch b;
            do b.labels.push_back(rangeItem());
            while (accept(Tok::Comma));
            expect(Tok::Colon);
            b.body = statement();
            s->branches.push_back(std::move(b));
            // Without ';' the branch list ends, and the next token must then be ELSE or END.
            if (!accept(Tok::Semicolon)) break;
        }
        if (accept(Tok::Else)) s->otherwise = statements(Tok::EndKw);
        expect(Tok::EndKw);
        return s;
    }

    StmtPtr forStmt() {
        auto s = std::make_unique<ForStmt>(pos());
        next();
        const Pos p = pos();
        // The control variable must be a plain name, stored as a NameExpr.
        s->var = std::make_unique<NameExpr>(p, identifier());
        expect(Tok::Assign);
        s->from = expression();
        if (accept(Tok::Downto))
            s->down = true;
        else
            expect(Tok::To);
        s->to = expression();
        expect(Tok::Do);
        s->body = statement();
        return s;
    }

    StmtPtr tryStmt() {
        const Pos p = pos();
        next();
        // The protected block runs up to EXCEPT or FINALLY; each TRY node this builds has one or
        // the other, not both.
        StmtList body = statements(Tok::Except, Tok::Finally);
        if (accept(Tok::Finally)) {
            auto s = std::make_unique<TryFinallyStmt>(p);
            s->body = std::move(body);
            s->finally = statements(Tok::EndKw);
            expect(Tok::EndKw);
            return s;
        }
        expect(Tok::Except);
        auto s = std::make_unique<TryExceptStmt>(p);
        s->body = std::move(body);
        // ON is not a keyword, so handlers are recognised by an identifier spelled 'on' in any
        // case.
        if (peek() == Tok::Identifier &&
            cur().text.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0) {
            while (peek() == Tok::Identifier &&
                   cur().text.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0) {
                next();
                TryExceptStmt::Handler h;
                h.typeName = identifier();
                // 'on E: EClass do' gives variable E and type EClass; 'on EClass do' has only the
                // type.
                if (accept(Tok::Colon)) {
                    h.varName = h.typeName;
                    h.typeName = identifier();
                }
                expect(Tok::Do);
                h.body = statement();
                s->handlers.push_back(std::move(h));
                // Handlers are separated by ';'; a handler not followed by ';' ends the list.
                if (!accept(Tok::Semicolon)) break;
            }
            if (accept(Tok::Else)) s->otherwise = statements(Tok::EndKw);
        } else {
            // With no ON handlers, the whole EXCEPT part becomes the otherwise list.
            s->otherwise = statements(Tok::EndKw);
        }
        expect(Tok::EndKw);
        return s;
    }

    // raise; | raise Exception.Create(Message)
    StmtPtr raiseStmt() {
        auto s = std::make_unique<RaiseStmt>(pos());
        next();
        // RAISE with no identifier after it yields a node with no kind and no message.
        if (peek() != Tok::Identifier) return s;
        s->kind = identifier();
        expect(Tok::Dot);
        const QString ctor = identifier();
        // Only the Create constructor is accepted, compared without regard to case.
        if (ctor.compare(QLatin1String("Create"), Qt::CaseInsensitive) != 0)
            fail(QStringLiteral("Only %1.Create(Message) can be raised").arg(s->kind));
        expect(Tok::LParen);
        s->message = expression();
        expect(Tok::RParen);
        return s;
    }

    // ---- expressions ----

    static bool isRelational(Tok k) {
        // Relational operators, including IN, bind loosest, and each level is left-associative. So
        // a < b < c parses as (a < b) < c, and 'a = 1 or b = 2' needs parentheses because OR binds
        // tighter than =.
        return k == Tok::Equal || k == Tok::NotEqual || k == Tok::Less || k == Tok::Greater ||
               k == Tok::LessEqual || k == Tok::GreaterEqual || k == Tok::In;
    }
    static bool isAdditive(Tok k) {
        // OR and XOR share precedence with + and -, and AND shares it with * and DIV.
        return k == Tok::Plus || k == Tok::Minus || k == Tok::Or || k == Tok::Xor;
    }
    static bool isMultiplicative(Tok k) {
        return k == Tok::Star || k == Tok::Slash || k == Tok::Div || k == Tok::Mod ||
               k == Tok::And || k == Tok::Shl || k == Tok::Shr;
    }

    ExprPtr expression() {
        ExprPtr left = simpleExpression();
        while (isRelational(peek())) {
            const Pos p = pos();
            const Tok op = peek();
            next();
            left = std::make_unique<BinaryExpr>(p, op, std::move(left), simpleExpression());
        }
        return left;
    }

    ExprPtr simpleExpression() {
        ExprPtr left = term();
        while (isAdditive(peek())) {
            const Pos p = pos();
            const Tok op = peek();
            next();
            left = std::make_unique<BinaryExpr>(p, op, std::move(left), term());
        }
        return left;
    }

    ExprPtr term() {
        ExprPtr left = factor();
        while (isMultiplicative(peek())) {
            const Pos p = pos();
            const Tok op = peek();
            next();
            left = std::make_unique<BinaryExpr>(p, op, std::move(left), factor());
        }
        return left;
    }

    ExprPtr factor() {
        // Guards recursion through parentheses, unary operators and sets, so a deeply nested
        // expression fails with 'Nesting too deep'.
        const Nesting nesting(*this);
        const Pos p = pos();
        switch (peek()) {
            case Tok::Integer:
            case Tok::Real:
            case Tok::String: {
                auto lit = std::make_unique<LiteralExpr>(p, cur().literal);
                next();
                return lit;
            }
            case Tok::Not:
            case Tok::Minus:
            case Tok::Plus: {
                const Tok op = peek();
                next();
                // A unary operator applies to one factor, so -a * b is (-a) * b and not a = b is
                // (not a) = b.
                return std::make_unique<UnaryExpr>(p, op, factor());
            }
            case Tok::LParen: {
                next();
                // Parentheses produce no node of their own.
                ExprPtr e = expression();
                expect(Tok::RParen);
                return e;
            }
            case Tok::LBracket: {
                next();
                auto set = std::make_unique<SetExpr>(p);
                if (peek() != Tok::RBracket) {
                    // An empty '[]' gives a set with no items.
                    do set->items.push_back(rangeItem());
                    while (accept(Tok::Comma));
                }
                expect(Tok::RBracket);
                return set;
            }
            case Tok::Identifier:
                return designator();
            default:
                fail(QStringLiteral("Expression expected but %1 found").arg(found()));
        }
    }

    // name, name(args), x[i, j], x.Member
    ExprPtr designator() {
        const Pos p = pos();
        const QString name = identifier();
        ExprPtr e;
        // A '(' right after the name makes a call; 'f()' is a call with no arguments, distinct
        // from the bare name 'f'.
        if (peek() == Tok::LParen) {
            next();
            auto call = std::make_unique<CallExpr>(p, name);
            if (peek() != Tok::RParen) {
                do call->args.push_back(expression());
                while (accept(Tok::Comma));
            }
            expect(Tok::RParen);
            e = std::move(call);
        } else {
            e = std::make_unique<NameExpr>(p, name);
        }
        for (;;) {
            const Pos at = pos();
            if (accept(Tok::LBracket)) {
                // Each comma adds a level of indexing: x[i, j] becomes Index(Index(x, i), j), the
                // same tree as x[i][j].
                do e = std::make_unique<IndexExpr>(at, std::move(e), expression());
                while (accept(Tok::Comma));
                expect(Tok::RBracket);
            } else if (accept(Tok::Dot)) {
                // Member access takes only a name, and index and member suffixes can chain in any
                // order.
                e = std::make_unique<MemberExpr>(at, std::move(e), identifier());
            } else {
                return e;
            }
        }
    }
};

}  // namespace

std::unique_ptr<Program> parse(const QString& source) {
    return Parser(tokenize(source)).program();
}

// Splits a header such as 'function F(a: Integer): Double' into the part up to and including ')'
// and the result type after the last ':'. Without parentheses the head stops at the first ':'.
Declaration parseDeclaration(const QString& text) {
    const qsizetype close = text.indexOf(')');
    const QString head = close < 0 ? text.section(':', 0, 0) : text.left(close + 1);
    // head is a prefix of text, so positions in tokenizer and parser errors match the original
    // string.
    Declaration d = Parser(tokenize(head)).declaration();
    const qsizetype colon = text.lastIndexOf(':');
    // A result type counts only when its colon follows the ')', since colons in the parameter list
    // come earlier. With no ')', close is -1, so 'function F: Double' still finds Double.
    if (colon > close) {
        const QString typeName = text.mid(colon + 1).trimmed();
        d.result = typeNamed(typeName);
        // The reported column is the first character after the colon: a colon at index 10 gives
        // column 12, since columns are 1-based.
        if (!d.result)
            throw CompileError(QStringLiteral("Undeclared identifier: '%1'").arg(typeName),
                               {1, int(colon) + 2});
    }
    return d;
}

}  // namespace velora::script
