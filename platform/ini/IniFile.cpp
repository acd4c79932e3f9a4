/*
 * Reads and writes INI settings while keeping every other line, each line's own break and the
 * file's encoding as found. Each call reads the file afresh into a Document, a list of lines with
 * their breaks. Sections and keys are found there in any letter case, the first match winning.
 * Writes change the Document in memory and store the whole file back through QSaveFile; reads hand
 * values back with one pair of surrounding quotes removed.
 */
#include "platform/ini/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/Exception.h"
#include "platform/files/FileNames.h"
#include "platform/text/CodePage.h"
#include "platform/text/NumberFormat.h"

namespace velora::ini {
namespace {

// A file starting with these bytes is read and written as UTF-16 LE; any other is read in the
// system code page.
const QByteArray kUtf16Bom("\xFF\xFE", 2);
const QString kNewLine = QStringLiteral("\r\n");

struct Line {
    QString text;
    QString end;  // the line's own break, kept as it was
};

// The file as lines, with the encoding it was read in.
struct Document {
    QList<Line> lines;
    bool utf16 = false;

    // A missing file is an empty document; one that exists but cannot be read is none.
    static std::optional<Document> read(const QString& fileName) {
        Document doc;
        QFile file(fileName);
        if (!file.exists()) return doc;
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        QByteArray bytes = file.readAll();
        QString text;
        if (bytes.startsWith(kUtf16Bom)) {
            doc.utf16 = true;
            text = QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(kUtf16Bom.size()));
        } else {
            text = text::CodePage::system().decode(bytes);
        }
        // Each of CR LF, lone CR and lone LF ends one line, so a, CR LF, b gives line a ending in
        // CR LF and line b with an empty end.
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != '\r' && text[i] != '\n') continue;
            const qsizetype breakLength = text[i] == '\r' && text.mid(i + 1, 1) == "\n" ? 2 : 1;
            doc.lines.append({text.mid(start, i - start), text.mid(i, breakLength)});
            i += breakLength - 1;
            start = i + 1;
        }
        // Trailing text without a break becomes a last line with an empty end, so bytes() writes
        // the file back unchanged.
        if (start < text.size()) doc.lines.append({text.mid(start), QString()});
        return doc;
    }

    QByteArray bytes() const {
        QString text;
        for (const Line& line : lines) text += line.text + line.end;
        // The BOM is written again only for a file that had one.
        if (utf16) return kUtf16Bom + QByteArray(QStringEncoder(QStringConverter::Utf16LE)(text));
        return text::CodePage::system().encode(text);
    }

    static std::optional<QString> sectionName(const QString& text) {
        const QString t = text.trimmed();
        if (!t.startsWith('[')) return std::nullopt;
        const qsizetype close = t.indexOf(']');
        // A missing ] takes the rest of the line, so [Main names Main; text after ] is ignored.
        return t.mid(1, close < 0 ? -1 : close - 1).trimmed();
    }

    // Key and raw value of a "key=value" line of a section.
    static std::optional<std::pair<QString, QString>> entry(const QString& text) {
        const qsizetype eq = text.indexOf('=');
        // Only the first = splits, so a=b=c gives key a and value b=c; lines beginning with ; are
        // comments.
        if (eq < 0 || text.trimmed().startsWith(';')) return std::nullopt;
        return std::pair(text.left(eq).trimmed(), text.mid(eq + 1).trimmed());
    }

    // Index of the header of the first section of that name, or -1.
    qsizetype findSection(const QString& section) const {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const auto name = sectionName(lines[i].text);
            if (name && name->compare(section, Qt::CaseInsensitive) == 0) return i;
        }
        return -1;
    }

    // Index one past the last line of the section whose header is at `header`.
    qsizetype sectionEnd(qsizetype header) const {
        qsizetype i = header + 1;
        while (i < lines.size() && !sectionName(lines[i].text)) ++i;
        return i;
    }

    qsizetype findKey(qsizetype header, const QString& key) const {
        for (qsizetype i = header + 1; i < sectionEnd(header); ++i) {
            const auto e = entry(lines[i].text);
            if (e && e->first.compare(key, Qt::CaseInsensitive) == 0) return i;
        }
        return -1;
    }

    void insertLine(qsizetype at, const QString& text) {
        // A last line without a break gets CR LF first, so the new line does not join it.
        if (at > 0 && lines[at - 1].end.isEmpty()) lines[at - 1].end = kNewLine;
        lines.insert(at, {text, kNewLine});
    }

    void set(const QString& section, const QString& key, const QString& value) {
        const qsizetype header = findSection(section);
        if (header < 0) {
            insertLine(lines.size(), '[' + section + ']');
            insertLine(lines.size(), key + '=' + value);
            return;
        }
        const qsizetype at = findKey(header, key);
        if (at >= 0) {
            // The key keeps its spelling in the file; spaces around = are dropped.
            lines[at].text = entry(lines[at].text)->first + '=' + value;
            return;
        }
        // Blank lines closing the section stay after the new key: with [A], x=1, a blank and [B],
        // the key goes in before the blank.
        qsizetype last = sectionEnd(header);
        while (last - 1 > header && lines[last - 1].text.trimmed().isEmpty()) --last;
        insertLine(last, key + '=' + value);
    }
};

QString unquoted(const QString& value) {
    // Only one matching pair is removed: 'abc' gives abc, while a value opening with a double
    // quote and closing with a single one stays.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

}  // namespace

QString IniFile::fileName() const {
    // Resolved on every call, so a file renamed in another letter case is still found.
    return files::findIgnoringCase(path_);
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    // An unreadable file reads as empty, so each key falls back to its default.
    const Document doc = Document::read(fileName()).value_or(Document());
    const qsizetype header = doc.findSection(section);
    if (header < 0) return std::nullopt;
    const qsizetype at = doc.findKey(header, key);
    if (at < 0) return std::nullopt;
    // Values longer than kMaxValueLength are cut to that length.
    return unquoted(Document::entry(doc.lines[at].text)->second).left(kMaxValueLength);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    return value(section, key).value_or(def);
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    const auto text = value(section, key);
    // A missing key or a value that parseInteger rejects gives def.
    return text ? text::parseInteger(*text).value_or(def) : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    // Any non-zero integer is true; writeBool stores 1 or 0.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

QStringList IniFile::keys(const QString& section) const {
    const Document doc = Document::read(fileName()).value_or(Document());
    QStringList names;
    const qsizetype header = doc.findSection(section);
    if (header < 0) return names;
    // Keys come in file order, duplicates included.
    for (qsizetype i = header + 1; i < doc.sectionEnd(header); ++i)
        if (const auto e = Document::entry(doc.lines[i].text)) names.append(e->first);
    return names;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const QString name = fileName();
    const auto failed = [&] {
        return Exception(
            QStringLiteral("Unable to write to %1").arg(QFileInfo(name).absoluteFilePath()));
    };
    // A file that cannot be read is not rewritten: that would lose its other lines.
    std::optional<Document> doc = Document::read(name);
    if (!doc) throw failed();
    doc->set(section, key, value);
    // Written whole through a temporary file, so a power cut never leaves half a settings file;
    // in a folder that refuses new files the file itself is rewritten.
    QSaveFile file(name);
    file.setDirectWriteFallback(true);
    // Any failure to open, write or commit throws with the file's absolute path.
    if (!file.open(QIODevice::WriteOnly) || file.write(doc->bytes()) < 0 || !file.commit())
        throw failed();
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace velora::ini
