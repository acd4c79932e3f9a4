/*
 * Checks the exact SQL text that TFireBirdTable builds from its field list: CREATE TABLE
 * statements for catalogue tables and hand-made lists, SELECT limits, literals, and INSERT and
 * UPDATE statements filled from a one-row TDataSet. Each test fills the field list, calls a
 * builder such as CreateTableSQL, InsertSQL or UpdateSQL, then compares Text(), line breaks
 * included. The helpers build column descriptions, one-row datasets and a builder for another
 * server kind.
 */
#include <gtest/gtest.h>

#include "localdb/DBTools.h"
#include "localdb/TablolarDatabase.h"
#include "platform/Exception.h"
#include "support/Printers.h"

namespace {

// A builder of a server kind other than Firebird, for the rules that differ.
class OtherServerTable : public TFireBirdTable {
public:
    // Sets the server kind before any field is added, so the statements built later follow that
    // kind's rules.
    explicit OtherServerTable(sserverType kind) { FServerType = kind; }
};

TFieldDef def(const char* name, TFieldType type, int size = 0) {
    TFieldDef d;
    d.name = name;
    d.type = type;
    d.size = size;
    return d;
}

// First places the cursor on the single row, so field reads in the tests see its values.
TDataSet oneRow(QList<TFieldDef> fields, QVariantList values) {
    TDataSet ds;
    ds.Fields = std::move(fields);
    ds.Rows.append(std::move(values));
    ds.First();
    return ds;
}

}  // namespace

TEST(TFireBirdTable, CreateTableOfTheCatalogue) {
    TFireBirdTable t;
    TFireBirdTables schema;
    // Each column gets its own line followed by a blank one, and string columns carry the WIN1254
    // character set and PXW_TURK collation.
    schema.CreateTBLBARKODFields(t);
    t.CreateTableSQL(true);
    EXPECT_EQ(t.Text(),
              "Create Table TBLBARKOD(\r\n\r\n"
              "ID INTEGER,\r\n\r\n"
              "BIRIMID INTEGER,\r\n\r\n"
              "STOKID INTEGER,\r\n\r\n"
              "BARKOD VARCHAR (20) CHARACTER SET WIN1254 COLLATE PXW_TURK)\r\n\r\n");
    schema.CreateTBLSTOKLARFields(t);
    t.CreateTableSQL(true);
    EXPECT_TRUE(
        t.Text().contains("STOKKODU VARCHAR (50) CHARACTER SET WIN1254 COLLATE PXW_TURK,\r\n\r\n"));
    EXPECT_TRUE(t.Text().contains("SATKDV DECIMAL(18, 4),\r\n\r\n"));
    EXPECT_TRUE(t.Text().endsWith("RESIM BLOB SUB_TYPE BINARY SEGMENT SIZE 5)\r\n\r\n"));
}

