#include "settings/Tools.h"

void Error(const QString& /*Baslik*/, const QString& /*mesaj*/) {}
