#pragma once

#include <QByteArray>
#include <QStringList>
#include <optional>

// The lines the example scales of examples/scales send for a weight, for the simulator.
QStringList scaleFormats();
// The line (with its line end) that scale format `name` sends for a weight in kilograms, or
// none for an unknown format.
std::optional<QByteArray> scaleLine(const QString& name, double kg, bool stable);
