#pragma once

#include <QByteArray>
#include <QStringList>

// The commands of the back office's feed tool; each returns the process's exit status.
int sendCommand(const QStringList& args);
int makeCommand(const QStringList& args);
