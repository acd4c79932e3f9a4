/*
 * Hosts a script engine and the functions it offers scripts: each host function is registered from
 * a declaration with one callback into the virtual CallMethod, so a derived host adds functions by
 * registering declarations and overriding CallMethod. LoadFromFile decodes and compiles a file and
 * keeps any compile error; call runs a named function of the script. FillString and IsNumeric are
 * static helpers that need no engine.
 */
#include "scale/nvkScript.h"

#include <QFile>
#include <QStringDecoder>

#include "platform/script/Parser.h"
#include "platform/text/CodePage.h"

namespace {

// The script file's text: a byte-order mark chooses the encoding, else the 8-bit code page.
QString decodeSource(const QByteArray& bytes) {
    // With default decoder flags the byte-order mark itself is dropped, so the compiler never sees
    // it.
    if (auto encoding = QStringConverter::encodingForData(bytes))
        return QStringDecoder(*encoding, QStringDecoder::Flag::Default)(bytes);
    return velora::text::CodePage::system().decode(bytes);
}

}  // namespace

TNVKScript::TNVKScript() : FScript(std::make_unique<velora::script::Script>()) {
    // A constructor cannot reach an override; a derived host adds its part in its own.
    TNVKScript::installLib(nullptr);
}

TNVKScript::~TNVKScript() = default;

void TNVKScript::installLib(velora::script::Script*) {
    AddMethodToScript(QStringLiteral("Function QuotedStr(S: String): String"));
    // Registered exactly as the shop's scripts have always seen it: the result type is taken
    // from the text after the last colon, so it returns a Variant holding text.
    AddMethodToScript(QStringLiteral(
        "Function FillString(S: String; W: Integer; F: String; T: Integer): String): Variant"));
    AddMethodToScript(QStringLiteral("Function ReplaceString(S, O, N: String): String"));
}

void TNVKScript::AddMethodToScript(const QString& Nm, velora::script::Script* R) {
    velora::script::Script* engine = R ? R : FScript.get();
    if (!engine) return;
    const QString name = velora::script::parseDeclaration(Nm).name;
    if (engine->isVisible(name)) return;
    // All host functions share one callback into the virtual CallMethod, which dispatches on the
    // method name, so an override also reaches functions the base class registered.
    engine->addFunction(
        Nm, [this](const QString& method, ValueList& params) { return CallMethod(method, params); },
        QStringLiteral("VELORA"), name);
}

void TNVKScript::AddVariable(const QString& name, const QString& typ, const Value& value) {
    FScript->setVariable(name, typ, value);
}

Value TNVKScript::GetVariable(const QString& Name) const {
    return FScript->variable(Name).value_or(Value(QString()));
}

void TNVKScript::LoadFromFile(const QString& F) {
    // A missing or unreadable file returns before compiling and leaves the error fields as they
    // were.
    if (!FScript || !QFile::exists(F)) return;
    QFile file(F);
    if (!file.open(QIODevice::ReadOnly)) return;
    if (!FScript->compile(decodeSource(file.readAll()))) {
        FHaveError = true;
        FErrorMessage = FScript->errorMessage();
        FErrorPos = FScript->errorPos().text();
    }
}

Value TNVKScript::call(const QString& funcName, const ValueList& Params) {
    FHaveError = false;
    return FScript->call(funcName, Params);
}

Value TNVKScript::CallMethod(const QString& MethodName, ValueList& Params) {
    const QString name = MethodName.toUpper();
    if (name == "QUOTEDSTR") {
        QString s = Params.at(0).toString();
        // Doubles each single quote and wraps the text in quotes: O'Neil becomes 'O''Neil'.
        return Value('\'' + s.replace('\'', QLatin1String("''")) + '\'');
    }
    if (name == "FILLSTRING")
        return FillString(Params.at(0).toString(), int(Params.at(1).toInteger()),
                          Params.at(2).toString(), int(Params.at(3).toInteger()));
    if (name == "REPLACESTRING") {
        QString s = Params.at(0).toString();
        const QString o = Params.at(1).toString();
        // Every case-sensitive occurrence is replaced; an empty O returns S as given.
        if (!o.isEmpty()) s.replace(o, Params.at(2).toString(), Qt::CaseSensitive);
        return Value(s);
    }
    return Value();
}

Value TNVKScript::FillString(const QString& S, int W, const QString& F, int T) {
    // ("7", 3, "0", 1) gives "007"; with T 0 and an empty F it gives "7" and two blanks.
    if (S.size() >= W) return Value(S);
    const QString fill(W - S.size(), F.isEmpty() ? QChar(' ') : F[0]);
    return Value(T != 0 ? fill + S : S + fill);
}

bool TNVKScript::IsNumeric(const QString& s) {
    // Only the space character counts as a leading blank, and nothing may follow the number, not
    // even a blank: " -1,5e3" passes, "1,000.5" becomes "1.000.5" and fails, and "1e" fails for
    // lack of exponent digits.
    const QString t = QString(s).replace(',', '.');
    qsizetype i = 0;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        return i - from;
    };
    while (i < t.size() && t[i] == ' ') ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // An empty text, or blanks and a sign alone, is no number.
    if (i == t.size()) return false;
    digits();
    if (i < t.size() && t[i] == '.') {
        ++i;
        digits();
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == t.size();
}
