#pragma once
// Whole-file reading and all-or-nothing writing. Nothing here throws.
//
// Reading opens without blocking and refuses anything that is not a regular file, so a FIFO,
// a device or a directory given by mistake fails at once instead of hanging or never ending;
// every read is capped.
//
// Writing streams into a temporary file created exclusively beside the target (an unnamed
// one where the file system offers it, so a killed program leaves nothing behind), syncs it,
// verifies its size and a position-weighted checksum by reading it back in pieces, and only
// then renames it over the target. Memory does not grow with the file. Only regular files
// are replaced; a read-only target (by its mode bits, which hold even for root) and a target
// that is one of the command's inputs are refused.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <vector>

#include "base/status.h"

namespace orv {

// ring.ovd -> ring.bak, ring -> ring.bak, a.b.design -> a.b.design.bak: a '.' counts as the
// start of an extension only within the last four characters. A name that already ends in
// ".bak" keeps its backup as NAME.bak.bak, so the backup can never be the file itself.
std::filesystem::path backupPath(const std::filesystem::path& path);

// Designs, slice files and scripts are far below this; a larger file is refused rather than
// read into memory.
inline constexpr uint64_t kDefaultReadLimit = uint64_t{1} << 30;

// The whole of a regular file of at most `maxBytes` bytes. CannotOpen (with message
// kNotRegularFile for FIFOs, devices and folders), TooLarge or NotEnoughMemory otherwise.
Result<std::vector<uint8_t>> readFile(const std::filesystem::path& path,
                                      uint64_t maxBytes = kDefaultReadLimit);
// The first `limit` bytes of a regular file (all of it when shorter).
Result<std::vector<uint8_t>> readFilePrefix(const std::filesystem::path& path, uint64_t limit);

// Which file a path names, through any links; two paths are the same file when these match.
struct FileIdentity {
    uint64_t device = 0, inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path);

// Writes a file's contents to a stream; a failed stream makes the write fail by itself.
using StreamWriter = std::function<Status(std::ostream&)>;

struct WriteOptions {
    // Keep the old file as its backup (see backupPath) when it is replaced.
    bool keepBackup = false;
    // Files the command reads: the output must not be one of them, by any path.
    std::vector<std::filesystem::path> inputs;
};

// Several outputs that appear together or not at all. Each stage() writes, syncs and verifies
// a complete temporary file; commit() then replaces every target. Whatever was not committed
// is removed when the transaction ends. Staging a target twice keeps the later contents.
class FileTransaction {
  public:
    FileTransaction();
    ~FileTransaction();
    FileTransaction(const FileTransaction&) = delete;
    FileTransaction& operator=(const FileTransaction&) = delete;

    Status stage(const std::filesystem::path& target, const StreamWriter& writer,
                 const WriteOptions& options = {});
    // Replaces every staged target (backups first). A target that turned into something that
    // may not be replaced since it was staged fails the whole commit before anything changes.
    Status commit();
    // Removes every staged file.
    void discard();
    bool empty() const;

  private:
    struct Staged;
    std::vector<Staged> staged_;
};

// One output through a transaction of its own.
Status writeFile(const std::filesystem::path& target, const StreamWriter& writer,
                 const WriteOptions& options = {});
Status writeFileBytes(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                      const WriteOptions& options = {});

// The check that verifies what an output streamed: the sum of byte[i] * weight(at + i) over
// `n` bytes standing at file position `at`, weights spread over all 64 bits, modulo 2^64.
// Sums of neighbouring pieces add up, so a piece rewritten after a seek can be taken out.
uint64_t positionWeightedSum(const char* data, size_t n, uint64_t at);

}  // namespace orv
