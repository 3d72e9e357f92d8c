// What orivanta-batch may and may not do to files, through the real program: which targets it
// replaces, that a script's or a slice run's outputs appear together or not at all, and that
// inputs which are not plain files fail at once instead of hanging.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../model/fixtures.h"
#include "common/shell.h"
#include "model/design_file.h"
#include "model/objects.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Each test copies this sample into its own folder instead of using it in place.
const fs::path kRing = fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd";

struct Outcome {
    int status = -1;  // exit status; 128 + N for a signal
    std::string output;
    // Peak resident set size as reported by wait4, in kilobytes on Linux.
    long maxRssKb = 0;
};

// Wraps s in single quotes for /bin/sh and turns each embedded quote into '\'' (close the quote,
// add an escaped quote, reopen), so any path reaches the program as one word. Example: it's
// becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a shell command line in a child of its own and reports its exit status, its output
// and its peak memory.
Outcome shell(const std::string& line) {
    Outcome r;
    // Output goes to a file named after this process rather than to a pipe, so the parent can
    // simply wait for the child and read the file afterwards.
    const fs::path out =
        fs::temp_directory_path() / ("orv_safety_out_" + std::to_string(::getpid()));
    pid_t pid = ::fork();
    // In the child, both streams are redirected into the file and sh runs the line. _exit(127) is
    // reached only if execl fails, and it skips the parent's atexit handlers and stdio flushing.
    if (pid == 0) {
        const std::string full = line + " >" + quote(out.string()) + " 2>&1";
        ::execl("/bin/sh", "sh", "-c", full.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    // A child killed by a signal gets 128 plus the signal number, as the shell does, so a KILL
    // shows up as 137.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.maxRssKb = usage.ru_maxrss;
    std::ifstream in(out);
    r.output.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(out);
    return r;
}

// The program with its arguments, each quoted; `timeout` ends a run that would hang.
Outcome batch(const std::vector<std::string>& args, const std::string& prefix = "timeout 20 ") {
    // ORV_BATCH is the built program's path. With the default prefix, timeout stops a hung run
    // after 20 seconds with status 124. Tests pass their own prefix to run without timeout, as
    // another user, or with stderr dropped.
    std::string line = prefix + quote(ORV_BATCH);
    for (const auto& a : args) line += " " + quote(a);
    return shell(line);
}

// Reads the whole file as raw bytes; a missing file gives an empty string.
std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class FileSafety : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("orv_safety_" + std::to_string(::getpid()));
        // Clears a folder left behind by an earlier run with the same process id, because
        // copy_file fails when its target already exists.
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(kRing, ring());
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path ring() const { return dir / "ring.ovd"; }
    std::string p(const char* name) const { return (dir / name).string(); }
    void write(const fs::path& path, const std::string& text) const {
        std::ofstream(path, std::ios::binary) << text;
    }
    // The names in the folder, sorted: what a run left behind.
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        // Sorting makes the listing comparable with a fixed expected list.
        for (const auto& e : fs::directory_iterator(dir)) n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }

    fs::path dir;
};

// ---- targets that must not be replaced ----

