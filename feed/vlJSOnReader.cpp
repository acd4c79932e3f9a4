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
    const QByteArray utf8 = decode(M).toUtf8();
    rapidjson::Document document;
    document.Parse<rapidjson::kParseNumbersAsStringsFlag>(utf8.constData(), size_t(utf8.size()));
    if (document.HasParseError() || !document.IsObject())
        throw velora::Exception(QStringLiteral("The catalogue message is not a JSON object."));
    processJSON(document);
}

void TVLJSOnReader::processJSON(const rapidjson::Value&) {}
