/*
 * Checks the file helpers from the caller's side. writeFile runs a StreamWriter against a target
 * and must leave exactly what the writer produced, seeks back included, or the untouched old file
 * on failure. FileTransaction stages writers and replaces its targets only on commit. readFile and
 * readFilePrefix refuse anything but regular files and enforce a size limit, and
 * positionWeightedSum must match a per-byte reference. Each fixture test gets a fresh directory,
 * and entries() counts everything in it to catch leftover temporaries or backups.
 */
#include "base/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <ostream>

namespace orv {
namespace {

namespace fs = std::filesystem;

class FileIo : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart; removing first clears what an
        // earlier run with the same id may have left, so entries() starts from zero.
        dir = fs::temp_directory_path() / ("orv_file_io_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Binary mode keeps newline translation from changing the sizes and contents being compared.
    std::string read(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void put(const fs::path& p, const std::string& text) const {
        std::ofstream(p, std::ios::binary) << text;
    }
    size_t entries() const {
        return static_cast<size_t>(
            std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
    // The lambda captures s by value, so the writer stays valid after text() returns and can run
    // later, at commit.
    static StreamWriter text(std::string s) {
        return [s](std::ostream& out) {
            out << s;
            return Status{};
        };
    }
    fs::path dir;
};

// Writers that seek back (the STL facet count, the slice header) are verified like any other.
TEST_F(FileIo, StreamsThatSeekBackAreWrittenAndVerified) {
    const fs::path p = dir / "seek.bin";
    // Sizes: 8 header bytes, then 100000 × 10 digits = 1000000 bytes, then 4 bytes of tail; the
    // seek back rewrites only the first six header bytes, so "--" survives.
    ASSERT_TRUE(writeFile(p, [](std::ostream& out) {
                    out << "HEADER--";
                    for (int i = 0; i < 100000; ++i) out << "0123456789";
                    const auto end = out.tellp();
                    out.seekp(0);
                    out << "header";
                    out.seekp(end);
                    out << "tail";
                    return Status{};
                }).ok());
    const std::string s = read(p);
    ASSERT_EQ(s.size(), 8u + 1000000u + 4u);
    EXPECT_EQ(s.substr(0, 8), "header--");
    EXPECT_EQ(s.substr(s.size() - 4), "tail");
    EXPECT_EQ(entries(), 1u);
}

// Large pieces skip the stream's buffer and the read-back goes by windows: a file of several
// windows with an odd tail, written in small and large pieces, partly rewritten after a seek
// back into a large piece, must hold exactly what was written.
TEST_F(FileIo, LargePiecesAndRewritesArriveExactly) {
    const fs::path p = dir / "large.bin";
    std::string expected;
    ASSERT_TRUE(writeFile(p, [&](std::ostream& out) {
                    // One 300000-byte buffer is reused; each pass changes every 997th byte by the
                    // pass number, so the 90 pieces differ and a piece landing in the wrong place
                    // would not match.
                    std::string piece(300000, '\0');
                    for (int i = 0; i < 90; ++i) {
                        for (size_t k = 0; k < piece.size(); k += 997)
                            piece[k] = static_cast<char>('a' + (i + k) % 26);
                        out << "small" << i;
                        expected += "small" + std::to_string(i);
                        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
                        expected += piece;
                    }
                    const auto end = out.tellp();
                    // The first four passes take 4 × (6 + 300000) bytes, so the fifth piece starts
                    // at 1200030 and 1234567 falls inside it; expected is patched at the same
                    // offset.
                    out.seekp(1234567);
                    out.write("rewritten", 9);
                    expected.replace(1234567, 9, "rewritten");
                    out.seekp(end);
                    out << "odd tail";
                    expected += "odd tail";
                    return Status{};
                }).ok());
    // With == inside EXPECT_TRUE, a mismatch reports only false instead of printing two strings of
    // about 27 MB.
    EXPECT_TRUE(read(p) == expected);
    EXPECT_EQ(entries(), 1u);
}

// A failing writer, or a failed stream, leaves the old file and nothing else.
TEST_F(FileIo, AFailedWriteKeepsTheOldFile) {
    const fs::path p = dir / "a.txt";
    put(p, "old");
    // One writer fails through its status, the other returns success with a bad stream, so
    // writeFile has to check both.
    const StreamWriter failing[] = {
        [](std::ostream& out) {
            out << "partial";
            return Status(StatusCode::NotEnoughMemory);
        },
        [](std::ostream& out) {
            out << "partial";
            out.setstate(std::ios::badbit);
            return Status{};
        },
    };
    for (const auto& w : failing) {
        // These are the same {true, {}} options that produce a.bak in the transaction test; a
        // failed write must not leave one.
        EXPECT_FALSE(writeFile(p, w, {true, {}}).ok());
        EXPECT_EQ(read(p), "old");
        EXPECT_EQ(entries(), 1u) << "no backup and no temporary file";
    }
}

// Staged files appear only on commit, all together; an abandoned transaction leaves nothing.
TEST_F(FileIo, TransactionsCommitAllOrNothing) {
    put(dir / "a", "old a");
    {
        // Destroyed at the closing brace without commit: staging must not touch the targets, and
        // what it staged must be gone afterwards.
        FileTransaction t;
        ASSERT_TRUE(t.stage(dir / "a", text("new a")).ok());
        ASSERT_TRUE(t.stage(dir / "b", text("new b")).ok());
        EXPECT_EQ(read(dir / "a"), "old a");
        EXPECT_FALSE(fs::exists(dir / "b"));
    }
    EXPECT_EQ(entries(), 1u);

    FileTransaction t;
    ASSERT_TRUE(t.stage(dir / "a", text("first")).ok());
    ASSERT_TRUE(t.stage(dir / "b", text("new b")).ok());
    ASSERT_TRUE(t.stage(dir / "a", text("second")).ok());
    // A target that turns read-only after staging fails the commit before anything changes.
    put(dir / "b", "old b");
    ::chmod((dir / "b").c_str(), 0444);
    // b became read-only after staging; the commit fails and a, though writable, keeps its old
    // text, so no target is replaced unless all can be.
    EXPECT_FALSE(t.commit().ok());
    EXPECT_EQ(read(dir / "a"), "old a");
    EXPECT_EQ(read(dir / "b"), "old b");
    EXPECT_EQ(entries(), 2u);

    ::chmod((dir / "b").c_str(), 0644);
    FileTransaction both;
    ASSERT_TRUE(both.stage(dir / "a", text("both a")).ok());
    ASSERT_TRUE(both.stage(dir / "b", text("both b")).ok());
    ASSERT_TRUE(both.commit().ok());
    EXPECT_EQ(read(dir / "a"), "both a");
    EXPECT_EQ(read(dir / "b"), "both b");
    EXPECT_EQ(entries(), 2u) << "nothing of the old files is left under other names";
    put(dir / "a", "old a");

    FileTransaction u;
    ASSERT_TRUE(u.stage(dir / "a", text("first")).ok());
    // Staging the same path again replaces the "first" writer, and the backup option keeps the old
    // a as a.bak after commit.
    ASSERT_TRUE(u.stage(dir / "a", text("second"), {true, {}}).ok());
    ASSERT_TRUE(u.commit().ok());
    EXPECT_EQ(read(dir / "a"), "second");
    EXPECT_EQ(read(dir / "a.bak"), "old a");
}

TEST_F(FileIo, ReadingRefusesWhatIsNotARegularFile) {
    // Cases: a FIFO, whose open for reading can wait for a writer, a directory, a device that
    // never ends and a missing path, all CannotOpen.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    put(dir / "big", std::string(100, 'x'));
    struct Case {
        fs::path path;
        StatusCode code;
    } cases[] = {
        {dir / "fifo", StatusCode::CannotOpen},
        {dir, StatusCode::CannotOpen},
        {"/dev/zero", StatusCode::CannotOpen},
        {dir / "missing", StatusCode::CannotOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = readFile(c.path);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.status().code(), c.code);
    }
    // The second argument is a byte limit: 100 bytes exceed 99 and give TooLarge but fit 100
    // exactly; readFilePrefix returns just the first 10 bytes.
    EXPECT_EQ(readFile(dir / "big", 99).status().code(), StatusCode::TooLarge);
    EXPECT_EQ(readFile(dir / "big", 100)->size(), 100u);
    EXPECT_EQ(readFilePrefix(dir / "big", 10)->size(), 10u);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// The verifying sum is computed sixteen bytes at a time; it must equal the per-byte definition
// for every length, alignment and position, including 0xFF runs that fill the lane sums.
TEST(PositionWeightedSum, MatchesThePerByteDefinition) {
    // Each byte is multiplied by a weight that depends only on its absolute position at + i, with
    // wrapping uint64_t sums; because the position is absolute, adjacent ranges add up.
    auto reference = [](const char* d, size_t n, uint64_t at) {
        uint64_t sum = 0;
        for (size_t i = 0; i < n; ++i)
            sum += static_cast<uint8_t>(d[i]) *
                   ((at + i) * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull);
        return sum;
    };
    // Three 65536-byte blocks plus a tail of 37, filled from the top byte of a fixed-seed linear
    // congruential generator so each run sees the same data; the 70000-byte 0xFF run below is
    // longer than one block.
    std::vector<char> data(3 * 65536 + 37);
    uint32_t x = 12345;
    for (char& c : data) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    std::fill(data.begin() + 1000, data.begin() + 1000 + 70000, static_cast<char>(0xFF));
    const struct {
        size_t offset, length;
        uint64_t at;
    } cases[] = {{0, 0, 0},
                 {0, 1, 0},
                 {3, 15, 7},
                 {0, 16, 0},
                 {5, 17, 1u << 20},
                 {1, 65536, 0},
                 {0, 65536 + 16, 99},
                 {1000, 70000, 5},
                 {0, data.size(), 1ull << 40},
                 {7, 4096 * 16 + 3, 123456789}};
    // The cases give lengths 0, 1, 15, 16, 17 and block-sized, odd start offsets, and positions up
    // to 2^40.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.offset << "+" << c.length << " at " << c.at);
        EXPECT_EQ(positionWeightedSum(data.data() + c.offset, c.length, c.at),
                  reference(data.data() + c.offset, c.length, c.at));
    }
    // Neighbouring pieces add up to the whole.
    EXPECT_EQ(
        positionWeightedSum(data.data(), 100, 0) + positionWeightedSum(data.data() + 100, 900, 100),
        positionWeightedSum(data.data(), 1000, 0));
}

}  // namespace
}  // namespace orv
