/*
 * Turns script source text into a flat token vector for the parser, and names token kinds for its
 * error messages. tokenize builds a Lexer over the source and runs it. Each round skips blanks and
 * comments, stamps the current line and column on a fresh token, and dispatches on the first
 * character to the identifier, number, string or symbol scanner. Each scanner advances the shared
 * cursor past what it consumed. The list always ends with one End token placed just past the last
 * character, and any character that cannot be read throws CompileError at its position.
 */
#include "platform/script/Lexer.h"

#include <QHash>
#include <limits>

namespace velora::script {
namespace {

// Keys are upper case and lookups upper-case the identifier first, so 'begin' and 'Begin' both map
// to Tok::Begin. tokenName also walks this table backwards to spell a keyword kind.
const QHash<QString, Tok>& keywords() {
    static const QHash<QString, Tok> table = {
        {"AND", Tok::And},
        {"ARRAY", Tok::Array},
        {"BEGIN", Tok::Begin},
        {"BREAK", Tok::Break},
        {"CASE", Tok::Case},
        {"CONST", Tok::Const},
        {"CONTINUE", Tok::Continue},
        {"DIV", Tok::Div},
        {"DO", Tok::Do},
        {"DOWNTO", Tok::Downto},
        {"ELSE", Tok::Else},
        {"END", Tok::EndKw},
        {"EXCEPT", Tok::Except},
        {"EXIT", Tok::Exit},
        {"FINALLY", Tok::Finally},
        {"FOR", Tok::For},
        {"FUNCTION", Tok::Function},
        {"IF", Tok::If},
        {"IN", Tok::In},
        {"MOD", Tok::Mod},
        {"NOT", Tok::Not},
        {"OF", Tok::Of},
        {"OR", Tok::Or},
        {"PROCEDURE", Tok::Procedure},
        {"PROGRAM", Tok::Program},
        {"RAISE", Tok::Raise},
        {"REPEAT", Tok::Repeat},
        {"SHL", Tok::Shl},
        {"SHR", Tok::Shr},
        {"THEN", Tok::Then},
        {"TO", Tok::To},
        {"TRY", Tok::Try},
        {"TYPE", Tok::Type},
        {"UNTIL", Tok::Until},
        {"USES", Tok::Uses},
        {"VAR", Tok::Var},
        {"WHILE", Tok::While},
        {"XOR", Tok::Xor},
    };
    return table;
}

bool isIdentStart(QChar c) {
    // Any code unit at or above 0x80 counts as a name character, so non-ASCII names are accepted
    // without checking their Unicode category.
    return c.isLetter() || c == '_' || c.unicode() >= 0x80;
}
bool isIdentPart(QChar c) {
    return isIdentStart(c) || c.isDigit();
}
// Only ASCII digits start or continue a number, unlike isIdentPart, which accepts any Unicode
// digit inside a name.
bool isDigit(QChar c) {
    return c >= '0' && c <= '9';
}
bool isHex(QChar c) {
    return isDigit(c) || (c.toLower() >= 'a' && c.toLower() <= 'f');
}

class Lexer {
public:
    // s_ is a reference, so the source string must outlive the Lexer; tokenize keeps it alive for
    // the whole run.
    explicit Lexer(const QString& src) : s_(src) {}

    std::vector<Token> run() {
        std::vector<Token> tokens;
        for (;;) {
            skipBlanksAndComments();
            Token t;
            t.pos = pos();
            // At end of input the default-constructed token, of kind End, is appended with the
            // position past the last character; the parser's lookahead clamps onto this final
            // token.
            if (i_ >= s_.size()) {
                tokens.push_back(t);
                return tokens;
            }
            scan(t);
            tokens.push_back(std::move(t));
        }
    }

private:
    const QString& s_;
    qsizetype i_ = 0;
    int line_ = 1;
    qsizetype lineStart_ = 0;

    // Columns are 1-based: the first character after a newline has i_ == lineStart_ and so gets
    // column 1.
    Pos pos() const { return {line_, int(i_ - lineStart_) + 1}; }
    // Past the end this yields a null QChar, which matches no digit, quote or symbol, so lookahead
    // near the end of input needs no bounds check.
    QChar at(qsizetype k) const { return k < s_.size() ? s_[k] : QChar(); }
    [[noreturn]] void fail(const QString& msg, Pos p) const { throw CompileError(msg, p); }

    // Requires i_ < size. Stepping over a newline is the only place line_ and lineStart_ change,
    // so every scanner must move through advance to keep positions right.
    void advance() {
        if (s_[i_] == '\n') {
            ++line_;
            lineStart_ = i_ + 1;
        }
        ++i_;
    }

