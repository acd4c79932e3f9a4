// KGBUL of the example scale scripts over a table of lines: time per call of our engine against
// the same functions in Lua 5.4 (with FindNumber as a C function, as our host offers it) and in
// plain C++, all in one run.
#include <chrono>
#include <cstdio>
#include <functional>
#include <lua.hpp>
#include <string>
#include <vector>

#include "scale/nvkTerazi.h"

namespace {

// Holds one scale format: the script file, its sample lines, the Lua source of the same KGBUL and
// a C++ version, all three run on the same lines.
struct Format {
    const char* script;
    std::vector<std::string> lines;
    const char* lua;
    double (*native)(const std::string&);
};

// ---- plain C++ ----

double findNumber(const std::string& s) {
    // Keeps the digits, plus the first comma or dot that follows a digit, written as a dot;
    // "+0250.0 g" gives "0250.0", which is 250. Signs are dropped, so callers negate, and a line
    // with no digits gives 0.
    std::string x;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            x += c;
        else if ((c == ',' || c == '.') && !x.empty() && x.find('.') == std::string::npos)
            x += '.';
    }
    return x.empty() ? 0 : std::strtod(x.c_str(), nullptr);
}

// Strips every byte up to and including space from both ends; the bytes are compared as unsigned,
// so bytes above 127 are kept.
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

bool has(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

// Returns -99999 for a line without a weight. For example, ST,NT,-000.120kg reads 000.120 from
// index 6 on, the minus makes it -0.12, and kg leaves it unchanged.
double nativeStreaming(const std::string& line) {
    const std::string s = trim(line);
    if (s.compare(0, 3, "ST,") != 0) return -99999;
    double w = findNumber(s.size() > 6 ? s.substr(6) : std::string());
    if (has(s, "-")) w = -w;
    if (has(s, "lb")) w *= 0.45359237;
    // The kg test comes first because "kg" also contains g; "ST,GS,+0250.0 g" becomes 250 / 1000 =
    // 0.25.
    if (!has(s, "kg") && has(s, "g")) w /= 1000;
    return w;
}

// For example, "S S    250.0 g" trims to "250.0 g" and, ending in g without kg, gives 0.25; "S +"
// fails the prefix test and gives -99999.
double nativeMtSics(const std::string& line) {
    const std::string s = trim(line);
    if (s.compare(0, 4, "S S ") != 0) return -99999;
    const std::string v = trim(s.substr(4));
    double w = findNumber(v);
    if (!v.empty() && v[0] == '-') w = -w;
    if (v.size() >= 2 && v.compare(v.size() - 2, 2, "kg") == 0) return w;
    if (!v.empty() && v.back() == 'g') return w / 1000;
    return -99999;
}

double nativeToledo(const std::string& s) {
    // The line must start with a byte of value 2 and be at least two bytes long, and a '?' second
    // byte rejects it; "\x02" "01.250" gives 1.25.
    if (s.size() < 2 || s[0] != 2 || s[1] == '?') return -99999;
    return findNumber(s);
}

double nativeCas(const std::string& s) {
    if (s.compare(0, 2, "ST") != 0) return -99999;
    // The weight field is the eight characters from index 9; for example, "ST,NT,1E,  -0.120kg"
    // yields "  -0.120", which is -0.12.
    const std::string field = s.size() > 9 ? s.substr(9, 8) : std::string();
    const double w = findNumber(field);
    return has(field, "-") ? -w : w;
}

double nativeDibal(const std::string& s) {
    // The seven characters after the sign must all be digits that strtol consumes; for example,
    // "\x02W+0001250\x03" gives 1250 g, which is 1.25 kg.
    if (s.compare(0, 2, "\x02W") != 0 || s.size() < 3 || s[2] == 'E') return -99999;
    const std::string digits = s.substr(3, 7);
    char* end = nullptr;
    const long grams = std::strtol(digits.c_str(), &end, 10);
    if (digits.empty() || *end) return -99999;
    return s[2] == '-' ? -grams / 1000.0 : grams / 1000.0;
}

// ---- Lua ----

const char* const kLuaCommon = R"(
function trim(s) return (s:gsub("^[%z\1- ]+", ""):gsub("[%z\1- ]+$", "")) end
function has(s, p) return s:find(p, 1, true) ~= nil end
)";

// Lua strings are 1-based, so S:sub(7) takes the same text as substr(6) in C++.
const char* const kLuaStreaming = R"(
function KGBUL(S)
  S = trim(S)
  if S:sub(1, 3) ~= "ST," then return -99999 end
  local w = FindNumber(S:sub(7))
  if has(S, "-") then w = -w end
  if has(S, "lb") then w = w * 0.45359237 end
  if not has(S, "kg") and has(S, "g") then w = w / 1000 end
  return w
end)";

const char* const kLuaMtSics = R"(
function KGBUL(S)
  S = trim(S)
  if S:sub(1, 4) ~= "S S " then return -99999 end
  local v = trim(S:sub(5))
  local w = FindNumber(v)
  if v:sub(1, 1) == "-" then w = -w end
  if v:sub(-2) == "kg" then return w end
  if v:sub(-1) == "g" then return w / 1000 end
  return -99999
end)";

const char* const kLuaToledo = R"(
function KGBUL(S)
  if #S < 2 or S:sub(1, 1) ~= "\2" or S:sub(2, 2) == "?" then return -99999 end
  return FindNumber(S)
end)";