TEST_F(FileSafety, OnlyRegularFilesAreReplaced) {
    // Three targets that are not regular files: a FIFO (opening it to write would block until a
    // reader came), a folder, and a symlink to /dev/null. Each export must fail with status 1.
    ASSERT_EQ(::mkfifo(p("fifo.stl").c_str(), 0644), 0);
    fs::create_directory(dir / "folder.stl");
    fs::create_symlink("/dev/null", dir / "null.stl");
    for (const char* target : {"fifo.stl", "folder.stl", "null.stl"}) {
        SCOPED_TRACE(target);
        Outcome r = batch({"export", ring().string(), p(target)});
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("Cannot write to file!"), std::string::npos) << r.output;
    }
    // Afterwards each target must still be what it was, and /dev/null must still be a character
    // device, so the program neither replaced the link nor wrote through it.
    EXPECT_TRUE(fs::is_fifo(dir / "fifo.stl"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.stl"));
    EXPECT_TRUE(fs::is_symlink(dir / "null.stl"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(FileSafety, AnOutputNeverReplacesItsInput) {
    // Captured before any run, so that each refused case can be checked to leave the input
    // unchanged byte for byte.
    const std::string before = contents(ring());
    fs::create_directory(dir / "sub");
    // A hard link gives the same file a second name, and sub/../ spells the same path another way,
    // so output and input must be compared as files, not as strings.
    fs::create_hard_link(ring(), dir / "linked.ovd");
    struct Case {
        std::vector<std::string> args;
    } cases[] = {
        {{"slice", ring().string(), ring().string()}},
        {{"slice", ring().string(), p("sub/../ring.ovd")}},
        {{"slice", ring().string(), p("linked.ovd")}},
        {{"export", ring().string(), p("sub/../ring.ovd")}},
        {{"slice", ring().string(), p("out.slc"), "--stl", "binary"}},  // the one that may write
    };
    // The condition i + 1 < size skips the last case. That case has a distinct output and runs
    // after the loop, to show the check does not reject every slice.
    for (size_t i = 0; i + 1 < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].args.back());
        Outcome r = batch(cases[i].args);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("replace one of the input files"), std::string::npos) << r.output;
        EXPECT_EQ(contents(ring()), before);
    }
    EXPECT_EQ(batch(cases[4].args).status, 0);
}

TEST_F(FileSafety, ReadOnlyTargetsAreKeptEvenForRoot) {
    write(dir / "locked.stl", "keep me");
    // Write bits are off, but root can still open the file for writing, so the refusal must come
    // from the program checking the mode itself.
    fs::permissions(dir / "locked.stl", fs::perms::owner_read | fs::perms::group_read);
    Outcome r = batch({"export", ring().string(), p("locked.stl")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("read-only"), std::string::npos) << r.output;
    EXPECT_EQ(contents(dir / "locked.stl"), "keep me");
}

// A name the program would once have written through is left alone, and a run leaves no
// temporary file whether it succeeds, fails or is killed.
TEST_F(FileSafety, TemporaryFilesAreNeitherPredictableNorLeftBehind) {
    write(dir / "victim", "untouched");
    // A symlink at out.ovd.saving points at victim. A temporary file written under that fixed name
    // would follow the link and overwrite victim.
    fs::create_symlink(dir / "victim", dir / "out.ovd.saving");
    ASSERT_EQ(batch({"export", ring().string(), p("out.ovd")}).status, 0);
    EXPECT_EQ(contents(dir / "victim"), "untouched");
    // Exporting to .ovd must write the design unchanged, byte for byte equal to the input.
    EXPECT_EQ(contents(dir / "out.ovd"), contents(ring()));
    fs::remove(dir / "out.ovd.saving");
    fs::remove(dir / "victim");

    // A missing parent folder makes the export fail. The listing that follows shows that neither
    // run left a temporary file.
    EXPECT_EQ(batch({"export", ring().string(), p("no/dir/x.stl")}).status, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"out.ovd", "ring.ovd"}));

    // Killed in the middle of writing a large file: nothing but what was there before, or the
    // finished file if the kill came late.
    Document doc;
    auto s = test::makeSurface(16, 16);
    // Setting all four resolutions to 64 makes the exported mesh large;
    // ExportMemoryDoesNotGrowWithTheFile builds the same design and requires over 50 MiB of STL
    // from it.
    s->rowResolution = s->rowResolution2 = s->columnResolution = s->columnResolution2 = 64;
    doc.objects().append(std::move(s));
    ASSERT_EQ(saveDesign(doc, dir / "big.ovd"), StatusCode::Ok);
    // SIGKILL cannot be caught, so no cleanup on exit can run; the status of this run is ignored.
    shell("timeout -s KILL 0.3 " + quote(ORV_BATCH) + " export " + quote(p("big.ovd")) + " " +
          quote(p("big.stl")));
    auto left = names();
    // big.stl may or may not exist, depending on when the kill landed, so it is removed from the
    // listing before the comparison.
    std::erase(left, std::string("big.stl"));
    EXPECT_EQ(left, (std::vector<std::string>{"big.ovd", "out.ovd", "ring.ovd"}));
}

TEST_F(FileSafety, TheBackupOfABakFileIsNotTheFileItself) {
    write(dir / "old.bak", "previous design");
    // The script's relative names refer to files in its own folder. Saving over old.bak must keep
    // the previous contents as old.bak.bak, not treat the existing .bak name as the file's own
    // backup.
    std::ofstream(dir / "s.ovs") << "open ring.ovd\nsave old.bak\n";
    Outcome r = batch({"script", p("s.ovs")});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(contents(dir / "old.bak"), contents(ring()));
    EXPECT_EQ(contents(dir / "old.bak.bak"), "previous design");
}

