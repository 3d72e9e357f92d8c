/*
 * Checks the batch handoff command, which writes the data files another program needs and a batch
 * file that would start it, but never starts it. Runs go through runBatch in process, with the
 * environment pointed at the fixture's bin folder where batch files land. --dir puts the data
 * files in data, and --program names a shell script whose only effect is to create a marker file
 * called ran, so a missing marker afterwards shows nothing was executed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/file_io.h"
#include "batch/batch.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

std::string text(const fs::path& p) {
    auto b = readFile(p);
    return b.ok() ? std::string(b->begin(), b->end()) : std::string();
}

class HandOffBatch : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("orv_handoff_batch_" + std::to_string(::getpid()));
        // Clears a folder left behind by an earlier run with the same process id before bin and
        // data are made under root.
        fs::remove_all(root);
        fs::create_directories(bin);
        fs::create_directories(data);
        // The program notes that it ran; the batch tool must never run it.
        std::ofstream(program) << "#!/bin/sh\ntouch '" << (root / "ran").string() << "'\n";
        // Adds owner_exec and keeps the existing bits, because handoff refuses a program file that
        // is not executable.
        fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);
    }
    void TearDown() override { fs::remove_all(root); }

    struct Run {
        int status;
        std::string out, err;
    };
    Run batch(std::vector<std::string> args) {
        std::ostringstream out, err;
        BatchEnvironment env{bin};
        const int s = runBatch(args, env, out, err);
        return {s, out.str(), err.str()};
    }
    std::vector<std::string> names(const fs::path& dir) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path root = fs::temp_directory_path() / ("orv_handoff_batch_" + std::to_string(::getpid()));
    // Members are initialised in declaration order, so root is set before bin, data and program
    // are built from it.
    fs::path bin = root / "bin", data = root / "data", program = root / "deskproto";
    const std::string ring = (fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd").string();
};

// Each program's files land where they belong, the batch file holds the program given, and
// what would be started is printed, not started.
TEST_F(HandOffBatch, WritesTheFilesAndStartsNothing) {
    // dataFiles is the sorted listing expected in data. A case with no batch file must print
    // nothing.
    struct Case {
        const char* program;
        std::vector<std::string> extra;
        std::vector<std::string> dataFiles;
        const char* batchFile;  // empty: none
        const char* started;    // the data file handed over; empty: nothing
    } cases[] = {
        {"deskproto",
         {},
         {"orivanta.slc", "orivanta.stl"},
         "orivantatodeskproto.bat",
         "orivanta.stl"},
        {"objet", {}, {"orivanta.slc"}, "orivantatoobjetstudio.bat", "orivanta.slc"},
        {"perfactory",
         {"--thickness", "0.05"},
         {"orivanta.slc"},
         "orivantatoperfactory.bat",
         "orivanta.slc"},
        {"cimagraphi", {}, {"orivanta.slc", "ovgeom.dxf", "ovsurface.sla"}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // data is emptied before each case, so the listing holds only that case's files.
        fs::remove_all(data);
        fs::create_directories(data);
        std::vector<std::string> args{"handoff",   c.program,       ring, "--dir", data.string(),
                                      "--program", program.string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Run r = batch(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(names(data), c.dataFiles);
        if (*c.batchFile) {
            // The batch file must begin with the program path in double quotes, and stdout must
            // give the /bin/sh line that was not started, naming the batch file and the data file
            // handed over.
            EXPECT_EQ(text(bin / c.batchFile).substr(0, program.string().size() + 2),
                      "\"" + program.string() + "\"");
            EXPECT_EQ(r.out, "not started: /bin/sh \"" + (bin / c.batchFile).string() + "\" \"" +
                                 (data / c.started).string() + "\"\n");
        } else {
            EXPECT_EQ(r.out, "");
        }
    }
    // Across all four cases the marker was never created, so nothing was run.
    EXPECT_FALSE(fs::exists(root / "ran"));
}

// Without the program there is nothing to start and nothing is written; a bad program name
// is a usage error.
TEST_F(HandOffBatch, RefusesWithoutTheProgram) {
    // Without --program the program is not found in this environment, and the run fails with
    // status 1 before writing to either folder.
    const Run missing = batch({"handoff", "deskproto", ring, "--dir", data.string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("DeskProto was not found"), std::string::npos) << missing.err;
    EXPECT_TRUE(names(data).empty());
    EXPECT_TRUE(names(bin).empty());

    const Run notRunnable =
        batch({"handoff", "objet", ring, "--dir", data.string(), "--program", ring});
    EXPECT_EQ(notRunnable.status, 1);
    EXPECT_NE(notRunnable.err.find("not an executable file"), std::string::npos) << notRunnable.err;
    EXPECT_TRUE(names(data).empty());

    // An unknown program name and a missing design argument are usage errors with status 2.
    EXPECT_EQ(batch({"handoff", "printer", ring}).status, 2);
    EXPECT_EQ(batch({"handoff", "deskproto"}).status, 2);
}

}  // namespace
}  // namespace orv
