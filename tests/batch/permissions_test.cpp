// What the batch tool does when the file system says no. Run as an ordinary user, since root
// may write anywhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/normal_user.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::CommandResult;

class Permissions : public ::testing::Test {
  protected:
    void SetUp() override {
        ORV_SKIP_UNLESS_NORMAL_USER();
        dir = fs::temp_directory_path() / ("orv_permissions_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd", dir / "ring.ovd");
        fs::create_directory(dir / "locked");
        fs::create_directory(dir / "open");
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                            fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(dir / "open", fs::perms::all);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir / "locked", fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    CommandResult exportTo(const fs::path& out) {
        return test::runAsNormalUser(std::string(ORV_BATCH) + " export '" +
                                     (dir / "ring.ovd").string() + "' '" + out.string() + "'");
    }
    fs::path dir;
};

// A folder the user cannot write: the export fails and leaves nothing there, not even a
// temporary file.
TEST_F(Permissions, ExportIntoAFolderTheUserCannotWrite) {
    for (const char* name : {"ring.stl", "ring.ovd"}) {
        SCOPED_TRACE(name);
        const CommandResult r = exportTo(dir / "locked" / name);
        EXPECT_NE(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("Cannot write"), std::string::npos) << r.output;
        EXPECT_TRUE(fs::is_empty(dir / "locked"));
    }
}

// A read-only file in a folder the user may write is the user's protection: it is not
// replaced, although renaming over it would be allowed.
TEST_F(Permissions, ExportOverAReadOnlyFileKeepsIt) {
    const fs::path target = dir / "open" / "ring.stl";
    std::ofstream(target) << "keep me";
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const CommandResult r = exportTo(target);
    EXPECT_NE(r.status, 0) << r.output;
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "keep me");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "open"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace orv
