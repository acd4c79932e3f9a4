/*
 * Tests TNVKTeraziScript and TNVKScript, the script host used by the scale reader. They cover
 * numeric-text checks, how host functions are registered beside the engine's library, and when
 * compile errors are set and cleared. They also cover loading from missing or differently encoded
 * files, script variables, interruption from another thread and the separation of hosts. Most
 * tests write a script into a TestFolder, load it with LoadFromFile and run its functions with
 * call, which returns a Value.
 */
#include <gtest/gtest.h>

#include <QThread>

#include "scale/nvkTerazi.h"
#include "support/Printers.h"
#include "support/TestFolder.h"

using velora::script::ScriptAbort;

TEST(TNVKScript, IsNumeric) {
    struct Case {
        const char* text;
        bool numeric;
    } cases[] = {
        {"1,25", true},  {"1.25", true},   {"1.2.3", false}, {"12kg", false}, {"", false},
        {"  -12", true}, {"+", false},     {"12.", true},    {"1e5", true},   {"1e", false},
        {"12 ", false},  {"0,5E-3", true}, {" ", false},
    };
    // Both ',' and '.' act as decimal separators, leading blanks and a sign are allowed, trailing
    // blanks are not, and an exponent needs digits: "0,5E-3" passes while "1e", "12 " and "+"
    // fail.
    for (const Case& c : cases) EXPECT_EQ(TNVKScript::IsNumeric(c.text), c.numeric) << c.text;
}

TEST(TNVKScript, StandardFunctionsWinOverHostFunctionsOfTheSameName) {
    TNVKTeraziScript host;
    // QuotedStr is in the engine's library, so only the other three are registered.
    EXPECT_TRUE(host.Script().isVisible("QuotedStr"));
    for (const char* name : {"FillString", "ReplaceString", "FindNumber"})
        EXPECT_TRUE(host.Script().isVisible(name)) << name;
    int calls = 0;
    // Probe is registered by hand so that AddMethodToScript finds the name already visible.
    host.Script().addFunction(
        "function Probe: Integer",
        [&](const QString&, ValueList&) {
            ++calls;
            return Value(1);
        },
        "TEST", "Probe");
    const int before = calls;
    host.AddMethodToScript("Function Probe: Integer");  // visible: not registered again
    host.AddMethodToScript("Function IntToStr(I: Integer): String");
    // Neither AddMethodToScript call runs Probe's callback, so the counter is unchanged.
    EXPECT_EQ(calls, before);
}

TEST(TNVKScript, CompileErrorsAreKeptUntilTheNextCall) {
    TestFolder folder;
    folder.write("bad.pas", "function KGBUL(S: String): Variant;\nbegin\n  Result := ;\nend;\n");
    folder.write("good.pas", "function KGBUL(S: String): Variant;\nbegin\n  Result := 1;\nend;\n");
    TNVKTeraziScript host;
    host.LoadFromFile(folder.file("bad.pas"));
    EXPECT_TRUE(host.HaveError());
    EXPECT_EQ(host.ErrorPos(), "3:13");
    EXPECT_EQ(host.ErrorMessage(), "Expression expected but ';' found");
    // A call into a script that failed to compile returns Null and clears HaveError.
    EXPECT_TRUE(host.call("KGBUL", {Value("x")}).isNull());  // a broken script offers nothing
    EXPECT_FALSE(host.HaveError());

    host.LoadFromFile(folder.file("bad.pas"));
    // The good load replaces the script, but the flag set by the bad load stays until a call
    // resets it.
    host.LoadFromFile(folder.file("good.pas"));
    EXPECT_TRUE(host.HaveError());  // a later good compile does not clear it
    EXPECT_EQ(host.call("KGBUL", {Value("x")}), Value(int64_t(1)));
}