// Worked rules: an empty list gives empty text; a calculated column is left out without a dangling
// comma; only the first autoinc column is written, as the key; on Firebird the quoted string
// default is dropped but the integer one kept; SQL Server doubles the quote and adds a separate
// Primary Key clause; a temporary table is uppercased, recreated as global and keeps rows on
// commit.
TEST(TFireBirdTable, CreateTableRules) {
    struct Case {
        const char* name;
        sserverType kind;
        std::vector<TBaseField> fields;
        bool temp;
        const char* expected;
    } cases[] = {
        {"empty list", sserverType::ssFirebird, {}, false, ""},
        {"calculated last",
         sserverType::ssFirebird,
         {{"A", ftInteger, 0, 0, "", fkData, true, true},
          {"C", ftInteger, 0, 0, "", fkCalculated, true, true}},
         false,
         "Create Table t(\r\n\r\nA INTEGER)\r\n\r\n"},
        {"two autoinc",
         sserverType::ssFirebird,
         {{"K", ftAutoInc, 0, 0, "", fkData, true, true},
          {"L", ftAutoInc, 0, 0, "", fkData, true, true}},
         false,
         "Create Table t(\r\n\r\nK INTEGER NOT NULL  PRIMARY KEY )\r\n\r\n"},
        {"quote in a default, Firebird",
         sserverType::ssFirebird,
         {{"W", ftWideString, 5, 0, "O'x", fkData, true, true},
          {"N", ftInteger, 0, 0, "7", fkData, true, true}},
         false,
         "Create Table t(\r\n\r\nW VARCHAR (5) CHARACTER SET WIN1254 COLLATE PXW_TURK,\r\n\r\nN "
         "INTEGER DEFAULT 7)\r\n\r\n"},
        {"quote in a default, SQL Server with a key",
         sserverType::ssMSSQL,
         {{"K", ftAutoInc, 0, 0, "", fkData, true, true},
          {"W", ftWideString, 5, 0, "O'x", fkData, true, true}},
         false,
         "Create Table t(\r\n\r\nK INTEGER NOT NULL ,\r\n\r\nW VARCHAR (5) CHARACTER SET WIN1254 "
         "COLLATE PXW_TURK "
         "DEFAULT 'O''x', Primary Key (K)) On [PRIMARY]\r\n\r\n"},
        {"temporary table",
         sserverType::ssFirebird,
         {{"D", ftDateTime, 0, 0, "", fkData, true, true},
          {"M", ftMemo, 0, 0, "", fkData, true, true}},
         true,
         "ReCreate Global Temporary Table T(\r\n\r\nD TIMESTAMP ,\r\n\r\n"
         "M BLOB SUB_TYPE TEXT SEGMENT SIZE 5 CHARACTER SET WIN1254 COLLATE PXW_TURK)\r\n\r\n"
         "ON COMMIT PRESERVE ROWS;\r\n\r\n"},
    };
    for (const Case& c : cases) {
        OtherServerTable t(c.kind);
        t.TableName = "t";
        t.TempTable = c.temp;
        for (const TBaseField& f : c.fields)
            t.FieldList().AddField(f.fName, f.fType, f.fKind, f.fSize, f.fDecimal, f.fDefValue,
                                   true, true);
        t.CreateTableSQL(true);
        EXPECT_EQ(t.Text(), c.expected) << c.name;
    }
}

TEST(TFireBirdTable, TextFunctions) {
    TFireBirdTable t;
    // FIRST n goes after the SELECT keyword in any letter case, next to the space already there,
    // hence two spaces; other statements come back unchanged.
    EXPECT_EQ(t.LimitedSelect("Select * from TBLBARKOD", 1), "Select  FIRST 1 * from TBLBARKOD");
    EXPECT_EQ(t.LimitedSelect("update x set y = 1", 1), "update x set y = 1");
    EXPECT_EQ(t.LimitedSelect("  sElEcT A from B", 25), "  sElEcT  FIRST 25 A from B");
    t.TableName = "tmp";
    EXPECT_EQ(t.DropTableText(), "Drop Table tmp;");
    t.TempTable = true;
    EXPECT_EQ(t.FullTableName(), "TMP");
    EXPECT_EQ(t.WithIsNull("A", "0"), "Coalesce(A,0)");
    EXPECT_EQ(t.BoolValueToStr("0"), "0");
    EXPECT_EQ(t.BoolValueToStr("false"), "0");
    EXPECT_EQ(t.BoolValueToStr("yes"), "1");
    const QDateTime when(QDate(2024, 12, 31), QTime(13, 5, 9));
    // Dates are day.month.year with dots; passing true adds hours, minutes and seconds.
    EXPECT_EQ(t.DateToStr(when, false), "31.12.2024");
    EXPECT_EQ(t.DateToStr(when, true), "31.12.2024 13:05:09");
}

