#include "base/file_io.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace orv {

namespace fs = std::filesystem;

fs::path backupPath(const fs::path& path) {
    std::string s = path.string();
    size_t look = std::min<size_t>(4, s.size());
    for (size_t i = 0; i < look; ++i) {
        size_t at = s.size() - 1 - i;
        if (s[at] == '.') {
            s.resize(at);
            break;
        }
    }
    return fs::path(s + ".bak");
}

bool readFileBytes(const fs::path& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) return false;
    out.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size)))
        return false;
    return true;
}

namespace {

bool writeAndSync(const fs::path& path, std::span<const uint8_t> bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace

bool writeFileAtomically(const fs::path& path, std::span<const uint8_t> bytes) {
    std::error_code ec;
    // A read-only target is the user's protection; renaming over it would defeat that.
    if (fs::exists(path, ec) && ::access(path.c_str(), W_OK) != 0) return false;
    fs::path temp = path;
    temp += ".saving";
    // The read-back is bounded: a medium that keeps returning other bytes fails the save.
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!writeAndSync(temp, bytes)) break;
        std::vector<uint8_t> back;
        if (readFileBytes(temp, back) && back.size() == bytes.size() &&
            std::equal(back.begin(), back.end(), bytes.begin())) {
            if (fs::exists(path, ec)) {
                fs::permissions(temp, fs::status(path, ec).permissions(), ec);
            }
            fs::rename(temp, path, ec);
            if (!ec) return true;
            break;
        }
    }
    fs::remove(temp, ec);
    return false;
}

FileStatus replaceFile(const fs::path& path, std::span<const uint8_t> bytes, bool keepBackup) {
    std::error_code ec;
    keepBackup = keepBackup && fs::is_regular_file(path, ec) &&
                 ::access(path.c_str(), R_OK | W_OK) == 0;
    if (keepBackup) {
        fs::path bak = backupPath(path);
        fs::remove(bak, ec);
        // A hard link keeps the old contents under the backup name without copying them; the
        // new file then replaces the original name atomically.
        fs::create_hard_link(path, bak, ec);
        if (ec) fs::copy_file(path, bak, fs::copy_options::overwrite_existing, ec);
    }
    return writeFileAtomically(path, bytes) ? FileStatus::Ok : FileStatus::CannotWrite;
}

}  // namespace orv
