#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "base/status.h"

namespace orv {

// ring.ovd -> ring.bak, ring -> ring.bak, a.b.design -> a.b.design.bak: a '.' counts as the
// start of an extension only within the last four characters.
std::filesystem::path backupPath(const std::filesystem::path& path);

// Writes `bytes` as `path` through writeFileAtomically, first keeping an existing readable and
// writable file as its backup when asked. The common end of every save and export.
FileStatus replaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                       bool keepBackup);

// Whole-file helpers that report failure instead of throwing.
bool readFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& out);
// Writes to a sibling temporary file, verifies it, then renames over `path`.
bool writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace orv
