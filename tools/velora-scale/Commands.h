#pragma once

#include <QStringList>

// The commands of the technician's scale tool; each returns the process's exit status.
int testCommand(const QStringList& args);
int simulateCommand(const QStringList& args);
int monitorCommand(const QStringList& args);
