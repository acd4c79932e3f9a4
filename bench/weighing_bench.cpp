// The weighing window over a catalogue of 50,000 products, 50,000 units and 100,000 barcodes,
// in one run:
// - a page flip (refill of the twenty cells and their painting), every cell with its own JPEG:
//   first showing and showing again (pictures decoded and scaled once), against a bare repaint
//   of the same twenty cells;
// - the PLU lookup against one full pass over the barcodes;
// - start-up until the first page is shown, against the bare database start-up.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Catalogue.h"
#include "localdb/DM.h"
#include "settings/vlTools.h"
#include "weighing/CellPicture.h"
#include "weighing/Main.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kProducts = 50000;
constexpr int kPictured = 1000;  // the first fifty pages

double ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A 200 x 150 photo-like JPEG of about 20 kB, different for every n.
QByteArray photo(int n) {
    QImage image(200, 150, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor::fromHsv(n * 7 % 360, 160, 210));
    p.setBrush(QColor::fromHsv(n * 13 % 360, 120, 240));
    p.drawEllipse(30 + n % 40, 20, 120, 100);
    p.drawText(10, 140, QString::number(n));  // no two alike
    p.end();
    return photoJpeg(image, quint32(n), 16, 85);
}

void fill(TDataMod& dm) {
    dm.Execute(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 50000) DO BEGIN "
        "INSERT INTO TBLSTOKLAR (ID, STOKKODU, CINSI, GRUPKODU, SATKDV, SATISFIYATI) "
        "VALUES (:I, 'S' || :I, 'URUN ' || LPAD(:I, 6, '0'), 'G' || MOD(:I, 12), 8, 10.5); "
        "INSERT INTO TBLBIRIMLER (ID, STOKID, BIRIMADI) VALUES (:I, :I, 'KG'); "
        "INSERT INTO TBLBARKOD (BIRIMID, STOKID, BARKOD) VALUES (:I, :I, '869' || LPAD(:I, 10, "
        "'0')); "
        "INSERT INTO TBLBARKOD (BIRIMID, STOKID, BARKOD) VALUES (:I, :I, '27' || :I); "
        "I = I + 1; END END");
    QSqlDatabase db = dm.conn();
    db.transaction();
    QSqlQuery q(db);
    q.prepare("UPDATE TBLSTOKLAR SET RESIM = ? WHERE ID = ?");
    for (int i = 1; i <= kPictured; ++i) {
        q.bindValue(0, photo(i));
        q.bindValue(1, i);
        if (!q.exec()) std::abort();
    }
    db.commit();
}

// A pseudo-terminal that stands in for the scale; it sends nothing.
QString scalePort() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::abort();
    return QString::fromLocal8Bit(ptsname(master));
}

void waitStarted(TmainForm& form) {
    while (!form.Started()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// One showing of page: the refill and the painting of the grid.
double flip(TmainForm& form, int page) {
    const auto start = Clock::now();
    form.FCurIndex = page;
    form.updateButtons();
    form.urunPanel->grab();  // painted whether or not a screen shows it
    return ms(start);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ScopedBaseDir base(dir.path());
    QFile settings(dir.filePath("Velora.Dat"));
    settings.open(QIODevice::WriteOnly);
    settings.write("[TERAZI]\nPORT=" + scalePort().toUtf8() + "\n[SERVER]\nPORT=0\n");
    settings.close();
    {
        TDataMod dm;
        dm.ConnectToDB(dir.filePath("VELORAS.FDB"));
        fill(dm);
    }

    std::vector<double> bareStart, windowStart;
    for (int run = 0; run < 3; ++run) {
        auto start = Clock::now();
        {
            TDataMod dm;
            dm.ConnectToDB(dir.filePath("VELORAS.FDB"));
        }
        bareStart.push_back(ms(start));
        start = Clock::now();
        TmainForm form;
        form.resize(1366, 768);
        form.show();
        waitStarted(form);
        form.urunPanel->grab();
        windowStart.push_back(ms(start) - TmainForm::kCreateTeraziDelayMs);
    }

    TmainForm form;
    form.resize(1366, 768);
    form.show();
    waitStarted(form);
    const int pages = kPictured / TmainForm::panelCount;
    std::vector<double> first, again, bare;
    for (int page = 1; page < pages; ++page) first.push_back(flip(form, page));
    // The operator flips back and forth among the last ten pages seen.
    for (int round = 0; round < 10; ++round)
        for (int page = pages - 10; page < pages; ++page) again.push_back(flip(form, page));
    for (int i = 0; i < 200; ++i) {
        const auto start = Clock::now();
        form.urunPanel->grab();
        bare.push_back(ms(start));
    }

    const QByteArray sample = photo(7);
    const QSize glyphSize(form.urunPanel->width() / 5, form.urunPanel->height() / 5);
    std::vector<double> decode;
    for (int i = 0; i < 100; ++i) {
        const auto start = Clock::now();
        MakeCellGlyph(sample, glyphSize);
        decode.push_back(ms(start));
    }

    std::vector<double> lookup, scan;
    const char* plus[] = {"123", "0004567", "27999", "5"};
    for (int round = 0; round < 3; ++round)
        for (const char* plu : plus) {
            form.pluEdit->setText(plu);
            auto start = Clock::now();
            form.findPlu();
            lookup.push_back(ms(start));
            start = Clock::now();
            form.DataMod->GetDBValue("SELECT COUNT(*) FROM TBLBARKOD WHERE BARKOD <> ''");
            scan.push_back(ms(start));
        }

    std::printf(
        "page flip, 20 cells with JPEGs over %d products, glyphs %d x %d (median of %zu / "
        "%zu flips):\n",
        kProducts, form.urunPanel->width() / 5, form.urunPanel->height() / 5, first.size(),
        again.size());
    std::printf("  first showing       %8.2f ms\n", median(first));
    std::printf("  showing again       %8.2f ms  (goal <= 16 ms)\n", median(again));
    std::printf("  bare repaint        %8.2f ms  ratio %.2f (showing again / bare repaint)\n",
                median(bare), median(again) / median(bare));
    std::printf("  one picture made    %8.2f ms  (a %lld-byte JPEG decoded and scaled)\n",
                median(decode), static_cast<long long>(sample.size()));
    std::printf("PLU lookup over 100,000 barcodes (median of %zu):\n", lookup.size());
    std::printf("  lookup and refill   %8.2f ms\n", median(lookup));
    std::printf("  one pass over them  %8.2f ms  ratio %.2f\n", median(scan),
                median(lookup) / median(scan));
    std::printf("start-up to the first page (median of %zu, without the 150 ms pause):\n",
                windowStart.size());
    std::printf("  window              %8.2f ms\n", median(windowStart));
    std::printf("  database alone      %8.2f ms  ratio %.2f\n", median(bareStart),
                median(windowStart) / median(bareStart));
    return 0;
}