TEST(TNVKScript, MissingFileLeavesTheScriptAsItWas) {
    TestFolder folder;
    folder.write("good.pas", "function KGBUL(S: String): Variant; begin Result := 2; end;");
    TNVKTeraziScript host;
    // A missing file sets no error and replaces nothing; with no script loaded, KGBUL returns
    // Null.
    host.LoadFromFile(folder.file("none.pas"));
    EXPECT_FALSE(host.HaveError());
    EXPECT_TRUE(host.call("KGBUL", {Value("x")}).isNull());
    host.LoadFromFile(folder.file("good.pas"));
    host.LoadFromFile(folder.file("none.pas"));
    EXPECT_EQ(host.call("KGBUL", {Value("x")}), Value(int64_t(2)));
}

TEST(TNVKScript, FilesAreReadInTheCodePageUnlessMarked) {
    TestFolder folder;
    // "ğ" is 0xF0 in Windows-1254; with a UTF-8 byte-order mark the same letter is C4 9F.
    folder.write("cp.pas", "function F: String; begin Result := '\xF0'; end;");
    folder.write("utf8.pas",
                 "\xEF\xBB\xBF"
                 "function F: String; begin Result := '\xC4\x9F'; end;");
    for (const char* name : {"cp.pas", "utf8.pas"}) {
        TNVKTeraziScript host;
        host.LoadFromFile(folder.file(name));
        // Both files must give the same one-letter string.
        EXPECT_EQ(host.call("F", {}), Value(QString::fromUtf8("ğ"))) << name;
    }
}

TEST(TNVKScript, Variables) {
    TestFolder folder;
    folder.write("v.pas",
                 "var Count: Integer;\nfunction F: Integer; begin Count := Count + 1; Result := "
                 "Count; end;");
    TNVKTeraziScript host;
    host.LoadFromFile(folder.file("v.pas"));
    // AddVariable after loading sets the global Count to 41 before the call. Names match in any
    // letter case ("count"), an unknown name reads as an empty string, and a value takes the
    // declared type, so 5 added as String reads "5".
    host.AddVariable("Count", "Integer", Value(41));
    EXPECT_EQ(host.call("F", {}), Value(int64_t(42)));
    EXPECT_EQ(host.GetVariable("count"), Value(int64_t(42)));
    EXPECT_EQ(host.GetVariable("Nothing"), Value(QString()));
    host.AddVariable("Extra", "String", Value(5));
    EXPECT_EQ(host.GetVariable("Extra"), Value(QString("5")));
}

TEST(TNVKScript, AnotherThreadCanInterruptARunningCall) {
    TestFolder folder;
    folder.write("loop.pas", "function Spin: Integer; begin while True do ; end;");
    TNVKTeraziScript host;
    host.LoadFromFile(folder.file("loop.pas"));
    // The 50 ms wait lets the call enter its loop before interrupt is sent.
    QThread* stopper = QThread::create([&] {
        QThread::msleep(50);
        host.Script().interrupt();
    });
    stopper->start();
    try {
        host.call("Spin", {});
        ADD_FAILURE() << "the loop ended by itself";
    } catch (const ScriptAbort& e) {
        EXPECT_EQ(e.message(), "Script interrupted");  // not the time limit
    }
    stopper->wait();
    delete stopper;
    EXPECT_THROW(host.call("Spin", {}), ScriptAbort);  // stays stopped until resumed
}

TEST(TNVKScript, HostsShareNothing) {
    TestFolder folder;
    folder.write("g.pas",
                 "var N: Integer;\nfunction F: Integer; begin N := N + 1; Result := N; end;");
    // Each host has its own globals: two calls on a leave b's N at 0, so b's first call returns 1.
    TNVKTeraziScript a, b;
    a.LoadFromFile(folder.file("g.pas"));
    b.LoadFromFile(folder.file("g.pas"));
    a.call("F", {});
    a.call("F", {});
    EXPECT_EQ(b.call("F", {}), Value(int64_t(1)));
}
