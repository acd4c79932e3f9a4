#pragma once

#include <QString>

namespace velora::files {

// The shop's files are named as on Windows, where "Velora.Dat" and "VELORA.DAT" are one file.
// Returns the existing file in the folder of `path` whose name equals the name of `path` in any
// letter case (the exact spelling first), or `path` itself when there is none.
QString findIgnoringCase(const QString& path);

}  // namespace velora::files
