// Runs the script cases in cases/*.case. A case file holds blocks:
//   @@ script          the source of a scale script
//   @@ script-file F   the script F of examples/scales
//   @@ calls           lines "Function(arguments) => expected result", called in order on one
//                      host, so globals persist; the result is shown as Display() shows it,
//                      or "error: LINE:COL: message"
//   @@ compile-error   one line "LINE:COL: message"
// Lines starting with "#" outside a script are comments.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cmath>

#include "scale/nvkTerazi.h"
#include "support/Printers.h"
#include "support/TestFolder.h"

namespace {

using velora::script::ScriptAbort;
using velora::script::ScriptError;

QString display(const Value& v) {
    using T = Value::Type;
    switch (v.type()) {
        case T::Unassigned:
            return "Unassigned";
        case T::Null:
            return "Null";
        case T::Boolean:
            return v.boolean() ? "True" : "False";
        case T::Integer:
            return QString::number(v.integer());
        case T::Double: {
            QString s = QString::asprintf("%.15g", v.real());
            // %.15g drops a trailing ".0", so the double 3.0 would print as "3" and look like an
            // Integer result; ".0" is appended unless a point or exponent is already there, and
            // inf and nan are left as printed.
            if (std::isfinite(v.real()) && !s.contains('.') && !s.contains('e')) s += ".0";
            return s;
        }
        case T::Char:
        case T::String:
            // Char and String both print the same way, e.g. O'Neil becomes 'O''Neil', so a case
            // file cannot tell them apart.
            return '\'' + v.toString().replace('\'', "''") + '\'';
        case T::Array: {
            QStringList items;
            for (const Value& item : v.array()->items) items << display(item);
            return '[' + items.join(", ") + ']';
        }
        default:
            return "?";
    }
}

struct Block {
    QString script;
    QStringList calls;
    QString compileError;
    int line = 0;  // where the block starts in the case file
};

// A block starts only at an "@@ script" or "@@ script-file" header; later "@@ calls" and "@@
// compile-error" sections add to the last block, so they must follow a script header, and lines
// before the first block are dropped.
std::vector<Block> readCases(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    std::vector<Block> blocks;
    QString section;
    int number = 0;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++number;
        if (line.startsWith("@@ script-file ")) {
            // mid(15) skips the 15 characters of "@@ script-file "; the named file is read from
            // EXAMPLE_SCALES_DIR and its whole text becomes the block's script.
            QFile example(QDir(EXAMPLE_SCALES_DIR).filePath(line.mid(15).trimmed()));
            EXPECT_TRUE(example.open(QIODevice::ReadOnly)) << line.toStdString();
            blocks.push_back({QString::fromUtf8(example.readAll()), {}, {}, number});
            section = "script-file";
            continue;
        }
        // This generic header test comes after the script-file one, which also starts with "@@ "
        // and would otherwise set section to "script-file F".
        if (line.startsWith("@@ ")) {
            section = line.mid(3).trimmed();
            if (section == "script") blocks.push_back({{}, {}, {}, number});
            continue;
        }
        // Inside a script every line is kept verbatim, blank or starting with '#'; in other
        // sections blank and '#' lines are skipped.
        if (blocks.empty() ||
            (section != "script" && (line.trimmed().isEmpty() || line.startsWith('#'))))
            continue;
        if (section == "script")
            blocks.back().script += line + '\n';
        else if (section == "calls")
            blocks.back().calls << line;
        else if (section == "compile-error")
            blocks.back().compileError = line.trimmed();
    }
    return blocks;
}

// The argument list of a call line, computed by the engine itself as an open array.
ValueList arguments(const QString& text) {
    // The argument text is spliced into an array literal, so "1, 'a'" yields two values and an
    // empty text an empty array; a non-array result gives no arguments.
    velora::script::Script args;
    EXPECT_TRUE(args.compile("function A: Variant; begin Result := [" + text + "]; end;"))
        << text.toStdString() << ": " << args.errorMessage().toStdString();
    const Value list = args.call("A", {});
    return list.type() == Value::Type::Array ? list.array()->items : ValueList{};
}

// Without '(' the whole text is the name and there are no arguments; otherwise the text between
// the first '(' and the last ')' is the argument list. Script errors render with their LINE:COL
// position, aborts such as interruptions without one.
QString outcome(TNVKTeraziScript& host, const QString& call) {
    const qsizetype paren = call.indexOf('(');
    const QString name = (paren < 0 ? call : call.left(paren)).trimmed();
    const ValueList args =
        paren < 0 ? ValueList{} : arguments(call.mid(paren + 1, call.lastIndexOf(')') - paren - 1));
    try {
        return display(host.call(name, args));
    } catch (const ScriptError& e) {
        return "error: " + e.pos().text() + ": " + e.message();
    } catch (const ScriptAbort& e) {
        return "error: " + e.message();
    }
}

void runBlock(const QString& file, const Block& block) {
    SCOPED_TRACE(QString("%1:%2").arg(file).arg(block.line).toStdString());
    TestFolder folder;
    // The byte-order mark makes the loader read the script as UTF-8 rather than in the code page,
    // as FilesAreReadInTheCodePageUnlessMarked shows.
    folder.write("scale.pas", "\xEF\xBB\xBF" + block.script.toUtf8());
    TNVKTeraziScript host;
    host.LoadFromFile(folder.file("scale.pas"));
    // A compile-error block runs no calls; the expected text is compared with "position: message".
    if (!block.compileError.isEmpty()) {
        EXPECT_TRUE(host.HaveError());
        EXPECT_EQ(host.ErrorPos() + ": " + host.ErrorMessage(), block.compileError);
        return;
    }
    // ASSERT ends this block when the script fails to compile unexpectedly, since every call would
    // then be meaningless.
    ASSERT_FALSE(host.HaveError())
        << host.ErrorPos().toStdString() << ": " << host.ErrorMessage().toStdString();
    for (const QString& line : block.calls) {
        const qsizetype arrow = line.indexOf("=>");
        // Lines without "=>" or starting with it stop the block; the expected result is everything
        // after the arrow, trimmed.
        ASSERT_GT(arrow, 0) << line.toStdString();
        EXPECT_EQ(outcome(host, line.left(arrow)), line.mid(arrow + 2).trimmed())
            << line.toStdString();
    }
}

class ScriptCases : public testing::TestWithParam<QString> {};

TEST_P(ScriptCases, Run) {
    const QString path = QDir(SCRIPT_CASES_DIR).filePath(GetParam());
    for (const Block& block : readCases(path)) runBlock(GetParam(), block);
}

QStringList caseFiles() {
    return QDir(SCRIPT_CASES_DIR).entryList({"*.case"}, QDir::Files, QDir::Name);
}

INSTANTIATE_TEST_SUITE_P(Files, ScriptCases, testing::ValuesIn(caseFiles()),
                         [](const testing::TestParamInfo<QString>& info) {
                             // The test name is the file name up to its first dot with '-'
                             // replaced by '_', since gtest names allow only letters, digits and
                             // underscores; "string-ops.case" becomes string_ops.
                             return info.param.section('.', 0, 0).replace('-', '_').toStdString();
                         });

}  // namespace
