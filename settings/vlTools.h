#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace velora::ini {
class IniFile;
}

// The settings reader/writer. Every read goes to the file, so nothing is ever stale.
class TBaseReaderWriter {
public:
    virtual ~TBaseReaderWriter() = default;

    virtual QString ReadString(const QString& grpName, const QString& itemName,
                               const QString& Def) = 0;
    virtual int ReadInteger(const QString& grpName, const QString& itemName, int Def) = 0;
    virtual bool ReadBool(const QString& grpName, const QString& itemName, bool Def) = 0;
    // Fills Strings with the key names of section grpName, in file order.
    virtual void ReadSections(const QString& grpName, QStringList& Strings) = 0;
    virtual void WriteString(const QString& grpName, const QString& itemName,
                             const QString& Value) = 0;
    virtual void WriteInteger(const QString& grpName, const QString& itemName, int Value) = 0;
    virtual void WriteBool(const QString& grpName, const QString& itemName, bool Value) = 0;
};

class TIniReaderWriter : public TBaseReaderWriter {
public:
    // Touches nothing: the file is read or written only by the operations.
    explicit TIniReaderWriter(const QString& FIniFileName);
    ~TIniReaderWriter() override;

    QString ReadString(const QString& grpName, const QString& itemName,
                       const QString& Def) override;
    int ReadInteger(const QString& grpName, const QString& itemName, int Def) override;
    bool ReadBool(const QString& grpName, const QString& itemName, bool Def) override;
    void ReadSections(const QString& grpName, QStringList& Strings) override;
    void WriteString(const QString& grpName, const QString& itemName,
                     const QString& Value) override;
    void WriteInteger(const QString& grpName, const QString& itemName, int Value) override;
    void WriteBool(const QString& grpName, const QString& itemName, bool Value) override;

private:
    std::unique_ptr<velora::ini::IniFile> FIniFile;
};

// The folder of the running program's executable, ending in "/".
QString BaseDir();

// The shared reader/writer of the settings file "Velora.Dat" in BaseDir, made on first use and
// kept until the program ends. User-interface thread only.
TBaseReaderWriter& ReaderWriter();

// The decimal digits of I brought to exactly Cnt characters: cut at the right when too long,
// padded with "0" on the left (Yon 0) or on the right (any other Yon) when too short.
QString AddZero(int I, int Cnt, int Yon);

// AValue rounded to ADigit decimals in 80-bit arithmetic; an exact half goes toward the integer
// part, and negative values are cut toward zero.
long double RoundToNearest(long double AValue, int ADigit);

// Makes BaseDir answer another folder while it lives, so that tests can give a program's logic
// a folder of its own. The shared reader/writer follows the folder.
class ScopedBaseDir {
public:
    explicit ScopedBaseDir(const QString& folder);
    ~ScopedBaseDir();
    ScopedBaseDir(const ScopedBaseDir&) = delete;
    ScopedBaseDir& operator=(const ScopedBaseDir&) = delete;

private:
    QString previous_;
};