// A large export streams: the program's memory stays well below the size of the file.
TEST_F(FileSafety, ExportMemoryDoesNotGrowWithTheFile) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps freed memory in quarantine, so the peak follows every allocation
    // made rather than what is live at once.
    GTEST_SKIP() << "peak memory is not meaningful under AddressSanitizer";
#endif
    Document doc;
    auto s = test::makeSurface(16, 16);
    s->rowResolution = s->rowResolution2 = s->columnResolution = s->columnResolution2 = 64;
    doc.objects().append(std::move(s));
    ASSERT_EQ(saveDesign(doc, dir / "big.ovd"), StatusCode::Ok);
    // An empty prefix runs the program with no timeout process in between.
    Outcome r = batch({"export", p("big.ovd"), p("big.stl")}, "");
    ASSERT_EQ(r.status, 0) << r.output;
    const auto size = fs::file_size(dir / "big.stl");
    // 50u << 20 is 50 MiB. The peak in bytes (kilobytes times 1024) must stay under half the file
    // size, for example under 25 MiB for a 50 MiB file.
    EXPECT_GT(size, 50u << 20);
    EXPECT_LT(static_cast<uint64_t>(r.maxRssKb) * 1024, size / 2)
        << "peak " << r.maxRssKb << " KB for a file of " << size << " bytes";
}

// ---- all or nothing ----

