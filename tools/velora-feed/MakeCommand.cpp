/*
 * Parses the sizes for a synthetic catalogue, builds it, and writes its bytes to standard output.
 * The output is either UTF-8 behind a byte-order mark or re-encoded into the system code page. Bad
 * arguments print the usage and give exit status 2.
 */
#include <cstdio>

#include "Catalogue.h"
#include "Commands.h"
#include "platform/text/CodePage.h"

int makeCommand(const QStringList& args) {
    CatalogueSize size;
    bool bom = false, ok = true;
    // The loop stops at the first bad argument. A flag that needs a value matches only when
    // another argument follows; otherwise it falls through to the error.
    for (int i = 0; i < args.size() && ok; ++i) {
        const QString a = args[i];
        if (a == "--pictures")
            size.pictures = true;
        else if (a == "--bom")
            bom = true;
        else if (i + 1 < args.size() && a == "--stock")
            size.stock = args[++i].toInt(&ok);
        else if (i + 1 < args.size() && a == "--units")
            size.units = args[++i].toInt(&ok);
        else if (i + 1 < args.size() && a == "--barcodes")
            size.barcodes = args[++i].toInt(&ok);
        else if (i + 1 < args.size() && a == "--pictures-every")
            size.picturesEvery = args[++i].toInt(&ok);
        else
            ok = false;
    }
    if (!ok || size.stock < 0 || size.units < 0 || size.barcodes < 0 || size.picturesEvery < 1) {
        std::fputs(
            "usage: velora-feed make --stock N --units N --barcodes N [--pictures "
            "[--pictures-every N]] [--bom]\n",
            stderr);
        return 2;
    }
    const QByteArray json = makeCatalogue(size);
    // EF BB BF is the UTF-8 byte-order mark, placed before the unchanged UTF-8 text.
    const QByteArray bytes = bom ? "\xEF\xBB\xBF" + json
                                 : velora::text::CodePage::system().encode(QString::fromUtf8(json));
    // Raw bytes are written, so no text conversion touches them on the way out.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    return 0;
}
