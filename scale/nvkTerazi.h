#pragma once

#include <memory>

#include "scale/Terazi.h"
#include "scale/nvkScript.h"

class TBaseReaderWriter;

// The host of the scale script: the host functions of TNVKScript and FindNumber, which pulls
// the weight out of a line from the scale.
class TNVKTeraziScript : public TNVKScript {
public:
    TNVKTeraziScript();

    Value CallMethod(const QString& MethodName, ValueList& Params) override;
    void installLib(velora::script::Script* R) override;

    // The digits of S joined into one number; the first "," or "." after a digit is the
    // decimal point, later ones are dropped, and signs and letters are ignored. 0 when no number.
    static double FindNumber(const QString& S);
};

// The scale reader whose parser is the shop's scale script: every line goes to its KGBUL.
class TNVKTerazi : public TTerazi {
public:
    TNVKTerazi();
    ~TNVKTerazi() override;

    // Loads and compiles the script file; a missing file leaves the reader without a parser.
    void loadScript(const QString& F);
    // KGBUL of the line, with one script for the reader's life, so its globals persist. A result
    // that is no number (Null when there is no KGBUL) raises, and the line is dropped.
    void FindKG(const QString& Str) override;

    TNVKTeraziScript& script() { return *FTeraziScript; }

protected:
    void setParserStopped(bool stopped) override;

private:
    std::unique_ptr<TNVKTeraziScript> FTeraziScript;
};

// Gives a reader the line settings and the script of section TERAZI, as the terminal does:
// PORT ("COM4"), BAUDRATE (9600), DATABIT (8), STOPBIT (1), no parity, no flow control, and
// SCRIPTFILENAME.
void ConfigureTerazi(TNVKTerazi& terazi, TBaseReaderWriter& settings);