TEST_F(FileSafety, AFailingScriptLeavesEveryTargetAsItWas) {
    write(dir / "a.ovd", "old a");
    write(dir / "locked.ovd", "old locked");
    fs::permissions(dir / "locked.ovd", fs::perms::owner_read);
    fs::create_directory(dir / "folder.ovd");
    const std::string whole = contents(ring());
    // Half of a valid design file gives an input that must be reported as damaged.
    write(dir / "damaged.ovd", whole.substr(0, whole.size() / 2));
    // Each script fails after an earlier save or export line. Every target must still be left as
    // it was, with no q.stl and no a.bak, so nothing may be written until the whole script has
    // succeeded.
    struct Case {
        std::string script;
        std::vector<std::string> options;
        const char* says;
    } cases[] = {
        {"open ring.ovd\nsave a.ovd\nsave locked.ovd\n", {}, "read-only"},
        {"open ring.ovd\nsave a.ovd\n", {"--save", p("missing/x.ovd")}, "folder does not exist"},
        {"open ring.ovd\nsave a.ovd\n", {"--save", p("folder.ovd")}, "not a regular file"},
        {"open damaged.ovd\nsave a.ovd\n", {}, "damaged"},
        {"open ring.ovd\ninsert damaged.ovd\nsave a.ovd\n", {}, "damaged"},
        {"open ring.ovd\nsave a.ovd\ncommand 99999999999\n", {}, "no command numbered 99999999999"},
        {"open ring.ovd\nexport a.ovd\nexport q.stl\ncommand 9110 \"Slice thickness\"=0\n",
         {},
         "Slice thickness must be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The same script name is rewritten for each case; the final listing includes it for that
        // reason.
        std::ofstream(dir / "s.ovs") << c.script;
        std::vector<std::string> args{"script", p("s.ovs")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        Outcome r = batch(args);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_EQ(contents(dir / "a.ovd"), "old a");
        EXPECT_EQ(contents(dir / "locked.ovd"), "old locked");
        EXPECT_FALSE(fs::exists(dir / "q.stl"));
        EXPECT_FALSE(fs::exists(dir / "a.bak"));
    }
    // No output, backup or temporary file may remain from any of the seven runs.
    EXPECT_EQ(names(), (std::vector<std::string>{"a.ovd", "damaged.ovd", "folder.ovd", "locked.ovd",
                                                 "ring.ovd", "s.ovs"}));
}

TEST_F(FileSafety, SliceWithStlWritesBothFilesOrNeither) {
    // A folder at cut.stl makes the STL half of the pair unwritable, so the slice file must not
    // appear either; once the folder is gone, the same run writes both files.
    fs::create_directory(dir / "cut.stl");
    Outcome r = batch({"slice", ring().string(), p("cut.slc"), "--stl", "ascii"});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_FALSE(fs::exists(dir / "cut.slc"));
    fs::remove(dir / "cut.stl");
    ASSERT_EQ(batch({"slice", ring().string(), p("cut.slc"), "--stl", "ascii"}).status, 0);
    EXPECT_TRUE(fs::is_regular_file(dir / "cut.slc"));
    EXPECT_TRUE(fs::is_regular_file(dir / "cut.stl"));
}

// ---- inputs ----

TEST_F(FileSafety, InputsThatAreNotFilesFailAtOnce) {
    ASSERT_EQ(::mkfifo(p("fifo").c_str(), 0644), 0);
    write(dir / "ok.ovs", "view front\n");
    const std::string fifo = p("fifo");
    // Each case gives a FIFO, /dev/zero or a folder as input. A FIFO with no writer blocks on read
    // and /dev/zero never ends, so each must be refused before it is read.
    const std::vector<std::vector<std::string>> cases = {
        {"info", fifo},          {"export", fifo, p("x.stl")},
        {"estimate", fifo},      {"slice", fifo, p("x.slc")},
        {"script", fifo},        {"script", p("ok.ovs"), "--open", fifo},
        {"script", "/dev/zero"}, {"script", dir.string()},
        {"info", dir.string()},
    };
    for (const auto& args : cases) {
        // Only the --open case has more than three arguments, so only its trace adds the FIFO
        // given after the option.
        SCOPED_TRACE(args[0] + " " + args[1] + (args.size() > 3 ? " " + args[3] : ""));
        Outcome r = batch(args);
        EXPECT_EQ(r.status, 1) << r.output;  // 124 when it hung until the timeout
        EXPECT_NE(r.output.find("not a regular file"), std::string::npos) << r.output;
    }
}

TEST_F(FileSafety, ScriptsHaveALineAndASizeLimit) {
    // A single line of over 100,000 characters, almost all of it after the # mark, must be
    // rejected with the file name and line number in the message. Text after # still counts toward
    // the line limit.
    write(dir / "long.ovs", "view front # " + std::string(100'000, 'x') + "\n");
    Outcome r = batch({"script", p("long.ovs")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("long.ovs:1: The line is too long"), std::string::npos) << r.output;

    // Seeking to 32 MiB minus one and writing a newline gives a file of exactly 33,554,432 bytes,
    // all zero bytes before the newline, which must be rejected for its size.
    std::ofstream(dir / "huge.ovs", std::ios::binary).seekp((32 << 20) - 1) << '\n';
    r = batch({"script", p("huge.ovs")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("too large"), std::string::npos) << r.output;
}

// One coordinate that is not a number would otherwise flow into every result.
TEST_F(FileSafety, NonFiniteGeometryIsDamage) {
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        Document doc;
        doc.objects().append(test::makeSurface());
        auto surface = test::makeSurface();
        // The fourth control vertex of the second surface gets one non-finite y coordinate, next
        // to an untouched first surface. saveDesign still accepts it, so the check must happen
        // when the commands read the file.
        surface->cvs[3].y = bad;
        doc.objects().append(std::move(surface));
        ASSERT_EQ(saveDesign(doc, dir / "nan.ovd"), StatusCode::Ok);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"estimate", p("nan.ovd")},
              {"export", p("nan.ovd"), p("nan.stl")},
              {"slice", p("nan.ovd"), p("nan.slc")}}) {
            SCOPED_TRACE(args[0]);
            Outcome r = batch(args);
            EXPECT_EQ(r.status, 1) << r.output;
            EXPECT_NE(r.output.find("damaged"), std::string::npos) << r.output;
        }
        // Neither export nor slice may leave an output behind for the damaged design.
        EXPECT_FALSE(fs::exists(dir / "nan.stl"));
        EXPECT_FALSE(fs::exists(dir / "nan.slc"));
    }
}

// ---- arguments ----

TEST_F(FileSafety, ArgumentsAreCheckedBeforeAnythingIsWritten) {
    Document empty;
    // Saving an empty document gives a valid design file with nothing in it to export.
    ASSERT_EQ(saveDesign(empty, dir / "empty.ovd"), StatusCode::Ok);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"export", ring().string(), p("x.stl"), "--frobnicate"}, 2, "unknown option --frobnicate"},
        {{"export", p("empty.ovd"), p("x.stl")}, 1, "Nothing to export"},
        {{"export", p("empty.ovd"), p("x.stl"), "--ascii"}, 1, "Nothing to export"},
        {{"estimate", ring().string(), "--gravity", "0"}, 2, "--gravity needs"},
        {{"slice", ring().string(), p("x.slc"), "--thickness", "1", "--thickness"},
         2,
         "needs a value"},
        {{"info"}, 2, "usage: orivanta-batch info"},
    };
    for (const Case& c : cases) {
        // The last argument labels each case, so the trace for the --thickness case shows the
        // option that has no value.
        SCOPED_TRACE(c.args.back());
        Outcome r = batch(c.args);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    // No case may leave x.stl or x.slc behind, not even the ones that fail only after their
    // arguments were accepted.
    EXPECT_FALSE(fs::exists(dir / "x.stl"));
    EXPECT_FALSE(fs::exists(dir / "x.slc"));

    // slice --help exits with 0, and its text must list each option below.
    Outcome help = batch({"slice", "--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--thickness", "--unit", "--xy", "--auto-xy", "--auto-z", "--stl"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
}

TEST_F(FileSafety, InfoJsonIsValidWhateverTheMaterialName) {
    Document doc;
    test::fillEveryClass(doc);
    // The material name holds a tab, quotes, a control byte and the bytes 0xff 0xfe, which are not
    // valid UTF-8; the JSON printed for it must still parse.
    doc.objects()[0].materialName = std::string("tab\there \"q\" \x01 \xff\xfe end");
    ASSERT_EQ(saveDesign(doc, dir / "odd.ovd"), StatusCode::Ok);
    Outcome r =
        batch({"info", p("odd.ovd"), "--json"}, "timeout 20 sh -c '\"$0\" \"$@\" 2>/dev/null' ");
    ASSERT_EQ(r.status, 0) << r.output;
    // With allow_exceptions set to false, bad input gives a discarded value instead of an
    // exception.
    auto j = nlohmann::json::parse(r.output, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << r.output;
    EXPECT_EQ(j["objects"].size(), doc.objects().size());
    // Only the first 12 bytes are compared, the plain-text part. How the control and non-UTF-8
    // bytes are escaped or replaced is left open.
    EXPECT_EQ(j["objects"][0]["material"].get<std::string>().substr(0, 12), "tab\there \"q\"");
}

// ---- as a user without root's powers ----

// Runs the program as "nobody"; skipped where the tests cannot switch user.
bool canRunAsNobody() {
    // Switching user needs an effective uid of 0 and test::haveProgram finding setpriv.
    return ::geteuid() == 0 && test::haveProgram("setpriv");
}
// setpriv switches to nobody and nogroup and clears the supplementary groups, so none of root's
// groups grant access.
const std::string kAsNobody = "timeout 20 setpriv --reuid=nobody --regid=nogroup --clear-groups ";

TEST_F(FileSafety, AsAUserUnwritableTargetsAndFoldersFail) {
    if (!canRunAsNobody()) GTEST_SKIP() << "needs root and setpriv to switch to nobody";
    // The user owns the folder, so only the target's own mode protects it.
    fs::path mine = dir / "mine";
    fs::create_directory(mine);
    ASSERT_EQ(::chown(mine.c_str(), 65534, 65534), 0);
    // Opening dir to everyone lets the other user reach mine and roots.stl; read bits for all on
    // the ring let the run read its input.
    fs::permissions(dir, fs::perms::all);
    fs::permissions(ring(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    write(mine / "locked.stl", "keep");
    ASSERT_EQ(::chown((mine / "locked.stl").c_str(), 65534, 65534), 0);
    // The file belongs to the runner but can only be read, so only its mode stops the write.
    fs::permissions(mine / "locked.stl", fs::perms::owner_read);
    write(dir / "roots.stl", "root's");
    // Only the owner, the root running the tests, may write this file.
    fs::permissions(dir / "roots.stl", fs::perms::owner_read | fs::perms::owner_write |
                                           fs::perms::group_read | fs::perms::others_read);
    fs::path shut = dir / "shut";
    fs::create_directory(shut);
    // Others may list and enter shut but may not create anything in it.
    fs::permissions(shut, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);

    for (const fs::path& target : {mine / "locked.stl", dir / "roots.stl", shut / "new.stl"}) {
        SCOPED_TRACE(target);
        Outcome r = batch({"export", ring().string(), target.string()}, kAsNobody);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("Cannot write to file!"), std::string::npos) << r.output;
    }
    EXPECT_EQ(contents(mine / "locked.stl"), "keep");
    EXPECT_EQ(contents(dir / "roots.stl"), "root's");
    // shut staying empty shows that no temporary file was created in it either.
    EXPECT_TRUE(fs::is_empty(shut));
    // A new file in the runner's own folder succeeds, which shows the failures above come from the
    // targets and not from the switch of user.
    Outcome ok = batch({"export", ring().string(), (mine / "new.stl").string()}, kAsNobody);
    EXPECT_EQ(ok.status, 0) << ok.output;
}

}  // namespace
}  // namespace orv
