#pragma once

#include "scale/nvkScript.h"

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
