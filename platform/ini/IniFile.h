#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace velora::ini {

// An INI file read and written by the rules of the Windows private-profile functions:
// - section and key names match without regard to letter case; the first of a name counts;
// - blanks around a key and a value are dropped, and one pair of enclosing quotes (" or ');
// - at most 2047 characters of a value are read; a key with an empty value reads as empty;
// - a write replaces the value where the key stands and leaves every other line as it is;
// - a file that starts with the UTF-16 byte-order mark is UTF-16LE, any other one is in the
//   system's 8-bit code page;
// - the file name matches an existing file in any letter case.
// Nothing is cached: every call reads the file anew, so a write is seen by the next read.
class IniFile {
public:
    static constexpr int kMaxValueLength = 2047;

    explicit IniFile(QString path) : path_(std::move(path)) {}

    // The file this accessor reads: an existing one of that name in any letter case.
    QString fileName() const;

    std::optional<QString> value(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& def) const;
    // Decimal with an optional sign, or hexadecimal after "0x" or "$"; anything else is `def`.
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    // The key names of a section, in file order; empty for a missing section.
    QStringList keys(const QString& section) const;

    // Throws velora::Exception "Unable to write to <full path>" when the system refuses.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

private:
    QString path_;
};

}  // namespace velora::ini
