#include "scale/nvkTerazi.h"

#include "platform/text/NumberFormat.h"

namespace {
const QString kFindNumberDeclaration = QStringLiteral("Function FindNumber(S: String): Real");
}

TNVKTeraziScript::TNVKTeraziScript() { AddMethodToScript(kFindNumberDeclaration); }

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
    QString X;
    for (const QChar c : S) {
        if (c >= '0' && c <= '9') X += c;
        else if ((c == ',' || c == '.') && !X.isEmpty() && !X.contains('.')) X += '.';
    }
    if (!IsNumeric(X)) return 0;
    return velora::text::parseFloat(X, QLocale::c()).value_or(0);
}
