// Hand-off lines built from random names, every byte but NUL, run through
// /bin/sh as the start script runs them: each value must reach the launched
// program as the very argument (or folder, or environment value) it was.
#include "deskui/library/model/handoff_file.h"
#include "deskui/library/model/launchers.h"
#include "deskui/library/model/recent_list.h"
#include "library_fixture.h"

#include "common/settings_store.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "sandbox_support.h"

namespace {

// One record per run: NET_PARAM (or "<unset>"), $0, the working folder, HOME,
// the argument count and the arguments, each ended by a NUL.
const char *kPrintArgs = "#!/bin/sh\n"
                         "{ printf '%s\\000' \"${NET_PARAM-<unset>}\" \"$0\" \"$PWD\" \"$HOME\" \"$#\"\n"
                         "  for a in \"$@\"; do printf '%s\\000' \"$a\"; done; } >> \"$ARGS_OUT\"\n";

// The lines run in this many shells side by side, each recording into its
// own file, to keep the test short.
constexpr int kShells = 4;

struct Expected {
    std::string netParam;
    std::string program;
    std::string folder; // empty: not checked
    std::string home;   // empty: not checked
    std::vector<std::string> args;
};

class Randomness {
public:
    explicit Randomness(unsigned seed) : mGen(seed) {}
    // Any bytes but NUL.
    std::string bytes(int maxLength)
    {
        int length = std::uniform_int_distribution<int>(0, maxLength)(mGen);
        std::string text;
        for (int i = 0; i < length; ++i)
            text += static_cast<char>(std::uniform_int_distribution<int>(1, 255)(mGen));
        return text;
    }
    // A file name: no "/", not empty, not "." or "..".
    std::string name(int maxLength)
    {
        for (;;) {
            std::string text = bytes(maxLength);
            for (char &c : text)
                if (c == '/')
                    c = '_';
            if (!text.empty() && text != "." && text != "..")
                return text;
        }
    }
    bool coin() { return std::uniform_int_distribution<int>(0, 1)(mGen) == 1; }

private:
    std::mt19937 mGen;
};

std::vector<std::string> splitRecords(const std::string &data)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] == '\0') {
            fields.push_back(data.substr(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

std::string outFile(int shell)
{
    return "/tmp/lp/args" + std::to_string(shell);
}

// Runs each script in its own /bin/sh at once; their records, in order.
std::string runShells(const std::vector<std::string> &scripts)
{
    std::vector<pid_t> pids;
    for (size_t i = 0; i < scripts.size(); ++i) {
        std::string script = "/tmp/lp/part" + std::to_string(i) + ".sh";
        sandbox::writeFile(script, scripts[i]);
        unlink(outFile(i).c_str());
        pid_t pid = fork();
        if (pid == 0) {
            setenv("ARGS_OUT", outFile(i).c_str(), 1);
            execl("/bin/sh", "sh", script.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        pids.push_back(pid);
    }
    std::string records;
    for (size_t i = 0; i < pids.size(); ++i) {
        int status = 0;
        waitpid(pids[i], &status, 0);
        records += sandbox::readFile(outFile(i));
    }
    return records;
}

std::string printable(const std::string &text)
{
    std::string out;
    char hex[8];
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

TEST(LaunchShellProperty, RandomNamesArriveUnchanged)
{
    constexpr int kEmuRuns = 1000, kAppRuns = 250, kCoreRuns = 250;
    constexpr int kRuns = kEmuRuns + kAppRuns + kCoreRuns;
    ASSERT_EQ(InitKeyShm(&gShmInfo), 0);
    SetKeyShm(&gShmInfo, SLOT_NETPLAY, 0);
    fixture::removeTree("/tmp/lp");
    fixture::makeDir("/tmp/lp/apps");
    sandbox::writeFile("/tmp/lp/printargs", kPrintArgs);
    chmod("/tmp/lp/printargs", 0755);
    fixture::makeDir("/usr/orvani/bin");
    unlink("/usr/orvani/bin/retroarch");
    ASSERT_EQ(symlink("/tmp/lp/printargs", "/usr/orvani/bin/retroarch"), 0);

    Randomness random(20261221);
    std::vector<std::string> scripts(kShells);
    std::vector<Expected> expected;
    auto take = [&](int rc) {
        ASSERT_EQ(rc, 62);
        // Consecutive runs go to the same shell, so the records of the
        // shells read one after the other keep the order of the launches.
        size_t shell = expected.size() * kShells / kRuns;
        scripts[shell] += sandbox::readFile(HANDOFF_FILE) + "\n";
    };

    for (int i = 0; i < kEmuRuns; ++i) {
        // Emulators: the launcher, the ROM path and the host address are
        // all outside values.
        EmuItem emu;
        emu.label = "E";
        emu.launch = "/tmp/lp/" + std::to_string(i) + random.name(40);
        ASSERT_EQ(symlink("/tmp/lp/printargs", emu.launch.c_str()), 0) << printable(emu.launch);
        std::string rom = random.bytes(120);
        std::string host = random.coin() ? random.bytes(30) : "";
        // Host mode adds no outside value, and each such launch asks "ip"
        // (a slow stand-in here) for the address: a few runs are enough.
        bool hostMode = i < 3;
        SetKeyShm(&gShmInfo, SLOT_NETPLAY, hostMode ? 1 : 0);
        take(emu_loadrom_internal(random.bytes(20).c_str(), &emu, rom.c_str(), "", 23, host.c_str(), -1));
        std::string net = !host.empty() ? "-C " + host : hostMode ? "-H" : "<unset>";
        expected.push_back({net, emu.launch, "", "", {rom}});
    }
    SetKeyShm(&gShmInfo, SLOT_NETPLAY, 0);
    for (int i = 0; i < kAppRuns; ++i) {
        // Apps: the folder and the program name.
        AppItem app;
        app.label = "A";
        std::string folder = "/tmp/lp/apps/" + std::to_string(i) + random.name(40);
        fixture::makeDir(folder);
        std::string program = random.name(40);
        ASSERT_EQ(symlink("/tmp/lp/printargs", (folder + "/" + program).c_str()), 0);
        app.launch = folder + "/" + program;
        take(loadapp_internal(&app, kKindApp));
        expected.push_back({"<unset>", "./" + program, folder, "", {}});
    }
    for (int i = 0; i < kCoreRuns; ++i) {
        // Built-in FC core: the ROM path and the host address.
        std::string rom = random.bytes(120);
        std::string host = random.coin() ? random.bytes(30) : "";
        take(defemu_loadrom_internal("F", rom.c_str(), "", 7, host.c_str(), "", "", ""));
        std::vector<std::string> args;
        if (!host.empty())
            args = {"-C", host};
        args.insert(args.end(), {"-L", "/usr/orvani/bin/fceumm_libretro.so", rom});
        expected.push_back({"<unset>", "/usr/orvani/bin/retroarch", "/usr/orvani/bin", "/mnt/SDCARD/Roms/FC/", args});
    }

    ASSERT_EQ(expected.size(), static_cast<size_t>(kRuns));
    std::vector<std::string> fields = splitRecords(runShells(scripts));
    size_t at = 0;
    for (size_t n = 0; n < expected.size(); ++n) {
        const Expected &e = expected[n];
        ASSERT_LE(at + 5, fields.size()) << "run " << n << " left no record";
        EXPECT_EQ(fields[at], e.netParam) << "run " << n;
        EXPECT_EQ(fields[at + 1], e.program) << "run " << n << ": " << printable(e.program);
        if (!e.folder.empty()) {
            EXPECT_EQ(fields[at + 2], e.folder) << "run " << n << ": " << printable(e.folder);
        }
        if (!e.home.empty()) {
            EXPECT_EQ(fields[at + 3], e.home) << "run " << n;
        }
        ASSERT_EQ(fields[at + 4], std::to_string(e.args.size())) << "run " << n;
        at += 5;
        for (const std::string &arg : e.args) {
            ASSERT_LT(at, fields.size());
            EXPECT_EQ(fields[at], arg) << "run " << n << ": " << printable(arg) << " became "
                                       << printable(fields[at]);
            ++at;
        }
        if (HasFailure())
            break;
    }
    EXPECT_EQ(at, fields.size()) << "more runs than lines";
    fixture::removeTree("/tmp/lp");
}

} // namespace
