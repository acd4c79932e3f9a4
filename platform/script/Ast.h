#pragma once

#include <QString>
#include <bitset>
#include <memory>
#include <optional>
#include <vector>

#include "platform/script/Lexer.h"
#include "platform/script/Value.h"

namespace velora::script {

// The declared type of a variable, parameter or result; assignments convert to it.
struct TypeSpec {
    enum class Base : uint8_t {
        Variant,
        Integer,
        Int64,
        Byte,
        Word,
        Cardinal,
        SmallInt,
        ShortInt,
        Double,
        Single,
        Currency,
        String,
        Char,
        Boolean,
        Array,
    };
    Base base = Base::Variant;
    bool dynamic = false;  // arrays: "array of T" rather than "array[L..H] of T"
    int64_t low = 0, high = -1;
    std::shared_ptr<TypeSpec> element;

    // The value a variable of this type holds before anything is assigned.
    Value initial() const;
};

struct Builtin;

// What a name stands for, filled in by the resolver.
struct Binding {
    enum class Kind : uint8_t {
        Unresolved,
        Local,
        RefLocal,
        Global,
        HostVariable,
        Constant,
        ScriptCall,
        BuiltinCall,
        HostCall,
    };
    Kind kind = Kind::Unresolved;
    int index = 0;  // slot, global, host variable or function number
    const Builtin* builtin = nullptr;
    bool pureArgs = false;  // no argument runs script or host code
};

struct Expr {
    enum class Kind : uint8_t { Literal, Name, Call, Index, Unary, Binary, Set, Member };
    Kind kind;
    Pos pos;
    explicit Expr(Kind k, Pos p) : kind(k), pos(p) {}
    virtual ~Expr() = default;
};
using ExprPtr = std::unique_ptr<Expr>;

struct LiteralExpr : Expr {
    Value value;
    LiteralExpr(Pos p, Value v) : Expr(Kind::Literal, p), value(std::move(v)) {}
};

// A variable, a constant, or a function called without parentheses.
struct NameExpr : Expr {
    QString name;
    Binding binding;
    NameExpr(Pos p, QString n) : Expr(Kind::Name, p), name(std::move(n)) {}
};

struct CallExpr : Expr {
    QString name;
    std::vector<ExprPtr> args;
    Binding binding;
    CallExpr(Pos p, QString n) : Expr(Kind::Call, p), name(std::move(n)) {}
};

struct IndexExpr : Expr {
    ExprPtr base, index;
    IndexExpr(Pos p, ExprPtr b, ExprPtr i)
        : Expr(Kind::Index, p), base(std::move(b)), index(std::move(i)) {}
};

struct UnaryExpr : Expr {
    Tok op;
    ExprPtr operand;
    UnaryExpr(Pos p, Tok o, ExprPtr e) : Expr(Kind::Unary, p), op(o), operand(std::move(e)) {}
};

struct BinaryExpr : Expr {
    Tok op;
    ExprPtr left, right;
    BinaryExpr(Pos p, Tok o, ExprPtr l, ExprPtr r)
        : Expr(Kind::Binary, p), op(o), left(std::move(l)), right(std::move(r)) {}
};

// [a, b..c]: a set for "in", an open array for Format.
struct SetExpr : Expr {
    std::vector<std::pair<ExprPtr, ExprPtr>> items;  // second is null for a single element
    std::optional<std::bitset<256>> constant;        // all elements known when compiled
    explicit SetExpr(Pos p) : Expr(Kind::Set, p) {}
};

// E.Message of an exception handler's variable.
struct MemberExpr : Expr {
    ExprPtr base;
    QString member;
    MemberExpr(Pos p, ExprPtr b, QString m)
        : Expr(Kind::Member, p), base(std::move(b)), member(std::move(m)) {}
};

struct Stmt {
    enum class Kind : uint8_t {
        Empty,
        Assign,
        Call,
        Compound,
        If,
        Case,
        For,
        While,
        Repeat,
        Break,
        Continue,
        Exit,
        TryExcept,
        TryFinally,
        Raise,
    };
    Kind kind;
    Pos pos;
    explicit Stmt(Kind k, Pos p) : kind(k), pos(p) {}
    virtual ~Stmt() = default;
};
using StmtPtr = std::unique_ptr<Stmt>;
using StmtList = std::vector<StmtPtr>;

struct AssignStmt : Stmt {
    ExprPtr target, value;
    bool append = false;  // "S := S + X": appended in place when S holds a string
    AssignStmt(Pos p, ExprPtr t, ExprPtr v)
        : Stmt(Kind::Assign, p), target(std::move(t)), value(std::move(v)) {}
};

struct CallStmt : Stmt {
    ExprPtr call;
    CallStmt(Pos p, ExprPtr c) : Stmt(Kind::Call, p), call(std::move(c)) {}
};

struct CompoundStmt : Stmt {
    StmtList body;
    explicit CompoundStmt(Pos p) : Stmt(Kind::Compound, p) {}
};

struct IfStmt : Stmt {
    ExprPtr cond;
    StmtPtr then, otherwise;
    explicit IfStmt(Pos p) : Stmt(Kind::If, p) {}
};

struct CaseStmt : Stmt {
    struct Branch {
        std::vector<std::pair<ExprPtr, ExprPtr>> labels;  // second is null for a single label
        StmtPtr body;
    };
    ExprPtr selector;
    std::vector<Branch> branches;
    StmtList otherwise;
    explicit CaseStmt(Pos p) : Stmt(Kind::Case, p) {}
};

struct ForStmt : Stmt {
    ExprPtr var, from, to;
    bool down = false;
    StmtPtr body;
    explicit ForStmt(Pos p) : Stmt(Kind::For, p) {}
};

struct WhileStmt : Stmt {
    ExprPtr cond;
    StmtPtr body;
    explicit WhileStmt(Pos p) : Stmt(Kind::While, p) {}
};

struct RepeatStmt : Stmt {
    StmtList body;
    ExprPtr cond;
    explicit RepeatStmt(Pos p) : Stmt(Kind::Repeat, p) {}
};

struct ExitStmt : Stmt {
    ExprPtr value;  // Exit(X) sets the result first
    int resultSlot = -1;
    explicit ExitStmt(Pos p) : Stmt(Kind::Exit, p) {}
};

struct TryExceptStmt : Stmt {
    struct Handler {
        QString varName, typeName;  // "on E: EConvertError do"; varName may be empty
        int slot = -1;
        StmtPtr body;
    };
    StmtList body;
    std::vector<Handler> handlers;  // none: the except part is `otherwise`, run for any error
    StmtList otherwise;
    explicit TryExceptStmt(Pos p) : Stmt(Kind::TryExcept, p) {}
};

struct TryFinallyStmt : Stmt {
    StmtList body, finally;
    explicit TryFinallyStmt(Pos p) : Stmt(Kind::TryFinally, p) {}
};

struct RaiseStmt : Stmt {
    ExprPtr message;  // none: re-raise the error being handled
    QString kind;
    explicit RaiseStmt(Pos p) : Stmt(Kind::Raise, p) {}
};

struct SimpleStmt : Stmt {  // empty, break, continue
    using Stmt::Stmt;
};

struct VarDecl {
    QString name;
    Pos pos;
    TypeSpec type;
    ExprPtr init;
};

struct ConstDecl {
    QString name;
    Pos pos;
    std::optional<TypeSpec> type;
    ExprPtr value;
};

struct Param {
    enum class Mode : uint8_t { Value, Var, Const };
    QString name;
    Pos pos;
    TypeSpec type;
    Mode mode = Mode::Value;
};

struct FunctionDecl {
    QString name;
    Pos pos;
    std::vector<Param> params;
    std::optional<TypeSpec> result;
    std::vector<VarDecl> locals;
    std::vector<ConstDecl> consts;
    std::unique_ptr<CompoundStmt> body;
    // Filled by the resolver: the frame is params, then the result, then locals and handler
    // variables, each slot with the type it starts as.
    int resultSlot = -1;
    std::vector<TypeSpec> slotTypes;
};

struct Program {
    std::vector<VarDecl> globals;
    std::vector<ConstDecl> consts;
    std::vector<std::unique_ptr<FunctionDecl>> functions;
    std::unique_ptr<CompoundStmt> main;
    FunctionDecl mainFrame;  // the frame of the main block's handler variables
};

}  // namespace velora::script
