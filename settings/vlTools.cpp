/*
 * Implements the settings reader/writer over an ini file and keeps one shared instance, created
 * lazily in BaseDir. BaseDir comes from the executable's link in /proc unless a ScopedBaseDir has
 * put another folder in its place. It also holds two formatting helpers, for zero padding and
 * decimal rounding.
 */
#include "settings/vlTools.h"

#include <QDir>
#include <cmath>
#include <filesystem>

#include "platform/ini/IniFile.h"

namespace {

// The shared reader/writer; user-interface thread only, so unguarded.
std::unique_ptr<TIniReaderWriter> FReaderWriter;
// The folder a ScopedBaseDir put in place of the program's own, or empty.
QString baseDirOverride;

// Adds the trailing "/" only when it is missing, so "a/" and "a" both give "a/".
QString withDelimiter(QString folder) {
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

}  // namespace

TIniReaderWriter::TIniReaderWriter(const QString& FIniFileName)
    : FIniFile(std::make_unique<velora::ini::IniFile>(FIniFileName)) {}

TIniReaderWriter::~TIniReaderWriter() = default;

QString TIniReaderWriter::ReadString(const QString& grpName, const QString& itemName,
                                     const QString& Def) {
    return FIniFile->readString(grpName, itemName, Def);
}

int TIniReaderWriter::ReadInteger(const QString& grpName, const QString& itemName, int Def) {
    return FIniFile->readInteger(grpName, itemName, Def);
}

bool TIniReaderWriter::ReadBool(const QString& grpName, const QString& itemName, bool Def) {
    return FIniFile->readBool(grpName, itemName, Def);
}

void TIniReaderWriter::ReadSections(const QString& grpName, QStringList& Strings) {
    Strings = FIniFile->keys(grpName);
}

void TIniReaderWriter::WriteString(const QString& grpName, const QString& itemName,
                                   const QString& Value) {
    FIniFile->writeString(grpName, itemName, Value);
}

void TIniReaderWriter::WriteInteger(const QString& grpName, const QString& itemName, int Value) {
    FIniFile->writeInteger(grpName, itemName, Value);
}

void TIniReaderWriter::WriteBool(const QString& grpName, const QString& itemName, bool Value) {
    FIniFile->writeBool(grpName, itemName, Value);
}

// Reads the /proc link on every call while no override is set. std::filesystem::read_symlink
// throws filesystem_error if the link cannot be read.
QString BaseDir() {
    if (!baseDirOverride.isEmpty()) return baseDirOverride;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    return withDelimiter(QString::fromStdString(exe.parent_path().string()));
}

// Once made, the instance is kept until a ScopedBaseDir resets it. References taken before that
// reset must not be used afterwards.
TBaseReaderWriter& ReaderWriter() {
    if (!FReaderWriter)
        FReaderWriter = std::make_unique<TIniReaderWriter>(BaseDir() + "Velora.Dat");
    return *FReaderWriter;
}

// Worked numbers: I=42, Cnt=5 gives "00042" with Yon 0 and "42000" otherwise; I=12345, Cnt=3 gives
// "123"; a negative Cnt gives "".
QString AddZero(int I, int Cnt, int Yon) {
    const QString S = QString::number(I);
    if (S.size() > Cnt) return S.left(std::max(Cnt, 0));
    const QString Z(Cnt - S.size(), '0');
    return Yon == 0 ? Z + S : S + Z;
}

// Worked numbers: 2.347 with 2 digits gives F=34.7 and N=34; 0.7 > 0.3 makes N=35, so the result
// is 2.35. 2.996 gives N=100, which equals P and returns 3. For negative values F-N is never
// positive, so N is never raised.
long double RoundToNearest(long double AValue, int ADigit) {
    const long double whole = std::trunc(AValue);
    const long double fraction = AValue - whole;  // keeps the sign of AValue
    if (fraction == 0) return AValue;
    const long double P = std::pow(10.0L, ADigit);
    const long double F = fraction * P;
    long double N = std::trunc(F);
    if (F - N > (N + 1) - F) N = N + 1;
    if (N == P) return whole + 1;
    return whole + N / P;
}

// The previous override is saved so that nested scopes restore the outer folder. A relative folder
// is resolved against the current directory. Resetting the instance makes the next ReaderWriter()
// open Velora.Dat in the new folder.
ScopedBaseDir::ScopedBaseDir(const QString& folder) : previous_(baseDirOverride) {
    baseDirOverride = withDelimiter(QDir(folder).absolutePath());
    FReaderWriter.reset();
}

// Restores the outer folder and drops the instance again, so the next use reopens the file there.
ScopedBaseDir::~ScopedBaseDir() {
    baseDirOverride = previous_;
    FReaderWriter.reset();
}
