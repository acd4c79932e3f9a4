/*
 * Makes the scale reader parse each received line with a script: TNVKTeraziScript adds the host
 * function FindNumber, and TNVKTerazi passes the line to the script's function KGBUL and hands its
 * result to setKG. setParserStopped interrupts a running script on close and lets it run again on
 * Open. ConfigureTerazi reads the port settings and the script file name from the TERAZI section.
 */
#include "scale/nvkTerazi.h"

#include <charconv>
#include <string>

#include "settings/vlTools.h"

namespace {
const QString kFindNumberDeclaration = QStringLiteral("Function FindNumber(S: String): Real");
}

TNVKTeraziScript::TNVKTeraziScript() {
    // The base constructor cannot reach this override of installLib, so FindNumber is registered
    // here with the host's own engine.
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
            // Only the first comma or dot after a digit becomes the point; later separators, signs
            // and other characters are dropped, so "ST,GS +001.250kg" reads 1.25 and "-3,5" reads
            // 3.5.
            X += '.';
            point = true;
        }
    }
    // X is digits with at most one point after a digit, so it is numeric exactly when not empty.
    double value = 0;
    if (!X.empty()) std::from_chars(X.data(), X.data() + X.size(), value);
    return value;
}

TNVKTerazi::TNVKTerazi() : FTeraziScript(std::make_unique<TNVKTeraziScript>()) {}

// The port stops first, so the script is never freed under a running line.
TNVKTerazi::~TNVKTerazi() {
    close();
}

void TNVKTerazi::loadScript(const QString& F) {
    FTeraziScript->LoadFromFile(F);
}

void TNVKTerazi::FindKG(const QString& Str) {
    if (!FTeraziScript) return;
    // Errors the script raises are not caught here; they leave through ComPortRxChar's handler,
    // which drops the line and keeps the weight.
    setKG(FTeraziScript->call(QStringLiteral("KGBUL"), {Value(Str)}).toDouble());
}

void TNVKTerazi::setParserStopped(bool stopped) {
    if (stopped)
        FTeraziScript->Script().interrupt();
    else
        FTeraziScript->Script().resume();
}

void ConfigureTerazi(TNVKTerazi& terazi, TBaseReaderWriter& settings) {
    const int dataBit = settings.ReadInteger("TERAZI", "DATABIT", 8);
    const int stopBit = settings.ReadInteger("TERAZI", "STOPBIT", 1);
    const int baudRate = settings.ReadInteger("TERAZI", "BAUDRATE", 9600);
    const QString port = settings.ReadString("TERAZI", "PORT", "COM4");
    // Parity and flow control are always 0; without SCRIPTFILENAME the empty name matches no file,
    // so no script is loaded.
    terazi.setComData(port, baudRate, dataBit, stopBit, 0, 0);
    terazi.loadScript(settings.ReadString("TERAZI", "SCRIPTFILENAME", ""));
}
