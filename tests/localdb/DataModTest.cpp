/*
 * Runs TDataMod against a real Firebird file in a temporary folder: the first connection creates
 * the database with its tables, indices, generators and triggers, and later connections must leave
 * that file as it is or bring an older layout up to date. The fixture makes the folder, sets the
 * base directory to it and derives the database path, and connect() opens a fresh TDataMod there.
 * column() reads a query's first column as trimmed strings, which most checks compare with lists
 * taken from the system tables. Further tests cover failed statements, default values, parameters,
 * a file that is no database and access with isql.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "localdb/DM.h"
#include "localdb/TablolarDatabase.h"
#include "platform/Exception.h"
#include "settings/Tools.h"
#include "settings/vlTools.h"
#include "support/FirebirdEnvironment.h"
#include "support/Printers.h"
#include "support/TestFolder.h"

namespace {

// Members are built in declaration order, so folder exists before baseDir and dbPath use its path.
struct DataModTest : testing::Test {
    TestFolder folder;
    ScopedBaseDir baseDir{folder.path()};
    QString dbPath = folder.file("data/shop/VELORAS.FDB");

    std::unique_ptr<TDataMod> connect() {
        auto dm = std::make_unique<TDataMod>();
        // On the first call this creates the database file, as the first test checks.
        dm->ConnectToDB(dbPath);
        return dm;
    }

    // Collects the first field of every row, trimmed, in the order the query returns them.
    static QStringList column(TDataMod& dm, const QString& sql) {
        QStringList values;
        TQuery q(&dm);
        q.SQL.append(sql);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            values << q.FieldByName(q.Fields[0].name).AsString().trimmed();
        return values;
    }
    static QStringList sorted(QStringList list) {
        list.sort();
        return list;
    }
};

}  // namespace

TEST_F(DataModTest, FirstStartCreatesTheCatalogue) {
    auto dm = connect();
    EXPECT_TRUE(QFile::exists(dbPath));
    EXPECT_EQ(dm->ServerType(), sserverType::ssFirebird);
    // Every column with its type: field type, sub-type, scale, precision and character length.
    EXPECT_EQ(
        column(*dm,
               "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ' ' || "
               "F.RDB$FIELD_TYPE || "
               "'/' || COALESCE(F.RDB$FIELD_SUB_TYPE, 0) || '/' || F.RDB$FIELD_SCALE || '/' || "
               "COALESCE(F.RDB$FIELD_PRECISION, 0) || '/' || COALESCE(F.RDB$CHARACTER_LENGTH, 0) "
               "|| '/' || "
               "COALESCE(TRIM(C.RDB$CHARACTER_SET_NAME), '') || '/' || "
               "COALESCE(TRIM(CO.RDB$COLLATION_NAME), '') "
               "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
               "RF.RDB$FIELD_SOURCE "
               "LEFT JOIN RDB$CHARACTER_SETS C ON C.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
               "LEFT JOIN RDB$COLLATIONS CO ON CO.RDB$COLLATION_ID = RF.RDB$COLLATION_ID "
               "AND CO.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
               "WHERE RF.RDB$RELATION_NAME IN ('TBLBARKOD', 'TBLBIRIMLER', 'TBLSTOKLAR') "
               "ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"),
        QStringList({
            "TBLBARKOD.ID 8/0/0/0/0//",
            "TBLBARKOD.BIRIMID 8/0/0/0/0//",
            "TBLBARKOD.STOKID 8/0/0/0/0//",
            "TBLBARKOD.BARKOD 37/0/0/0/20/WIN1254/PXW_TURK",
            "TBLBIRIMLER.ID 8/0/0/0/0//",
            "TBLBIRIMLER.STOKID 8/0/0/0/0//",
            "TBLBIRIMLER.BIRIMADI 37/0/0/0/10/WIN1254/PXW_TURK",
            "TBLSTOKLAR.ID 8/0/0/0/0//",
            "TBLSTOKLAR.STOKKODU 37/0/0/0/50/WIN1254/PXW_TURK",
            "TBLSTOKLAR.CINSI 37/0/0/0/150/WIN1254/PXW_TURK",
            "TBLSTOKLAR.GRUPKODU 37/0/0/0/50/WIN1254/PXW_TURK",
            "TBLSTOKLAR.OK1 37/0/0/0/30/WIN1254/PXW_TURK",
            "TBLSTOKLAR.OK2 37/0/0/0/30/WIN1254/PXW_TURK",
            "TBLSTOKLAR.OK3 37/0/0/0/30/WIN1254/PXW_TURK",
            "TBLSTOKLAR.OK4 37/0/0/0/30/WIN1254/PXW_TURK",
            "TBLSTOKLAR.OK5 37/0/0/0/30/WIN1254/PXW_TURK",
            "TBLSTOKLAR.SATKDV 16/2/-4/18/0//",
            "TBLSTOKLAR.ALKDV 16/2/-4/18/0//",
            "TBLSTOKLAR.SATISFIYATI 16/2/-4/18/0//",
            "TBLSTOKLAR.ALISFIYATI 16/2/-4/18/0//",
            "TBLSTOKLAR.RESIM 261/0/0/0/0//",
        }));
    // System flag 0 keeps the engine's own indices out; the list is sorted because the query fixes
    // no order.
    EXPECT_EQ(
        sorted(column(*dm,
                      "SELECT TRIM(I.RDB$INDEX_NAME) || ' ' || TRIM(I.RDB$RELATION_NAME) || '(' || "
                      "(SELECT LIST(TRIM(S.RDB$FIELD_NAME), ', ') FROM RDB$INDEX_SEGMENTS S "
                      "WHERE S.RDB$INDEX_NAME = I.RDB$INDEX_NAME) || ')' FROM RDB$INDICES I "
                      "WHERE I.RDB$SYSTEM_FLAG = 0")),
        QStringList({"TBLBARKOD_BARKOD TBLBARKOD(BARKOD)",
                     "TBLBARKOD_IX TBLBARKOD(BIRIMID, STOKID)",
                     "TBLBIRIMLER_STOKID TBLBIRIMLER(STOKID)",
                     "TBLSTOKLAR_GRUPKODU TBLSTOKLAR(GRUPKODU)", "TBLSTOKLAR_ID TBLSTOKLAR(ID)"}));
    // One generator and, below, one trigger per table are expected.
    EXPECT_EQ(column(*dm,
                     "SELECT TRIM(RDB$GENERATOR_NAME) || ' ' || GEN_ID(TBLBARKOD_GEN, 0) FROM "
                     "RDB$GENERATORS "
                     "WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1"),
              QStringList({"TBLBARKOD_GEN 0", "TBLBIRIMLER_GEN 0", "TBLSTOKLAR_GEN 0"}));
    EXPECT_EQ(
        column(
            *dm,
            "SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1"),
        QStringList({"TBLBARKOD_BI", "TBLBIRIMLER_BI", "TBLSTOKLAR_BI"}));
    // Rows inserted without an ID get 1 and 2, while an explicit 77 is kept as given.
    dm->Execute("INSERT INTO TBLBARKOD (BIRIMID, STOKID, BARKOD) VALUES (1, 1, '1')");
    dm->Execute("INSERT INTO TBLBARKOD (BIRIMID, STOKID, BARKOD) VALUES (1, 1, '2')");
    dm->Execute("INSERT INTO TBLBARKOD (ID, BIRIMID, STOKID, BARKOD) VALUES (77, 1, 1, '3')");
    EXPECT_EQ(column(*dm, "SELECT ID FROM TBLBARKOD ORDER BY BARKOD"),
              QStringList({"1", "2", "77"}));
    EXPECT_TRUE(dm->TableExists("TBLSTOKLAR"));
    // TableExists compares names exactly, so the lower-case spelling is not found.
    EXPECT_FALSE(dm->TableExists("tblstoklar"));
    EXPECT_TRUE(dm->IndexExists("TBLSTOKLAR_ID"));
}

// The first TDataMod is destroyed at the end of the inner block, so the second connect meets an
// existing file: IDs go on from 1 to 2 and the counts of indices and triggers stay at the five and
// three of the first start.
TEST_F(DataModTest, RestartKeepsGeneratorsAndTriggers) {
    {
        auto dm = connect();
        dm->Execute("INSERT INTO TBLBIRIMLER (STOKID, BIRIMADI) VALUES (1, 'KG')");
    }
    auto dm = connect();
    dm->Execute("INSERT INTO TBLBIRIMLER (STOKID, BIRIMADI) VALUES (1, 'ADET')");
    EXPECT_EQ(column(*dm, "SELECT ID FROM TBLBIRIMLER ORDER BY ID"), QStringList({"1", "2"}));
    EXPECT_EQ(column(*dm, "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$SYSTEM_FLAG = 0"),
              QStringList({"5"}));
    EXPECT_EQ(column(*dm, "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0"),
              QStringList({"3"}));
}

// Builds an older layout by hand: TBLSTOKLAR lacks OK5 and RESIM, BIRIMADI is eight characters
// long, and TBLBIRIMLER holds a row and an index of its own.
TEST_F(DataModTest, OlderLayoutsAreBroughtUpToDate) {
    QDir().mkpath(QFileInfo(dbPath).absolutePath());
    CreateFirebirdDatabase(dbPath, "SYSDBA", "x");
    {
        TfireBirdDM plain;  // connects without the start-up check
        plain.ConnectToDB(dbPath);
        plain.Execute(
            "CREATE TABLE TBLSTOKLAR (ID INTEGER, STOKKODU VARCHAR(50), CINSI VARCHAR(150), "
            "GRUPKODU "
            "VARCHAR(50), OK1 VARCHAR(30), OK2 VARCHAR(30), OK3 VARCHAR(30), OK4 VARCHAR(30), "
            "SATKDV "
            "DECIMAL(18,4), ALKDV DECIMAL(18,4), SATISFIYATI DECIMAL(18,4), ALISFIYATI "
            "DECIMAL(18,4))");
        plain.Execute("CREATE TABLE TBLBIRIMLER (ID INTEGER, STOKID INTEGER, BIRIMADI VARCHAR(8))");
        plain.Execute("CREATE INDEX OTHER_IX ON TBLBIRIMLER(ID)");
        plain.Execute("INSERT INTO TBLBIRIMLER VALUES (5, 6, 'PAKET')");
    }
    // Connecting through TDataMod runs the start-up check on this file.
    auto dm = connect();
    // COALESCE shows the character length, or the type code for RESIM, which has none; OK5 is
    // added at 30, RESIM is added, BIRIMADI is widened to 10 and the PAKET row is kept.
    EXPECT_EQ(column(*dm,
                     "SELECT TRIM(RF.RDB$FIELD_NAME) || ' ' || COALESCE(F.RDB$CHARACTER_LENGTH, "
                     "F.RDB$FIELD_TYPE) "
                     "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
                     "RF.RDB$FIELD_SOURCE "
                     "WHERE RF.RDB$FIELD_NAME IN ('OK5', 'RESIM', 'BIRIMADI') ORDER BY 1"),
              QStringList({"BIRIMADI 10", "OK5 30", "RESIM 261"}));
    EXPECT_EQ(column(*dm, "SELECT BIRIMADI FROM TBLBIRIMLER"), QStringList({"PAKET"}));
    EXPECT_TRUE(dm->IndexExists("OTHER_IX"));  // an index of its own stays
}

// A failing statement raises, is written to HATALI.SQL in the test folder and is reported to the
// error observer with a caption and a text naming the file and the engine's message.
TEST_F(DataModTest, FailedStatementsAreKeptInHataliSql) {
    auto dm = connect();
    QStringList hook;
    // The observer keeps the last caption and text it received.
    SetErrorObserver([&](const QString& caption, const QString& text) { hook = {caption, text}; });
    const QString hatali = folder.file("HATALI.SQL");
    try {
        dm->openQuery("SELECT * FROM NOSUCH");
        FAIL() << "opened";
    } catch (const velora::Exception& e) {
        EXPECT_TRUE(e.message().contains("NOSUCH")) << e.message().toStdString();
        EXPECT_EQ(folder.read("HATALI.SQL"), "SELECT * FROM NOSUCH\r\n");
        ASSERT_EQ(hook.size(), 2);
        EXPECT_EQ(hook[0], QString::fromUtf8("Hatalı SQL Cümlesi"));
        EXPECT_TRUE(hook[1].startsWith("SELECT * FROM NOSUCH\r\n\r\n" +
                                       QString::fromUtf8("SQL Cümlesinde Hata") + "\r\n\r\n" +
                                       QString::fromUtf8("SQL Dosyası ") + folder.path() +
                                       "/HATALI.SQL Olarak Saklanacak\r\n\r\nHata:"));
        EXPECT_TRUE(hook[1].endsWith("Hata:" + e.message()));
    }
    // ExecQuery with false does not raise; afterwards HATALI.SQL starts with a "-- " line and ends
    // with this statement, its Turkish letter stored in the 8-bit code page rather than as UTF-8.
    dm->ExecQuery(QString::fromUtf8("DELETE FROM YOK WHERE A = 'ğ'"), false);  // swallowed
    const QByteArray file = folder.read("HATALI.SQL");
    EXPECT_TRUE(file.startsWith("-- ")) << file.toStdString();
    EXPECT_TRUE(file.endsWith("\r\nDELETE FROM YOK WHERE A = '\xF0'\r\n")) << file.toStdString();
    // Removes the observer so later tests do not call into hook, which goes out of scope here.
    SetErrorObserver(nullptr);
}

// GetDBValue gives 0 when the query returns no row, an empty string for a null string column, and
// the value otherwise.
TEST_F(DataModTest, GetDBValueDefaultsAndScratchQuery) {
    auto dm = connect();
    EXPECT_EQ(dm->GetDBValue("SELECT ID FROM TBLSTOKLAR"), QVariant(0));
    dm->Execute("INSERT INTO TBLSTOKLAR (ID) VALUES (4)");
    EXPECT_EQ(dm->GetDBValue("SELECT CINSI FROM TBLSTOKLAR"), QVariant(QString()));
    EXPECT_EQ(dm->GetDBValue("SELECT ID FROM TBLSTOKLAR"), QVariant(4));
    // Without a query argument openQuery uses tempQuery, and closeQ both closes it and clears its
    // SQL.
    dm->openQuery("SELECT ID FROM TBLSTOKLAR");
    EXPECT_TRUE(dm->tempQuery.Active());
    dm->closeQ();
    EXPECT_FALSE(dm->tempQuery.Active());
    EXPECT_TRUE(dm->tempQuery.SQL.isEmpty());
}

TEST_F(DataModTest, QueriesKeepTheirStatementAndParameters) {
    auto dm = connect();
    for (int i = 1; i <= 45; ++i)
        dm->Execute(QString("INSERT INTO TBLSTOKLAR (ID, CINSI) VALUES (%1, 'Ürün %1')").arg(i));
    auto q = dm->CreateQ();
    dm->openQuery("SELECT ID, CINSI FROM TBLSTOKLAR WHERE CINSI LIKE :P ORDER BY ID", q.get());
    EXPECT_EQ(q->RecordCount(), 0);  // the parameter is null: nothing matches
    // Setting the value and reopening runs the kept statement again: IDs 1 and 10 to 19 match, 11
    // rows.
    q->ParamByName("P") = QString::fromUtf8("%Ürün 1%");
    q->Close();
    q->Open();
    EXPECT_EQ(q->RecordCount(), 11);
    // From the first row, ID 1, ten steps reach the eleventh and last row, ID 19, so Next then
    // reaches Eof.
    q->MoveBy(10);
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 19);
    // Field names match in any letter case, and an unknown name raises.
    EXPECT_EQ(q->FieldByName("cinsi").AsString(), QString::fromUtf8("Ürün 19"));
    q->Next();
    EXPECT_TRUE(q->Eof());
    EXPECT_THROW(q->FieldByName("NONE"), velora::Exception);
}

TEST_F(DataModTest, AFileThatIsNoDatabaseSaysWhichAndWhy) {
    QDir().mkpath(QFileInfo(dbPath).absolutePath());
    QFile f(dbPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 8192 bytes of 'x' make a file of some size that is not a database; the message must name the
    // path before the engine's reason.
    f.write(QByteArray(8192, 'x'));
    f.close();
    try {
        connect();
        FAIL() << "connected";
    } catch (const velora::Exception& e) {
        EXPECT_TRUE(e.message().startsWith("Cannot open the database " + dbPath + ": "))
            << e.message().toStdString();
    }
}

TEST_F(DataModTest, TheFileCanBeInspectedWithIsql) {
    // Opening creates the catalogue; reset then closes the connection before isql opens the file.
    connect().reset();  // the engine lets one process at a time hold the file
    QProcess isql;
    isql.start("isql-fb", {"-q", "-u", "SYSDBA", "-p", "x", dbPath});
    isql.write("SHOW TABLES;\n");
    isql.closeWriteChannel();
    // Waits up to 30 seconds; simplified() folds the listed table names into
    // single-space-separated text.
    ASSERT_TRUE(isql.waitForFinished(30000));
    const QString out = QString::fromUtf8(isql.readAllStandardOutput()).simplified();
    EXPECT_EQ(out, "TBLBARKOD TBLBIRIMLER TBLSTOKLAR");
}