    // Leaves i_ just past the closing text. An unclosed comment is reported at the position where
    // the comment began, not at end of input.
    void skipUntil(const QString& close, Pos start) {
        while (i_ < s_.size() && !QStringView(s_).mid(i_).startsWith(close)) advance();
        if (i_ >= s_.size()) fail(QStringLiteral("Unterminated comment"), start);
        for (int k = 0; k < close.size(); ++k) advance();
    }

    void skipBlanksAndComments() {
        while (i_ < s_.size()) {
            const QChar c = s_[i_];
            // Control characters below 32 are skipped like spaces.
            if (c.isSpace() || c.unicode() < 32) {
                advance();
            } else if (c == '{') {
                skipUntil(QStringLiteral("}"), pos());
            } else if (c == '(' && at(i_ + 1) == '*') {
                const Pos start = pos();
                // Both opening characters are consumed before searching, so in '(*)' the '*' of
                // the opener cannot also serve as the closer.
                advance(), advance();
                skipUntil(QStringLiteral("*)"), start);
            } else if (c == '/' && at(i_ + 1) == '/') {
                while (i_ < s_.size() && s_[i_] != '\n') advance();
            } else {
                return;
            }
        }
    }

    void scan(Token& t) {
        const QChar c = s_[i_];
        if (isIdentStart(c)) return identifier(t);
        // A '$' is a hex prefix only when a hex digit follows; otherwise it falls through to
        // symbol and is rejected there.
        if (isDigit(c) || (c == '$' && isHex(at(i_ + 1)))) return number(t);
        if (c == '\'' || c == '#') return string(t);
        symbol(t);
    }

    void identifier(Token& t) {
        const qsizetype start = i_;
        while (i_ < s_.size() && isIdentPart(s_[i_])) advance();
        t.text = s_.mid(start, i_ - start);
        // text keeps the spelling as written; only the keyword lookup ignores case.
        t.kind = keywords().value(t.text.toUpper(), Tok::Identifier);
    }

    void number(Token& t) {
        const qsizetype start = i_;
        if (s_[i_] == '$') {
            advance();
            while (i_ < s_.size() && isHex(s_[i_])) advance();
            bool ok = false;
            // Parsing as unsigned lets a full 64-bit value through: $FFFFFFFFFFFFFFFF converts to
            // the int64 value -1, while a value needing more than 64 bits makes ok false.
            const qulonglong v = s_.mid(start + 1, i_ - start - 1).toULongLong(&ok, 16);
            if (!ok) fail(QStringLiteral("Integer constant too large"), t.pos);
            t.kind = Tok::Integer;
            t.literal = Value(static_cast<int64_t>(v));
            return;
        }
        while (isDigit(at(i_))) advance();
        bool real = false;
        // A dot counts as a fraction only if a digit follows, so '1..5' lexes as 1, '..', 5.
        if (at(i_) == '.' && isDigit(at(i_ + 1))) {
            real = true;
            advance();
            while (isDigit(at(i_))) advance();
        }
        // An exponent needs a digit, optionally after one sign; '2e' stays the integer 2 followed
        // by the identifier 'e'.
        if ((at(i_) == 'e' || at(i_) == 'E') &&
            (isDigit(at(i_ + 1)) ||
             ((at(i_ + 1) == '+' || at(i_ + 1) == '-') && isDigit(at(i_ + 2))))) {
            real = true;
            // Consumes the 'e' and either the sign or the first exponent digit; the loop takes the
            // rest.
            advance(), advance();
            while (isDigit(at(i_))) advance();
        }
        const QString text = s_.mid(start, i_ - start);
        bool ok = false;
        // A decimal integer too large for int64 fails toLongLong and drops through to become a
        // Real, e.g. 9223372036854775808.
        if (!real) {
            const qlonglong v = text.toLongLong(&ok);
            if (ok) {
                t.kind = Tok::Integer;
                t.literal = Value(static_cast<int64_t>(v));
                return;
            }
        }
        t.kind = Tok::Real;
        t.literal = Value(text.toDouble(&ok));
    }

