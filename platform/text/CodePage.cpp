/*
 * Builds the byte tables of an 8-bit code page with iconv and converts through them. named()
 * decodes each byte once into toUnicode_ and inverts that into fromUnicode_. decode() and encode()
 * then only index those tables, one character per byte.
 */
#include "platform/text/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/Exception.h"

namespace velora::text {
namespace {

const char* const kDefaultCodePage = "CP1254";

// Decodes one byte through iconv: the character, 0 for a byte the code page leaves undefined,
// or -1 when the byte is only the start of a longer sequence (a multi-byte code page).
int decodeByte(iconv_t cd, unsigned char byte) {
    char in[1] = {static_cast<char>(byte)};
    char16_t out[2] = {};
    char* inPtr = in;
    size_t inLeft = 1;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    // Resets the converter's shift state so that each byte is decoded on its own.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return errno == EINVAL ? -1 : 0;
    // Only a single UTF-16 unit counts; nothing written, or a surrogate pair, gives -1.
    return outLeft == sizeof out - sizeof(char16_t) ? out[0] : -1;
}

bool isAsciiOrUnicode(const QString& codeset) {
    // "ANSI_X3.4-1968" normalizes to "ANSIX3.41968"; an empty codeset, from a locale with no dot,
    // also counts.
    const QString c = codeset.toUpper().remove('-').remove('_');
    return c.isEmpty() || c.startsWith("UTF") || c == "ANSIX3.41968" || c == "ASCII" ||
           c == "USASCII" || c == "646";
}

}  // namespace

CodePage CodePage::named(const QString& name) {
    std::unique_ptr<void, int (*)(iconv_t)> cd(iconv_open("UTF-16LE", name.toLatin1().constData()),
                                               iconv_close);
    if (cd.get() == reinterpret_cast<iconv_t>(-1))
        throw Exception(QStringLiteral("Unknown code page %1.").arg(name));
    CodePage page;
    page.name_ = name;
    for (int byte = 0; byte < 256; ++byte) {
        const int ch = decodeByte(cd.get(), static_cast<unsigned char>(byte));
        // Bytes below 0x80 must decode to themselves, which rejects pages that are not
        // ASCII-based.
        if (ch < 0 || (byte < 0x80 && ch != byte))
            throw Exception(QStringLiteral("%1 is not an 8-bit code page.").arg(name));
        // Bytes the code page leaves undefined keep their own value, so every byte round-trips.
        page.toUnicode_[byte] = static_cast<char16_t>(ch == 0 ? byte : ch);
    }
    // Filled downwards so that when two bytes decode to one character, the lower byte is the one
    // encode() writes.
    for (int byte = 255; byte >= 0; --byte)
        page.fromUnicode_.insert(page.toUnicode_[byte], static_cast<char>(byte));
    return page;
}

CodePage CodePage::forLocale(const QString& localeName) {
    QString codeset = localeName.section('.', 1).section('@', 0, 0);
    if (!isAsciiOrUnicode(codeset)) {
        try {
            return named(codeset);
        } catch (const Exception&) {
            // A multi-byte or unknown codeset: the shop's files still use the Turkish page.
        }
    }
    return named(kDefaultCodePage);
}

const CodePage& CodePage::system() {
    // The first variable that is set and non-empty decides, even when its codeset then falls back
    // to the default; the static is initialized once.
    static const CodePage page = [] {
        for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* value = std::getenv(var);
            if (value && *value) return forLocale(QString::fromLocal8Bit(value));
        }
        return forLocale(QString());
    }();
    return page;
}

QString CodePage::decode(QByteArrayView bytes) const {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char byte : bytes) *out++ = QChar(toUnicode_[static_cast<unsigned char>(byte)]);
    return text;
}

QByteArray CodePage::encode(QStringView text) const {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // A surrogate pair is one character and yields one byte, looked up by its high half.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        bytes.append(fromUnicode_.value(ch.unicode(), '?'));
    }
    return bytes;
}

}  // namespace velora::text
