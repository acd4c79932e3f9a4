// Feeds arbitrary text to the script compiler: lexer, parser and resolver must answer every
// input with a program or a compile error, never a crash, a hang or a leak.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/script/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velora::script::Script script;
    script.compile(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
