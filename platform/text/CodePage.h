#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <array>

namespace velora::text {

// An 8-bit code page: every byte is one character. The database's character set and the
// settings and script files of the shop use one; Windows-1254 unless the locale names another.
class CodePage {
public:
    // A single-byte code page known to the C library's converter ("CP1254", "ISO-8859-9").
    // Throws velora::Exception when the name is unknown or not a single-byte code page.
    static CodePage named(const QString& name);

    // The code page for a locale name such as "tr_TR.ISO-8859-9": its codeset when that is a
    // single-byte code page other than ASCII, Windows-1254 otherwise (UTF-8, ASCII, none).
    static CodePage forLocale(const QString& localeName);

    // This machine's code page, from LC_ALL, LC_CTYPE or LANG, determined once.
    static const CodePage& system();

    const QString& name() const { return name_; }
    QString decode(QByteArrayView bytes) const;
    // Characters the code page lacks become '?', as the Windows conversion does.
    QByteArray encode(QStringView text) const;

private:
    CodePage() = default;

    QString name_;
    std::array<char16_t, 256> toUnicode_{};
    QHash<char16_t, char> fromUnicode_;
};

}  // namespace velora::text
