/*
 * Turns a JSON array of objects into rows of a TDataSet whose field list was set up by
 * StagingTable. ConvertArray finds the named member and borrows each field's name as Latin-1
 * bytes. appendRows then walks the array, flattening nested arrays, and fills each row column by
 * column through convert. convert reads a value through its text, so a number reaches it only when
 * the document kept numbers as strings. Rows appended before a throw stay in the table.
 */
#include "feed/JsonTable.h"

#include <QLocale>

#include "platform/Exception.h"
#include "platform/text/NumberFormat.h"

namespace {

[[noreturn]] void invalidCast() {
    throw velora::Exception(QStringLiteral("Invalid class typecast"));
}

// A value's text: a string's content, a number's literal, true or false; nothing for the rest.
QString textOf(const rapidjson::Value& v) {
    if (v.IsString()) return QString::fromUtf8(v.GetString(), qsizetype(v.GetStringLength()));
    if (v.IsBool()) return v.GetBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// A signed decimal integer of 32 bits, or 0.
int integerOf(const QString& text) {
    // Accepts an optional sign followed only by digits; empty text, a lone sign or any other
    // character gives 0. The loop stops only past 2147483648, so -2147483648 fits, while
    // 2147483648 without a minus gives 0.
    qsizetype i = 0;
    const bool negative = text.startsWith('-');
    if (negative || text.startsWith('+')) i = 1;
    if (i == text.size()) return 0;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i].unicode() - '0');
        if (value > 2147483648LL) return 0;
    }
    value = negative ? -value : value;
    return value > 2147483647LL ? 0 : int(value);
}

QVariant convert(const StagingColumn& column, const rapidjson::Value& v) {
    if (v.IsNull()) return {};
    const QString text = textOf(v);
    switch (column.type) {
        case ftWideString:
            // The length is counted in UTF-16 code units of the QString.
            if (text.size() > column.size)
                throw velora::Exception(
                    QStringLiteral("Variable length column [%1] overflow. Value length - [%2], "
                                   "column maximum length - [%3]")
                        .arg(QLatin1String(column.name))
                        .arg(text.size())
                        .arg(column.size));
            return text;
        case ftInteger:
            return integerOf(text);
        case ftFloat:
            if (const auto d = velora::text::parseFloat(text)) return *d;
            throw velora::Exception(
                QStringLiteral("'%1' is not a valid floating point value").arg(text));
        default:
            // Any other type is read as Base64 text, so a value that is not a string, such as a
            // number, is rejected.
            if (!v.IsString()) invalidCast();
            return QByteArray::fromBase64(text.toLatin1());
    }
}

void appendRows(const rapidjson::Value& array, TDataSet& table,
                const std::vector<StagingColumn>& columns) {
    for (const rapidjson::Value& element : array.GetArray()) {
        if (element.IsArray()) {
            appendRows(element, table, columns);
            continue;
        }
        if (!element.IsObject()) invalidCast();
        QVariantList row;
        for (const StagingColumn& column : columns) {
            const auto member = element.FindMember(column.name);  // the first member of that name
            // A missing member gives a null cell, so every row has one entry per column, in field
            // order.
            row.append(member == element.MemberEnd() ? QVariant() : convert(column, member->value));
        }
        table.Rows.append(std::move(row));
    }
}

std::vector<StagingColumn> columnsOf(const TDataSet& table) {
    std::vector<StagingColumn> columns;
    for (const TFieldDef& f : table.Fields) columns.push_back({nullptr, f.type, f.size});
    return columns;
}

}  // namespace

TDataSet StagingTable(std::initializer_list<StagingColumn> columns) {
    TDataSet table;
    for (const StagingColumn& c : columns) {
        TFieldDef def;
        def.name = QLatin1String(c.name);
        def.type = c.type;
        def.size = c.size;
        table.Fields.append(def);
    }
    return table;
}

void ConvertArray(const rapidjson::Value& object, const char* name, TDataSet& table) {
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd())
        throw velora::Exception(QStringLiteral("JSON Value Uninformed."));
    if (!member->value.IsArray()) invalidCast();
    std::vector<StagingColumn> columns = columnsOf(table);
    std::vector<QByteArray> names;
    for (const TFieldDef& f : table.Fields) names.push_back(f.name.toLatin1());
    // All names are stored before any pointer is taken, and they live until appendRows returns, so
    // the borrowed pointers stay valid throughout.
    for (size_t i = 0; i < columns.size(); ++i) columns[i].name = names[i].constData();
    appendRows(member->value, table, columns);
}
