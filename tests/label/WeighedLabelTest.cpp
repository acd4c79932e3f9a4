/*
 * Checks how a weighed label is built from a product and a scale reading: the weight digits and
 * barcode, refused weights, the exact split of an amount into lira and kuruş, the order and
 * quoting of report variables, template loading, and reading the product from the local database.
 */
#include <gtest/gtest.h>

#include "label/WeighedLabel.h"
#include "localdb/DM.h"
#include "platform/Exception.h"
#include "platform/report/Report.h"
#include "settings/vlTools.h"
#include "support/FirebirdEnvironment.h"
#include "support/Printers.h"
#include "support/TestFolder.h"

using velora::report::Report;

// The net weight becomes five digits of grams after the product code. For codes 12345 and 123 a
// leading 27 is added, while 2712345 and the 13-digit code are not prefixed again. 1.9996 kg
// rounds up to 02000, and 3.3 - 0.3 gives 03000 despite floating-point error.
TEST(WeighedLabel, TheBarcodeCarriesTheCodeAndTheNetWeight) {
    struct Case {
        const char* code;
        double gross, tare;
        const char *digits, *barcode;
    } cases[] = {
        {"12345", 2.5, 0, "02500", "271234502500"},
        {"2712345", 1.0, 0.25, "00750", "271234500750"},
        {"8690000000000", 7.125, 0, "07125", "8690000000000"},
        {"123", 1.2, 0, "01200", "2712301200"},
        {"12345", 3.3, 0.3, "03000", "271234503000"},
        {"12345", 1.9996, 0, "02000", "271234502000"},
        {"12345", 1.0005, 0, "01000", "271234501000"},  // half a gram goes down
        {"", 0.5, 0, "00500", "2700500"},               // no product selected
        {"123456", 99.9994, 0, "99999", "12345699999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.barcode);
        EXPECT_EQ(WeighedLabel::WeightDigits(c.gross - c.tare), c.digits);
        TLabelProduct p;
        p.BARKOD = c.code;
        EXPECT_EQ(WeighedLabel::Weighed(p, c.gross, c.tare).BARKOD, c.barcode);
    }
}

// A negative weight, and anything rounding to 100000 grams or more (99.9996 included), needs more
// than five digits and is refused.
TEST(WeighedLabel, AWeightTheBarcodeCannotHoldIsRefused) {
    for (double net : {-0.001, 99.9996, 100.0, 250.0}) {
        try {
            WeighedLabel::WeightDigits(net);
            ADD_FAILURE() << net;
        } catch (const velora::Exception& e) {
            EXPECT_TRUE(e.message().contains("does not fit the label's barcode"))
                << e.message().toStdString();
        }
    }
}

// 2.35 gives 35 kuruş exactly despite binary rounding, and 99.995 carries to 100 lira and 0 kuruş.
TEST(WeighedLabel, TheAmountSplitsIntoLiraAndKurusExactly) {
    struct Case {
        double amount;
        qint64 tam;
        int kurus;
    } cases[] = {{2.35, 2, 35}, {0.53, 0, 53}, {1.005, 1, 1}, {123.04, 123, 4}, {99.995, 100, 0}};
    for (const Case& c : cases) {
        qint64 tam;
        int kurus;
        WeighedLabel::SplitAmount(c.amount, tam, kurus);
        EXPECT_EQ(tam, c.tam) << c.amount;
        EXPECT_EQ(kurus, c.kurus) << c.amount;
    }
    TLabelProduct p;
    p.SATISFIYATI = 10;
    p.KDV = 8;  // 10.80 a kilo
    // Price 10 plus 8% VAT is 10.80 a kilo; times net 2.25 kg that makes 24.30, split into 24 lira
    // and 30 kuruş.
    const TLabelValues v = WeighedLabel::Weighed(p, 2.5, 0.25);
    EXPECT_DOUBLE_EQ(v.FIYAT, 10.8);
    EXPECT_EQ(v.TAMTUTAR, 24);
    EXPECT_EQ(v.KURUSTUTAR, 30);
}

TEST(WeighedLabel, VariablesAreSetInOrderTextsQuotedAndDeclaredOnesReplaced) {
    TestFolder folder;
    ScopedBaseDir base(folder.path());
    Report report;
    // Declared variables keep their place: lowercase "dara" is replaced in place by DARA's value,
    // OTHER is kept, and the remaining six are appended in a fixed order.
    report.variables = {{"dara", "5"}, {"OTHER", "1"}};
    TLabelValues v;
    v.DARA = 0.33;
    v.MIKTAR = 12.456;
    v.CINSI = "O'Neil";
    v.BARKOD = "270032223025";
    v.TAMTUTAR = 123;
    v.KURUSTUTAR = 4;
    WeighedLabel::SetVariables(report, v);
    QStringList names;
    for (const auto& var : report.variables) names << var.name;
    EXPECT_EQ(names, (QStringList{"dara", "OTHER", "MIKTAR", "CINSI", "FIYAT", "BARKOD", "TAMTUTAR",
                                  "KURUSTUTAR"}));
    EXPECT_EQ(report.variables[0].value, "0.33");
    // Texts are stored as quoted literals with the inner quote doubled.
    EXPECT_EQ(report.variables[3].value, "'O''Neil'");
    // 12.456 - 0.33 is formatted as 12.126.
    EXPECT_EQ(report.evaluate("[CINSI] [FormatFloat('0.000', MIKTAR - DARA)] [TAMTUTAR]"),
              "O'Neil 12.126 123");
}

// Without ETIKET.FR3 in the base directory, Prepare clears existing objects, leaves no file name,
// sets the printer and turns off the print dialog.
TEST(WeighedLabel, WithoutATemplateTheReportStartsEmpty) {
    TestFolder folder;
    ScopedBaseDir base(folder.path());
    Report report;
    report.objects.append(velora::report::ReportObject());
    WeighedLabel::Prepare(report, "Etiket", WeighedLabel::Sample());
    EXPECT_TRUE(report.objects.isEmpty());
    EXPECT_TRUE(report.FileName().isEmpty());
    EXPECT_EQ(report.printerName, "Etiket");
    EXPECT_FALSE(report.showPrintDialog);
    EXPECT_EQ(report.variables.size(), 7);
    // BARKOD is the fifth variable, holding the sample barcode as a quoted text.
    EXPECT_EQ(report.variables[4].value, "'270032223025'");

    // Once the template exists, Prepare loads it from the base directory and replaces its 7
    // declared variables rather than adding more.
    QFile::copy(EXAMPLE_LABEL, folder.file("ETIKET.FR3"));
    WeighedLabel::Prepare(report, "", WeighedLabel::Sample());
    EXPECT_EQ(report.FileName(), folder.file("ETIKET.FR3"));
    EXPECT_FALSE(report.objects.isEmpty());
    EXPECT_EQ(report.variables.size(), 7);  // the template's own, replaced
}

// The product is read by unit ID 70 and stock ID 7, through the barcode row that links them.
TEST(WeighedLabel, TheProductRowComesFromTheDatabase) {
    TestFolder folder;
    ScopedBaseDir base(folder.path());
    TDataMod dm;
    dm.ConnectToDB(folder.file("VELORAS.FDB"));
    dm.Execute("INSERT INTO TBLSTOKLAR(ID, CINSI, SATKDV, SATISFIYATI) VALUES(7, 'Kaşar', 8, 200)");
    dm.Execute("INSERT INTO TBLBARKOD(STOKID, BIRIMID, BARKOD) VALUES(7, 70, '12345')");
    const TLabelProduct p = WeighedLabel::ReadProduct(dm, 70, 7);
    EXPECT_EQ(p.CINSI, "Kaşar");
    EXPECT_EQ(p.BARKOD, "12345");
    // 200 plus 8% VAT is 216.
    EXPECT_DOUBLE_EQ(p.priceWithVat(), 216);

    const TLabelProduct none = WeighedLabel::ReadProduct(dm, 0, 0);  // nothing selected
    EXPECT_EQ(none.CINSI, "");
    // With no product, the barcode is 27 followed by the weight digits 01200, and the price and
    // amount are zero.
    const TLabelValues v = WeighedLabel::Weighed(none, 1.2, 0);
    EXPECT_EQ(v.BARKOD, "2701200");
    EXPECT_EQ(v.FIYAT, 0);
    EXPECT_EQ(v.TAMTUTAR, 0);
}
