#include "scale/nvkTerazi.h"

#include <charconv>
#include <string>

namespace {
const QString kFindNumberDeclaration = QStringLiteral("Function FindNumber(S: String): Real");
}

TNVKTeraziScript::TNVKTeraziScript() {
    AddMethodToScript(kFindNumberDeclaration);
}

void TNVKTeraziScript::installLib(velora::script::Script* R) {
    TNVKScript::installLib(R);
    AddMethodToScript(kFindNumberDeclaration, R);
}

Value TNVKTeraziScript::CallMethod(const QString& MethodName, ValueList& Params) {
    if (MethodName.compare(QLatin1String("FINDNUMBER"), Qt::CaseInsensitive) == 0)
        return Value(FindNumber(Params.at(0).toString()));
    return TNVKScript::CallMethod(MethodName, Params);
}

double TNVKTeraziScript::FindNumber(const QString& S) {
    std::string X;
    X.reserve(size_t(S.size()));
    bool point = false;
    for (const QChar c : S) {
        if (c >= '0' && c <= '9') {
            X += char(c.unicode());
        } else if ((c == ',' || c == '.') && !X.empty() && !point) {
            X += '.';
            point = true;
        }
    }
    // X is digits with at most one point after a digit, so it is numeric exactly when not empty.
    double value = 0;
    if (!X.empty()) std::from_chars(X.data(), X.data() + X.size(), value);
    return value;
}