    // 'text' with '' for a quote, joined with #13 or #$0D characters written next to it.
    void string(Token& t) {
        // Loops over adjacent pieces, so 'ab'#13'cd' builds one five-character value.
        QString value;
        for (;;) {
            if (at(i_) == '\'') {
                const Pos start = pos();
                advance();
                for (;;) {
                    // A literal may not cross a line; the error points at its opening quote.
                    if (i_ >= s_.size() || s_[i_] == '\n')
                        fail(QStringLiteral("Unterminated string"), start);
                    if (s_[i_] == '\'') {
                        // A doubled quote stands for one quote: the first is skipped here and the
                        // second is appended below, so 'It''s' gives It's.
                        if (at(i_ + 1) != '\'') break;
                        advance();
                    }
                    value += s_[i_];
                    advance();
                }
                // Skips the closing quote.
                advance();
            } else if (at(i_) == '#') {
                const Pos start = pos();
                advance();
                const bool hex = at(i_) == '$';
                if (hex) advance();
                const qsizetype from = i_;
                while (hex ? isHex(at(i_)) : isDigit(at(i_))) advance();
                bool ok = false;
                // A bare '#' with no digits gives an empty string, which toUInt rejects, so it is
                // reported as an invalid code.
                const uint code = s_.mid(from, i_ - from).toUInt(&ok, hex ? 16 : 10);
                // Codes above 0xFFFF do not fit one UTF-16 unit and are refused.
                if (!ok || code > 0xFFFF) fail(QStringLiteral("Invalid character code"), start);
                value += QChar(char16_t(code));
            } else {
                break;
            }
        }
        t.kind = Tok::String;
        // A one-character literal, whether 'a' or #13, becomes a Char value; any other length,
        // including the empty '', stays a String.
        t.literal = value.size() == 1 ? Value(Char{value[0].unicode()}) : Value(value);
    }

    void symbol(Token& t) {
        const QChar c = s_[i_], n = at(i_ + 1);
        // Each helper consumes the symbol's characters and sets the kind. The two-character forms
        // are tested first, so '<=' is never read as '<' then '='.
        auto two = [&](Tok k) {
            advance(), advance();
            t.kind = k;
        };
        auto one = [&](Tok k) {
            advance();
            t.kind = k;
        };
        switch (c.unicode()) {
            case '+':
                return one(Tok::Plus);
            case '-':
                return one(Tok::Minus);
            case '*':
                return one(Tok::Star);
            case '/':
                return one(Tok::Slash);
            case '=':
                return one(Tok::Equal);
            case '<':
                return n == '>'   ? two(Tok::NotEqual)
                       : n == '=' ? two(Tok::LessEqual)
                                  : one(Tok::Less);
            case '>':
                return n == '=' ? two(Tok::GreaterEqual) : one(Tok::Greater);
            case ':':
                return n == '=' ? two(Tok::Assign) : one(Tok::Colon);
            case '(':
                return one(Tok::LParen);
            case ')':
                return one(Tok::RParen);
            case '[':
                return one(Tok::LBracket);
            case ']':
                return one(Tok::RBracket);
            case ',':
                return one(Tok::Comma);
            case ';':
                return one(Tok::Semicolon);
            case '.':
                return n == '.' ? two(Tok::DotDot) : one(Tok::Dot);
        }
        // Reached for any character no case matches, e.g. '@' or a '$' without a hex digit.
        fail(QStringLiteral("Illegal character in input file: '%1'").arg(c), t.pos);
    }
};

}  // namespace

std::vector<Token> tokenize(const QString& source) {
    return Lexer(source).run();
}

QString tokenName(Tok kind) {
    switch (kind) {
        case Tok::End:
            return QStringLiteral("end of file");
        case Tok::Identifier:
            return QStringLiteral("identifier");
        case Tok::Integer:
        case Tok::Real:
            return QStringLiteral("number");
        case Tok::String:
            return QStringLiteral("string");
        case Tok::Plus:
            return "'+'";
        case Tok::Minus:
            return "'-'";
        case Tok::Star:
            return "'*'";
        case Tok::Slash:
            return "'/'";
        case Tok::Equal:
            return "'='";
        case Tok::NotEqual:
            return "'<>'";
        case Tok::Less:
            return "'<'";
        case Tok::Greater:
            return "'>'";
        case Tok::LessEqual:
            return "'<='";
        case Tok::GreaterEqual:
            return "'>='";
        case Tok::Assign:
            return "':='";
        case Tok::LParen:
            return "'('";
        case Tok::RParen:
            return "')'";
        case Tok::LBracket:
            return "'['";
        case Tok::RBracket:
            return "']'";
        case Tok::Comma:
            return "','";
        case Tok::Semicolon:
            return "';'";
        case Tok::Colon:
            return "':'";
        case Tok::Dot:
            return "'.'";
        case Tok::DotDot:
            return "'..'";
        default:
            break;
    }
    // Keywords are spelled from the table key, so Tok::EndKw prints as 'END'. A kind found nowhere
    // yields an empty string.
    for (auto it = keywords().begin(); it != keywords().end(); ++it)
        if (it.value() == kind) return '\'' + it.key() + '\'';
    return {};
}

}  // namespace velora::script
