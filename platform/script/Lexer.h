#pragma once

#include <QString>
#include <vector>

#include "platform/script/ScriptError.h"
#include "platform/script/Value.h"

namespace velora::script {

enum class Tok {
    End,
    Identifier,
    Integer,
    Real,
    String,
    // symbols
    Plus,
    Minus,
    Star,
    Slash,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    Assign,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Comma,
    Semicolon,
    Colon,
    Dot,
    DotDot,
    // keywords
    And,
    Array,
    Begin,
    Break,
    Case,
    Const,
    Continue,
    Div,
    Do,
    Downto,
    Else,
    EndKw,
    Except,
    Exit,
    Finally,
    For,
    Function,
    If,
    In,
    Mod,
    Not,
    Of,
    Or,
    Procedure,
    Program,
    Raise,
    Repeat,
    Shl,
    Shr,
    Then,
    To,
    Try,
    Type,
    Until,
    Uses,
    Var,
    While,
    Xor,
};

struct Token {
    Tok kind = Tok::End;
    Pos pos;
    QString text;   // identifiers as written
    Value literal;  // the value of a number or string literal
};

// Cuts script source into tokens. Identifiers and keywords ignore letter case; identifiers
// may hold letters beyond ASCII. Throws CompileError at the first character it cannot read.
std::vector<Token> tokenize(const QString& source);

QString tokenName(Tok kind);

}  // namespace velora::script
