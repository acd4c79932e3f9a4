// velora-label: renders the label template without the terminal.
#include <QApplication>
#include <cstdio>

#include "label/WeighedLabel.h"
#include "platform/Exception.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPrinter.h"
#include "platform/text/NumberFormat.h"

namespace {

const char* const kUsage =
    "usage: velora-label render TEMPLATE [--set NAME=VALUE]... -o OUT.pdf|OUT.png [--dpi N]\n"
    "       velora-label weighed TEMPLATE --code CODE --name NAME --price P --gross KG [--tare "
    "KG]\n"
    "                            -o OUT.pdf|OUT.png [--dpi N]\n"
    "       velora-label print TEMPLATE [--set NAME=VALUE]... | [--code CODE --name NAME --price "
    "P\n"
    "                          --gross KG [--tare KG]] --printer NAME\n"
    "  render   fills the template with the given values (each an expression, so texts go in\n"
    "           quotes: --set \"CINSI='Beyaz Peynir'\") and writes the label\n"
    "  weighed  prepares the label as the terminal does from a product's stored barcode CODE,\n"
    "           NAME and price per kg with VAT P, and a gross weight and tare in kg\n"
    "  print    prints either of them on the installed printer NAME, without a dialog\n";

// hasPrice and hasGross tell a given zero apart from an absent value. Tare may stay at 0, and the
// resolution defaults to 300 dpi.
struct Options {
    QString templatePath, out, code, name, printer;
    QList<std::pair<QString, QString>> sets;
    int dpi = 300;
    double price = 0, gross = 0, tare = 0;
    bool hasPrice = false, hasGross = false;
};

// A bad number ends the whole command through main's catch, with exit status 1.
double number(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);  // the point, as on a command line
    if (!ok) throw velora::Exception(QStringLiteral("not a number: %1").arg(text));
    return v;
}

// A flag given twice keeps its last value, except --set, whose pairs accumulate in order. The
// first argument not starting with '-' is the template; a second such argument is rejected.
Options parse(const QStringList& args) {
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // The lambda advances the caller's i, so the value is consumed and not read again as a
        // flag.
        auto value = [&]() -> QString {
            if (i + 1 >= args.size()) throw velora::Exception(a + QStringLiteral(" needs a value"));
            return args[++i];
        };
        if (a == "-o")
            o.out = value();
        else if (a == "--dpi")
            o.dpi = int(number(value()));
        else if (a == "--set") {
            const QString s = value();
            const qsizetype eq = s.indexOf('=');
            // eq is -1 when there is no '=' and 0 when the name is empty, and both are rejected.
            // Only the first '=' splits, so "A=B=C" sets A to "B=C".
            if (eq <= 0) throw velora::Exception(QStringLiteral("--set takes NAME=VALUE: ") + s);
            o.sets.append({s.left(eq), s.mid(eq + 1)});
        } else if (a == "--code")
            o.code = value();
        else if (a == "--name")
            o.name = value();
        else if (a == "--price")
            o.price = number(value()), o.hasPrice = true;
        else if (a == "--gross")
            o.gross = number(value()), o.hasGross = true;
        else if (a == "--tare")
            o.tare = number(value());
        else if (a == "--printer")
            o.printer = value();
        else if (o.templatePath.isEmpty() && !a.startsWith('-'))
            o.templatePath = a;
        else
            throw velora::Exception(QStringLiteral("unknown argument: ") + a);
    }
    if (o.templatePath.isEmpty() || (o.out.isEmpty() && o.printer.isEmpty()))
        throw velora::Exception(
            QStringLiteral("a template and -o OUT (or --printer NAME) are needed"));
    if (o.dpi < 50 || o.dpi > 2400) throw velora::Exception(QStringLiteral("--dpi is 50 to 2400"));
    return o;
}

// The report must be prepared before any output. A printer name takes precedence over -o, and the
// extension is matched in any case. The dpi is used only for PNG.
void write(velora::report::Report& report, const Options& o) {
    if (!report.PrepareReport()) throw velora::Exception(report.lastError());
    if (!o.printer.isEmpty()) {
        report.printerName = o.printer;
        report.showPrintDialog = false;
        velora::report::Print(report);
    } else if (o.out.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        report.exportPdf(o.out);
    else if (o.out.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        report.exportPng(o.out, o.dpi);
    else
        throw velora::Exception(QStringLiteral("OUT must end in .pdf or .png"));
}

}  // namespace

int main(int argc, char* argv[]) {
    // Labels are drawn off screen; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    // The command is checked before parsing, so an unknown command gets the usage and status 2
    // rather than an argument error.
    if (command != "render" && command != "weighed" && command != "print") {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        const Options o = parse(args);
        velora::report::Report report;
        report.LoadFromFile(o.templatePath);
        // print acts as weighed when a --code is given; otherwise it fills the --set values.
        const bool weighed = command == "weighed" || (command == "print" && !o.code.isEmpty());
        // This rejects both print without --printer and render or weighed with one.
        if ((command == "print") != !o.printer.isEmpty())
            throw velora::Exception(
                QStringLiteral("--printer goes with print, and print needs it"));
        if (!weighed) {
            for (const auto& [name, value] : o.sets) report.SetVariable(name, value);
        } else {
            if (o.code.isEmpty() || !o.hasPrice || !o.hasGross)
                throw velora::Exception(
                    QStringLiteral("weighed needs --code, --name, --price and --gross"));
            TLabelProduct product;
            product.CINSI = o.name;
            product.BARKOD = o.code;
            product.SATISFIYATI = o.price;  // given with VAT
            // The label variables are computed from the product and the gross and tare weights,
            // then set on the report in one step.
            WeighedLabel::SetVariables(report, WeighedLabel::Weighed(product, o.gross, o.tare));
        }
        write(report, o);
        return 0;
    } catch (const velora::Exception& e) {
        std::fprintf(stderr, "velora-label: %s\n", qPrintable(e.message()));
        return 1;
    }
}
