/*
 * Drives the TCP listener that receives a JSON catalogue of stock, unit and barcode arrays into
 * the local Firebird database, checking its framing, receipts, conversions and failure handling.
 * Each test gets a fresh folder holding VELORAS.FDB, a data module connected to it, and a reader
 * started on it. The reader calls back from its connection threads, so Events collects those calls
 * under a lock and lets the test thread wait for them. Clients reach the reader at the port it
 * reports. The import helper treats a message as imported exactly when the finish count rises.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QtEndian>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "feed/teraziReader.h"
#include "localdb/DM.h"
#include "settings/vlTools.h"
#include "support/FeedClient.h"
#include "support/FirebirdEnvironment.h"
#include "support/Printers.h"
#include "support/TestFolder.h"

namespace {

// Records the reader's events from its connection threads.
struct Events {
    // The reader's callbacks write from its threads while the test thread reads, so every change
    // and every wait goes through this lock.
    std::mutex mutex;  // guards everything below
    std::condition_variable changed;
    int reads = 0, finishes = 0;
    QStringList statuses;

    void attach(TVLTeraziReader& r) {
        // onReadStream fires for each length header read, even one that is zero or negative, so
        // reads can exceed finishes.
        r.onReadStream = [this](void*) { bump([&] { ++reads; }); };
        r.OnStatus = [this](void*, const QString& s) { bump([&] { statuses << s; }); };
        r.OnFinish = [this](void*) { bump([&] { ++finishes; }); };
    }
    template <class F>
    void bump(F f) {
        // The change and the notify happen under the lock, so a waiter cannot check the count
        // between them and miss the wakeup.
        std::lock_guard lock(mutex);
        f();
        changed.notify_all();
    }
    // Returns false after 30 seconds without n finishes, so a hung listener fails the test instead
    // of blocking it.
    bool waitFinishes(int n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return finishes >= n; });
    }
};

// Members are built in declaration order: the folder exists before the base directory points at
// it. The reader is created in SetUp only after dm is connected, because it is constructed from
// dm.
struct FeedTest : testing::Test {
    TestFolder folder;
    ScopedBaseDir baseDir{folder.path()};
    TDataMod dm;
    std::unique_ptr<TVLTeraziReader> reader;
    Events events;

    void SetUp() override {
        dm.ConnectToDB(folder.file("VELORAS.FDB"));
        reader = std::make_unique<TVLTeraziReader>(dm);
        events.attach(*reader);
        // Started with 0; client() and the feed tool then use reader->port() to find where it
        // listens.
        reader->Start(0);
    }

    // Runs a client against the listener while this thread accepts its connections.
    void client(const std::function<void(Client&)>& body) { WithClient(reader->port(), body); }

    // Returns the first column of every row as text, so tests can compare whole rows built with ||
    // as plain strings.
    QStringList column(const QString& sql) {
        QStringList values;
        TQuery q(&dm);
        q.SQL.append(sql);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) values << q.FieldByName(q.Fields[0].name).AsString();
        return values;
    }

    int finishes() {
        std::lock_guard lock(events.mutex);
        return events.finishes;
    }

    // Sends one message and waits for its receipt and its end: true when it was imported to the
    // end, false when the listener closed the connection on a failure.
    bool import(const QByteArray& json) {
        // Success is judged by whether this count grows, not by the receipt, because a failing
        // import also sends a receipt.
        const int before = finishes();
        QByteArray receipt;
        bool closed = false;
        client([&](Client& c) {
            c.message(json);
            receipt = c.receive(8);
            // Polls until either the listener closes the connection after a failure or a new
            // finish is counted, giving up after 600 checks.
            for (int i = 0; i < 600 && !closed && finishes() == before; ++i)
                closed = c.closedByListener(100);
        });
        // The receipt is the length encoding of the byte count, even for a message whose import
        // later fails.
        EXPECT_EQ(receipt, Client::length(json.size()));
        return finishes() > before;
    }
};

// Empty arguments give empty arrays, so kEmpty is a catalogue with all three arrays present and no
// rows.
QByteArray catalogue(const QByteArray& stok, const QByteArray& birim = "",
                     const QByteArray& barkod = "") {
    return "{\"STOKLAR\":[" + stok + "],\"BIRIMLER\":[" + birim + "],\"BARKODLAR\":[" + barkod +
           "]}";
}

const QByteArray kEmpty = catalogue("");

}  // namespace

// The command word is matched regardless of case and with either line ending. Lines with leading
// or trailing spaces, blank lines and other words get no reply but keep the connection. That gives
// four finishes: three commands plus the final message.
TEST_F(FeedTest, CommandLinesAndReceipts) {
    client([&](Client& c) {
        for (const QByteArray& command :
             {QByteArray("SENDDATA\r\n"), QByteArray("senddata\n"), QByteArray("SendData\r\n")}) {
            c.message(kEmpty, command);
            EXPECT_EQ(c.receive(8), Client::length(kEmpty.size())) << command.toStdString();
        }
        // Not the command: no reply; the connection goes on and the next message is answered.
        c.send(" SENDDATA\nSENDDATA \n\nHELLO\r\n");
        // The trailing space adds one byte, and the receipt counts it: the size of kEmpty plus 1.
        c.message(kEmpty + " ");
        EXPECT_EQ(c.receive(8), Client::length(kEmpty.size() + 1));
    });
    EXPECT_TRUE(events.waitFinishes(4));
    EXPECT_EQ(events.reads, 4);
}

TEST_F(FeedTest, ZeroAndNegativeLengthsFireTheEventOnly) {
    client([&](Client& c) {
        // Zero and negative lengths get no receipt: the single receive below gets the receipt of
        // kEmpty. They still count as reads, giving 3 reads and 1 finish.
        c.send("SENDDATA\n" + Client::length(0));
        c.send("SENDDATA\n" + Client::length(-5));
        c.message(kEmpty);
        EXPECT_EQ(c.receive(8), Client::length(kEmpty.size()));
    });
    EXPECT_TRUE(events.waitFinishes(1));
    EXPECT_EQ(events.reads, 3);
    EXPECT_EQ(events.finishes, 1);
}

TEST_F(FeedTest, TheReceiptOfAMillionBytes) {
    QByteArray payload = kEmpty;
    // Inserts an empty "PAD" string right after the opening brace. Index 8 falls between that
    // value's two quotes, so the x's become its content and the JSON stays valid at exactly
    // 1000000 bytes.
    payload.insert(1, "\"PAD\":\"\",");
    payload.insert(8, QByteArray(1000000 - payload.size(), 'x'));
    ASSERT_EQ(payload.size(), 1000000);
    client([&](Client& c) {
        c.message(payload);
        // 1000000 is 0xF4240, so the receipt reads 00000000000f4240 in eight big-endian bytes.
        EXPECT_EQ(c.receive(8).toHex(), "00000000000f4240");
    });
    EXPECT_TRUE(events.waitFinishes(1));
}

TEST_F(FeedTest, RejectedMessagesEndTheirConnectionOnly) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool receipt;
    } cases[] = {
        {"a JSON array", "SENDDATA\n" + Client::length(2) + "[]", true},
        {"not JSON", "SENDDATA\n" + Client::length(5) + "{nope", true},
        {"an over-long line", QByteArray(16385, 'A'), false},
        {"a huge length", "SENDDATA\n" + Client::length(qint64(1) << 40), false},
    };
    // A top-level array and text that is not JSON still get their receipt before the close. A line
    // of 16385 bytes without a newline, and a length of 2^40, are closed before any receipt.
    for (const Case& c : cases) {
        client([&](Client& cl) {
            cl.send(c.bytes);
            if (c.receipt) {
                EXPECT_EQ(cl.receive(8).size(), 8) << c.name;
            }
            EXPECT_TRUE(cl.closedByListener()) << c.name;
        });
    }
    client([&](Client& c) {  // a peer that leaves mid-payload
        // The client leaves after six of the hundred announced bytes; the listener must not stall
        // on it.
        c.send("SENDDATA\n" + Client::length(100) + "{\"STOK");
    });
    EXPECT_TRUE(import(kEmpty));  // the listener still serves
    // None of the rejected connections counted as a finish; only the import just above did.
    EXPECT_EQ(events.finishes, 1);
}

TEST_F(FeedTest, ByteOrderMarkOrCodePage) {
    const QByteArray name = "\xC3\x87\x61\x79";  // "Çay" in UTF-8
    const QByteArray msg = catalogue("{\"ID\":1,\"CINSI\":\"" + name + "\"}");
    // With the UTF-8 byte order mark in front, the bytes are read as UTF-8.
    EXPECT_TRUE(import("\xEF\xBB\xBF" + msg));
    EXPECT_EQ(column("SELECT CINSI FROM TBLSTOKLAR"), QStringList{QString::fromUtf8("Çay")});
    // Row ID 1 is replaced, so the column still holds one value. Without the mark, each of the two
    // bytes of Ç becomes its own character.
    EXPECT_TRUE(import(msg));  // the same bytes read as Windows-1254
    EXPECT_EQ(column("SELECT CINSI FROM TBLSTOKLAR"), QStringList{QString::fromUtf8("Ã‡ay")});
}

TEST_F(FeedTest, StatusTextsOf2500Rows) {
    QByteArray stok;
    for (int i = 1; i <= 2500; ++i)
        stok += (i > 1 ? "," : "") +
                QString("{\"ID\":%1,\"STOKKODU\":\"S%1\",\"CINSI\":\"C%1\"}").arg(i).toUtf8();
    // 2500 stock rows, one unit and no barcodes, to check the progress texts exactly.
    EXPECT_TRUE(import(catalogue(stok, "{\"BIRIMID\":1,\"STOKID\":1,\"BIRIMADI\":\"KG\"}", "")));
    // The expected order is the start text, then the last stock row, then rows 1024 and 2048, then
    // the last row again. Units and barcodes each report twice, under two spellings. An absent
    // second field leaves the space before "(" empty.
    EXPECT_EQ(events.statuses,
              QStringList({QString::fromUtf8("VERİ ALMA BAŞLIYOR"),
                           QString::fromUtf8("STOKLAR GÜNCELLENİYOR S2500 - C2500 ( 2500 / 2500 )"),
                           QString::fromUtf8("STOKLAR GÜNCELLENİYOR S1024 - C1024 ( 1024 / 2500 )"),
                           QString::fromUtf8("STOKLAR GÜNCELLENİYOR S2048 - C2048 ( 2048 / 2500 )"),
                           QString::fromUtf8("STOKLAR GÜNCELLENİYOR S2500 - C2500 ( 2500 / 2500 )"),
                           QString::fromUtf8("BİRİMLER GÜNCELLENİYOR KG -  ( 1 / 1 )"),
                           QString::fromUtf8("BIRIMLER GÜNCELLENİYOR KG -  ( 1 / 1 )"),
                           QString::fromUtf8("BARKOD GÜNCELLENİYOR  -  ( 0 / 0 )"),
                           QString::fromUtf8("BARKODLAR GÜNCELLENİYOR  -  ( 0 / 0 )")}));
    EXPECT_EQ(column("SELECT COUNT(*) FROM TBLSTOKLAR"), QStringList{"2500"});
}

TEST_F(FeedTest, RowsAreReplacedByTheirKeys) {
    dm.Execute("INSERT INTO TBLSTOKLAR (ID, CINSI) VALUES (1, 'old')");
    dm.Execute("INSERT INTO TBLSTOKLAR (ID, CINSI) VALUES (99, 'kept')");
    dm.Execute("INSERT INTO TBLBIRIMLER (ID, STOKID, BIRIMADI) VALUES (5, 1, 'ADET')");
    // Lowercase "satf" does not set the price, which stays 0.0000, while SATKDV given as the text
    // "8" becomes 8.0000. The two identical barcode rows are both kept.
    EXPECT_TRUE(import(catalogue("{\"ID\":1,\"CINSI\":\"new\",\"satf\":3,\"SATKDV\":\"8\"}",
                                 "{\"BIRIMID\":6,\"STOKID\":1,\"BIRIMADI\":\"PAKET\"}",
                                 "{\"STOKID\":1,\"BIRIMID\":6,\"BARCODE\":\"123\"},{\"STOKID\":1,"
                                 "\"BIRIMID\":6,\"BARCODE\":\"123\"}")));
    // Row 99 keeps its NULL price and VAT, shown as '-', because only ID 1 came in the message.
    // BIRIMID 6 adds a unit beside the existing ID 5.
    EXPECT_EQ(column("SELECT ID || ' ' || CINSI || ' ' || COALESCE(SATISFIYATI, '-') || ' ' || "
                     "COALESCE(SATKDV, '-') FROM TBLSTOKLAR ORDER BY ID"),
              QStringList({"1 new 0.0000 8.0000", "99 kept - -"}));
    EXPECT_EQ(column("SELECT BIRIMADI FROM TBLBIRIMLER ORDER BY ID"),
              QStringList({"ADET", "PAKET"}));
    EXPECT_EQ(column("SELECT COUNT(*) FROM TBLBARKOD WHERE BARKOD = '123'"), QStringList{"2"});
}

TEST_F(FeedTest, ConversionRules) {
    EXPECT_TRUE(
        import(catalogue("{\"ID\":\"17\",\"SATF\":12.5},{\"ID\":17.0},{\"ID\":3,\"RESIM\":null},"
                         "{\"ID\":4,\"RESIM\":\"\"},{\"ID\":5},{\"ID\":6,\"RESIM\":\"AAEC\"},"
                         "[{\"ID\":7,\"CINSI\":true}],{\"CINSI\":\"no id\"}",
                         "{\"BIRIMID\":8,\"BIRIMADI\":\"no stock\"}")));
    // The expected rows show that ID "17" as text is taken along with its price 12.5, and a
    // boolean CINSI is stored as the text true. A null, empty or absent RESIM gives a picture of 0
    // bytes, and "AAEC" gives one of 3 bytes.
    EXPECT_EQ(column("SELECT ID || ' ' || COALESCE(CINSI, '') || ' ' || SATISFIYATI || ' ' || "
                     "COALESCE(OCTET_LENGTH(RESIM), -1) FROM TBLSTOKLAR ORDER BY ID"),
              QStringList({"0  0.0000 0", "3  0.0000 0", "4  0.0000 0", "5  0.0000 0",
                           "6  0.0000 3", "7 true 0.0000 0", "17  12.5000 0"}));
    // The unit without a STOKID is not stored.
    EXPECT_EQ(column("SELECT COUNT(*) FROM TBLBIRIMLER"), QStringList{"0"});
}

TEST_F(FeedTest, RegionalDecimalSeparator) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // Under the Turkish default locale a JSON number 12.5 fails. The last status is still the
    // start text, so it fails before any table is reported.
    EXPECT_FALSE(import(catalogue("{\"ID\":1,\"SATF\":12.5}")));
    EXPECT_EQ(events.statuses.last(), QString::fromUtf8("VERİ ALMA BAŞLIYOR"));
    // The text "12,5" with the regional comma is accepted and stored as 12.5.
    EXPECT_TRUE(import(catalogue("{\"ID\":1,\"SATF\":\"12,5\"}")));
    // The locale is restored before reading back, so the stored value is shown with a point.
    QLocale::setDefault(saved);
    EXPECT_EQ(column("SELECT SATISFIYATI FROM TBLSTOKLAR"), QStringList{"12.5"});
}

TEST_F(FeedTest, FailuresLeaveTheTablesAsTheyWere) {
    dm.Execute("INSERT INTO TBLSTOKLAR (ID, CINSI) VALUES (1, 'before')");
    const QByteArray long40(40, 'x');
    // OK1 of 40 characters: the staging table takes it, the local column of 30 refuses it.
    EXPECT_FALSE(import(catalogue("{\"ID\":1,\"CINSI\":\"after\",\"OK1\":\"" + long40 + "\"}")));
    // One refused column value rolls back the whole message, and the earlier row keeps its CINSI.
    EXPECT_EQ(column("SELECT CINSI FROM TBLSTOKLAR"), QStringList{"before"});
    struct Case {
        const char* name;
        QByteArray json;
    } cases[] = {
        {"missing array", "{\"STOKLAR\":[],\"BIRIMLER\":[]}"},
        {"not an array", "{\"STOKLAR\":{},\"BIRIMLER\":[],\"BARKODLAR\":[]}"},
        {"element not an object", "{\"STOKLAR\":[1],\"BIRIMLER\":[],\"BARKODLAR\":[]}"},
        {"text too long", catalogue("{\"ID\":2,\"CINSI\":\"" + QByteArray(151, 'c') + "\"}")},
        {"not a number", catalogue("{\"ID\":2,\"SATKDV\":\"sekiz\"}")},
        {"picture not a text", catalogue("{\"ID\":2,\"RESIM\":[1]}")},
    };
    // Each case fails and is rolled back, so only the row inserted by hand remains and no finish
    // is ever counted.
    for (const Case& c : cases) EXPECT_FALSE(import(c.json)) << c.name;
    EXPECT_EQ(column("SELECT ID || CINSI FROM TBLSTOKLAR"), QStringList{"1before"});
    EXPECT_EQ(events.finishes, 0);
}

TEST_F(FeedTest, TheFeedToolsDeliverACatalogue) {
    QProcess make;
    // The generated catalogue is written to a file, so its byte count can be compared with what
    // the send tool reports.
    make.setStandardOutputFile(folder.file("catalogue.json"));
    make.start(VELORA_FEED,
               {"make", "--stock", "30", "--units", "40", "--barcodes", "50", "--pictures"});
    ASSERT_TRUE(make.waitForFinished(30000));
    ASSERT_EQ(make.exitCode(), 0);
    QProcess send;
    send.start(VELORA_FEED, {"send", "127.0.0.1", QString::number(reader->port()),
                             folder.file("catalogue.json")});
    // Pumps this thread's events instead of blocking in waitForFinished, because this thread must
    // accept the tool's connection.
    while (send.state() != QProcess::NotRunning)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(send.exitCode(), 0) << send.readAllStandardError().toStdString();
    // The send tool prints the receipt it got, which must equal the file's size in bytes.
    EXPECT_EQ(send.readAllStandardOutput().trimmed(),
              QByteArray::number(QFileInfo(folder.file("catalogue.json")).size()));
    ASSERT_TRUE(events.waitFinishes(1));
    EXPECT_EQ(column("SELECT (SELECT COUNT(*) FROM TBLSTOKLAR) || '/' || (SELECT COUNT(*) FROM "
                     "TBLBIRIMLER) || '/' || "
                     "(SELECT COUNT(*) FROM TBLBARKOD) FROM RDB$DATABASE"),
              QStringList{"30/40/50"});
    TQuery q(&dm);
    q.SQL.append("SELECT RESIM FROM TBLSTOKLAR WHERE ID = 10");
    q.Open();
    // The generated picture of row 10 decodes as an image.
    EXPECT_FALSE(QImage::fromData(q.FieldByName("RESIM").AsBytes())
                     .isNull());  // a picture the grid can show

    // Nothing listens on port 1, so blocking here is fine. The tool exits with 1 and "cannot
    // reach" on stderr.
    send.start(VELORA_FEED, {"send", "127.0.0.1", "1", folder.file("catalogue.json")});
    ASSERT_TRUE(send.waitForFinished(30000));
    EXPECT_EQ(send.exitCode(), 1);
    EXPECT_TRUE(send.readAllStandardError().contains("cannot reach"));
}
