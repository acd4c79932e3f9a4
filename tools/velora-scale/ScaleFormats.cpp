/*
 * Builds the exact bytes each simulated scale protocol sends for one weight. Each branch formats
 * through QString::asprintf and converts to Latin-1, so every character becomes one byte.
 */
#include "ScaleFormats.h"

#include <cmath>

namespace {

// Named printf but local to this file; it takes any arguments asprintf accepts.
QByteArray printf(const char* format, auto... args) {
    return QString::asprintf(format, args...).toLatin1();
}

char sign(double kg) {
    return kg < 0 ? '-' : '+';
}

}  // namespace

QStringList scaleFormats() {
    return {"streaming", "mt-sics", "toledo-8217", "cas", "dibal"};
}

std::optional<QByteArray> scaleLine(const QString& name, double kg, bool stable) {
    const double magnitude = std::fabs(kg);
    if (name == "streaming")
        return printf("%s,GS,%c%07.3fkg\r\n", stable ? "ST" : "US", sign(kg), magnitude);
    if (name == "mt-sics") return printf("S %c %10.3f kg\r\n", stable ? 'S' : 'D', kg);
    if (name == "toledo-8217") {
        // A moving or negative weight is answered with a status byte instead of the weight.
        if (!stable || kg < 0) return printf("\x02?%c\r", stable ? 'D' : 'B');
        return printf("\x02%06.3f\r", kg);
    }
    if (name == "cas") return printf("%s,GS,1A,%8.3fkg\r\n", stable ? "ST" : "US", kg);
    if (name == "dibal") {
        if (!stable) return QByteArray("\x02WE\x03\r\n");
        // Sends whole grams. For example 1.2345 kg gives lround(1234.5) = 1235, so the line
        // carries "W+0001235" between STX and ETX.
        return printf("\x02W%c%07ld\x03\r\n", sign(kg), std::lround(magnitude * 1000));
    }
    return std::nullopt;
}