TEST(TFireBirdTable, InsertAndUpdate) {
    TFireBirdTable t;
    t.TableName = "TBLSTOKLAR";
    t.FieldList().AddField("ID", ftAutoInc, fkData, 0, 0, "", true, true);
    t.FieldList().AddField("CINSI", ftWideString, fkData, 50, 0, "", true, true);
    t.FieldList().AddField("FIYAT", ftFloat, fkData, 0, 4, "", true, true);
    t.FieldList().AddField("VAR", ftBoolean, fkData, 0, 0, "", true, true);
    // GUN's last flag is false: it is still inserted but is left out of the UPDATE below.
    t.FieldList().AddField("GUN", ftDate, fkData, 0, 0, "", true, false);
    const TDataSet ds =
        oneRow({def("ID", ftInteger), def("CINSI", ftWideString, 50), def("FIYAT", ftFloat),
                def("VAR", ftWideString, 5), def("GUN", ftDate)},
               {7, "O'Neil", 1234.5, "True", QDate(2024, 1, 2)});
    // ID becomes the largest ID plus one, the quote in the name is doubled, the float takes eight
    // decimals, the text "True" becomes 1, and X comes last with its value.
    t.InsertSQL(ds, "X", "1");
    EXPECT_EQ(t.Text(),
              "INSERT INTO TBLSTOKLAR(ID, CINSI, FIYAT, VAR, GUN, X) VALUES((Select "
              "COALESCE(Max(ID), 0) + 1 From "
              "TBLSTOKLAR), 'O''Neil', 1234.50000000, 1, '02.01.2024', 1)\r\n");
    // Assignments are joined by a carriage return and a comma, and the extra clause follows after
    // ", ".
    t.UpdateSQL(ds, "Y = 2");
    EXPECT_EQ(t.Text(),
              "UPDATE TBLSTOKLAR SET ID = 7\r,CINSI = 'O''Neil'\r,FIYAT = 1234.50000000\r,VAR = "
              "1\r, Y = 2\r\n");
    EXPECT_EQ(t.FieldToString(nullptr), "");
    const TField price = ds.FieldByName("FIYAT");
    // Four decimals here, against the eight written inside statements.
    EXPECT_EQ(t.FieldToString(&price), "1234.5000");
    // Only ID is in this dataset, so the other listed columns cannot be read and InsertSQL raises.
    EXPECT_THROW(t.InsertSQL(oneRow({def("ID", ftInteger)}, {1}), "", ""), velora::Exception);
    t.FieldList().Reset();
    t.UpdateSQL(ds, "");
    EXPECT_EQ(t.Text(), "");
    t.InsertSQL(ds, "", "");
    EXPECT_EQ(t.Text(), "INSERT INTO TBLSTOKLAR() VALUES()\r\n");
}

// The prefix is copied as given, so "TYPE " plus the type's own leading space gives two spaces; no
// character set is written in this text.
TEST(FieldTypeToText, AlterColumnTexts) {
    TFireBirdTable t;
    const TBaseField cinsi{"CINSI", ftWideString, 150, 0, "", fkData, true, true};
    EXPECT_EQ(FieldTypeToText("CINSI TYPE ", &cinsi, sserverType::ssFirebird, t, false, false),
              "CINSI TYPE  VARCHAR(150) ;\r\n");
    const TBaseField price{"SATKDV", ftFloat, 0, 4, "", fkData, true, true};
    EXPECT_EQ(FieldTypeToText("SATKDV", &price, sserverType::ssFirebird, t, false, false),
              "SATKDV DECIMAL(18, 4);\r\n");
    const TBaseField lookup{"L", ftInteger, 0, 0, "", fkLookup, true, true};
    // A lookup field yields no text.
    EXPECT_EQ(FieldTypeToText("L", &lookup, sserverType::ssFirebird, t, false, false), "");
    const TBaseField withDefault{"D", ftWideString, 3, 0, " x ", fkData, true, true};
    EXPECT_EQ(FieldTypeToText("D", &withDefault, sserverType::ssFirebird, t, false, true),
              "D VARCHAR(3)  DEFAULT ' x ';\r\n");
}

// Lookups ignore letter case and run from the end, so "a" hides "A"; DeleteField removes that
// later one too, leaving the integer.
TEST(TBaseFieldList, SearchesFromTheEnd) {
    TBaseFieldList list;
    list.AddField("A", ftInteger, fkData, 0, 0, "", true, true);
    list.AddField("a", ftWideString, fkData, 5, 0, "", true, true);
    EXPECT_EQ(list.FieldByName("A")->fType, ftWideString);
    list.DeleteField("A");
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.FieldByName("a")->fType, ftInteger);
    EXPECT_EQ(list.FieldByName("b"), nullptr);
}
