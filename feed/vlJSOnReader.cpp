#include "feed/vlJSOnReader.h"

#include <QStringDecoder>

#include "platform/Exception.h"
#include "platform/text/CodePage.h"

QString TVLJSOnReader::decode(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringConverter::Utf16BE)(bytes.mid(2));
    return velora::text::CodePage::system().decode(bytes);
}

void TVLJSOnReader::processStream(const QByteArray& M) {
    if (M.isEmpty()) return;
    // UTF-8 is parsed as it came; other encodings are turned into UTF-8 first. The parser works
    // in place, so the tree's texts stay in this one buffer instead of being copied again.
    QByteArray utf8 = M.startsWith("\xEF\xBB\xBF") ? M.mid(3) : decode(M).toUtf8();
    rapidjson::Document document;
    document.ParseInsitu<rapidjson::kParseNumbersAsStringsFlag>(utf8.data());
    if (document.HasParseError() || !document.IsObject())
        throw velora::Exception(QStringLiteral("The catalogue message is not a JSON object."));
    processJSON(document);
}

void TVLJSOnReader::processJSON(const rapidjson::Value&) {}