// S:sub(10, 17) takes the same eight characters as substr(9, 8).
const char* const kLuaCas = R"(
function KGBUL(S)
  if S:sub(1, 2) ~= "ST" then return -99999 end
  local field = S:sub(10, 17)
  local w = FindNumber(field)
  if has(field, "-") then w = -w end
  return w
end)";

// S:sub(4, 10) takes the same seven characters as substr(3, 7); text that tonumber cannot read, or
// a negative count, gives -99999.
const char* const kLuaDibal = R"(
function KGBUL(S)
  if S:find("\2W", 1, true) ~= 1 then return -99999 end
  if S:sub(3, 3) == "E" then return -99999 end
  local grams = tonumber(S:sub(4, 10))
  if grams == nil or grams < 0 then return -99999 end
  if S:sub(3, 3) == "-" then return -grams / 1000 end
  return grams / 1000
end)";

// Exposes findNumber to Lua. luaL_checkstring raises a Lua error for an argument that is neither a
// string nor a number, and one number is returned.
int luaFindNumber(lua_State* L) {
    lua_pushnumber(L, findNumber(luaL_checkstring(L, 1)));
    return 1;
}

// ---- timing ----

double nanosPerCall(const std::function<void()>& round, int calls) {
    using Clock = std::chrono::steady_clock;
    round();  // warm up
    double best = 1e300;
    for (int rep = 0; rep < 5; ++rep) {
        const auto start = Clock::now();
        round();
        best =
            std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }
    // The best of the five timed rounds, divided by the calls per round; for example, 4,000,000 ns
    // over 80,000 calls is 50 ns per call.
    return best / calls;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<Format> formats = {
        {"streaming.pas",
         {"ST,GS,+001.250kg", "US,GS,+001.252kg", "ST,NT,-000.120kg", "ST,GS,+0250.0 g"},
         kLuaStreaming,
         nativeStreaming},
        {"mt-sics.pas",
         {"S S      1.250 kg", "S D      1.252 kg", "S S    250.0 g", "S +"},
         kLuaMtSics,
         nativeMtSics},
        {"toledo-8217.pas",
         {"\x02"
          "01.250",
          "\x02"
          "12.345",
          "\x02?B"},
         kLuaToledo,
         nativeToledo},
        {"cas.pas",
         {"ST,GS,1A,   1.250kg", "US,GS,1A,   1.252kg", "ST,NT,1E,  -0.120kg"},
         kLuaCas,
         nativeCas},
        {"dibal.pas",
         {"\x02W+0001250\x03", "\x02W+0012345\x03", "\x02WE\x03"},
         kLuaDibal,
         nativeDibal},
    };
    constexpr int kRounds = 20000;
    std::printf("%-16s %12s %12s %12s %10s %10s\n", "script", "engine ns", "Lua ns", "C++ ns",
                "vs Lua", "vs C++");
    double engineTotal = 0, luaTotal = 0, nativeTotal = 0;
    const QString only = argc > 1 ? QString(argv[1]) : QString();  // run one script: its name
    for (const Format& f : formats) {
        // Matches by prefix, so "mt" selects mt-sics.pas alone.
        if (!only.isEmpty() && !QString(f.script).startsWith(only)) continue;
        TNVKTeraziScript host;
        host.LoadFromFile(QString(EXAMPLE_SCALES_DIR "/") + f.script);
        std::vector<ValueList> args;
        // Each sample line becomes a one-element argument list, built once outside the timed
        // loops.
        for (const auto& l : f.lines) args.push_back({Value(QString::fromLatin1(l.c_str()))});

        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        lua_register(L, "FindNumber", luaFindNumber);
        // luaL_dostring returns nonzero on a load or run error and leaves the message on top of
        // the stack.
        if (luaL_dostring(L, kLuaCommon) || luaL_dostring(L, f.lua)) {
            std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
            return 1;
        }
        // For example, streaming has 4 lines, which makes 80,000 calls per round.
        const int calls = kRounds * int(f.lines.size());
        double sink = 0;
        const double engine = nanosPerCall(
            [&] {
                for (int r = 0; r < kRounds; ++r)
                    for (const ValueList& a : args) sink += host.call("KGBUL", a).toDouble();
            },
            calls);
        const double lua = nanosPerCall(
            [&] {
                for (int r = 0; r < kRounds; ++r)
                    for (const auto& l : f.lines) {
                        // Each call pushes KGBUL and its argument and then pops the result, so the
                        // stack keeps its starting depth over all rounds.
                        lua_getglobal(L, "KGBUL");
                        lua_pushlstring(L, l.data(), l.size());
                        lua_call(L, 1, 1);
                        sink += lua_tonumber(L, -1);
                        lua_pop(L, 1);
                    }
            },
            calls);
        const double native = nanosPerCall(
            [&] {
                for (int r = 0; r < kRounds; ++r)
                    for (const auto& l : f.lines) sink += f.native(l);
            },
            calls);
        lua_close(L);
        if (sink == 42) std::puts("");  // keeps the work from being optimised away
        std::printf("%-16s %12.0f %12.0f %12.0f %9.2fx %9.1fx\n", f.script, engine, lua, native,
                    engine / lua, engine / native);
        engineTotal += engine, luaTotal += lua, nativeTotal += native;
    }
    // The totals add up the per-call times of each script run, so the "all" ratios weigh scripts
    // by per-call cost, not by their line counts.
    std::printf("%-16s %12.0f %12.0f %12.0f %9.2fx %9.1fx\n", "all", engineTotal, luaTotal,
                nativeTotal, engineTotal / luaTotal, engineTotal / nativeTotal);
    return 0;
}
