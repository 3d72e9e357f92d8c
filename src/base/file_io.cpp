#include "base/file_io.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <ostream>
#include <random>
#include <stdexcept>
#include <streambuf>
#include <system_error>

#include "base/ui_strings.h"

namespace orv {

namespace fs = std::filesystem;

fs::path backupPath(const fs::path& path) {
    std::string s = path.string();
    const std::string original = s;
    size_t look = std::min<size_t>(4, s.size());
    for (size_t i = 0; i < look; ++i) {
        size_t at = s.size() - 1 - i;
        if (s[at] == '.') {
            s.resize(at);
            break;
        }
    }
    s += ".bak";
    if (s == original) s += ".bak";
    return fs::path(s);
}

// ---- reading ----

namespace {

class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& o) noexcept {
        if (this != &o) {
            reset();
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

// The usual "cannot open" with the reason after it.
Status notRegular() {
    return Status::failed(StatusCode::CannotOpen, msg::kCannotOpen,
                          {std::string(uiText(msg::kNotRegularFile))});
}

// Opens for reading without waiting on a FIFO's writer and checks what was opened, not what
// the name pointed to a moment before.
Result<Descriptor> openRegular(const fs::path& path, struct stat& st) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ENXIO) return notRegular();  // a FIFO without a writer, a socket
        return Status(StatusCode::CannotOpen);
    }
    if (::fstat(fd.get(), &st) != 0) return Status(StatusCode::CannotOpen);
    if (!S_ISREG(st.st_mode)) return notRegular();
    return fd;
}

Result<std::vector<uint8_t>> readUpTo(const fs::path& path, uint64_t limit, bool refuseLarger) {
    struct stat st {};
    auto fd = openRegular(path, st);
    if (!fd.ok()) return fd.status();
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (refuseLarger && size > limit)
        return Status::failed(StatusCode::TooLarge, msg::kFileTooLarge);
    std::vector<uint8_t> out;
    try {
        out.resize(static_cast<size_t>(std::min(size, limit)));
    } catch (const std::bad_alloc&) {
        return Status(StatusCode::NotEnoughMemory);
    }
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd->get(), out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Status(StatusCode::CannotOpen);
        if (n == 0) break;  // shrank while being read
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    return out;
}

}  // namespace

Result<std::vector<uint8_t>> readFile(const fs::path& path, uint64_t maxBytes) {
    return readUpTo(path, maxBytes, true);
}

Result<std::vector<uint8_t>> readFilePrefix(const fs::path& path, uint64_t limit) {
    return readUpTo(path, limit, false);
}

std::optional<FileIdentity> fileIdentity(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// ---- writing ----

namespace {

// Each byte weighted by its position, so the sum catches bytes lost, moved or changed, and a
// byte rewritten after a seek can be taken out again. Zero bytes weigh nothing, which lets a
// hole left by seeking past the end count as written; the size check covers the rest.
constexpr uint64_t kWeightStep = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kWeightBase = 0x632BE59BD9B4E019ull;

}  // namespace

// The weighted sum of `n` bytes that stand at file position `at`, i.e. the sum of
// byte[i] * ((at + i) * step + base), taken apart as
// step * (at * sum(byte) + sum(i * byte)) + base * sum(byte): the same value modulo 2^64 with
// no multiplication per byte, which keeps the check off the critical path of a large output.
uint64_t positionWeightedSum(const char* data, size_t n, uint64_t at) {
    const auto* p = reinterpret_cast<const uint8_t*>(data);
    uint64_t bytes = 0, indexed = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: their sum (psadbw) and their sum weighted by the lane
    // (pmaddwd on 16-bit lanes). The chunk offsets enter through prefix sums:
    // sum(u * S_u) = (m - 1) * sum(S_u) - sum over u of (S_0 + ... + S_(u-1)).
    // Blocks of 4096 chunks keep the 32-bit lane sums below 4096 * 2 * 15 * 255 * 2.
    const __m128i zero = _mm_setzero_si128();
    const __m128i w0 = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i w1 = _mm_setr_epi16(8, 9, 10, 11, 12, 13, 14, 15);
    constexpr size_t kChunks = 4096;
    while (n - i >= 16) {
        const size_t m = std::min(kChunks, (n - i) / 16);
        __m128i prefix = zero, prefixSum = zero, lanes = zero;
        for (size_t c = 0; c < m; ++c) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16 * c));
            prefixSum = _mm_add_epi64(prefixSum, prefix);
            prefix = _mm_add_epi64(prefix, _mm_sad_epu8(x, zero));
            lanes = _mm_add_epi32(lanes, _mm_madd_epi16(_mm_unpacklo_epi8(x, zero), w0));
            lanes = _mm_add_epi32(lanes, _mm_madd_epi16(_mm_unpackhi_epi8(x, zero), w1));
        }
        alignas(16) uint64_t b2[2], q2[2];
        alignas(16) uint32_t l4[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(b2), prefix);
        _mm_store_si128(reinterpret_cast<__m128i*>(q2), prefixSum);
        _mm_store_si128(reinterpret_cast<__m128i*>(l4), lanes);
        const uint64_t blockBytes = b2[0] + b2[1];
        const uint64_t chunkWeighted = (m - 1) * blockBytes - (q2[0] + q2[1]);
        const uint64_t laneWeighted = uint64_t{l4[0]} + l4[1] + l4[2] + l4[3];
        indexed += i * blockBytes + 16 * chunkWeighted + laneWeighted;
        bytes += blockBytes;
        i += 16 * m;
    }
#endif
    for (; i < n; ++i) {
        bytes += p[i];
        indexed += static_cast<uint64_t>(i) * p[i];
    }
    return kWeightStep * (at * bytes + indexed) + kWeightBase * bytes;
}

namespace {

bool writeAll(int fd, const char* data, size_t n, uint64_t at) {
    while (n > 0) {
        ssize_t w = ::pwrite(fd, data, n, static_cast<off_t>(at));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= static_cast<size_t>(w);
        at += static_cast<uint64_t>(w);
    }
    return true;
}

ssize_t readAt(int fd, char* data, size_t n, uint64_t at) {
    for (;;) {
        ssize_t r = ::pread(fd, data, n, static_cast<off_t>(at));
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

// A seekable output stream on a file descriptor that keeps the checksum of what the file
// should now hold.
class ChecksumFileBuf final : public std::streambuf {
  public:
    explicit ChecksumFileBuf(int fd) : fd_(fd), buffer_(kSize) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    uint64_t size() const { return size_; }
    uint64_t checksum() const { return sum_; }
    bool failed() const { return failed_; }

  protected:
    int_type overflow(int_type c) override {
        if (!flushBuffer()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return flushBuffer() ? 0 : -1; }
    // A large piece goes to the file from where it is, without a copy.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (static_cast<size_t>(n) < kDirect) return std::streambuf::xsputn(s, n);
        if (!flushBuffer()) return 0;
        return writeAt(s, static_cast<size_t>(n)) ? n : 0;
    }
    pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override {
        if (!(which & std::ios_base::out) || !flushBuffer()) return pos_type(off_type(-1));
        const int64_t base = dir == std::ios_base::beg   ? 0
                             : dir == std::ios_base::cur ? static_cast<int64_t>(at_)
                                                         : static_cast<int64_t>(size_);
        const int64_t to = base + off;
        if (to < 0) return pos_type(off_type(-1));
        at_ = static_cast<uint64_t>(to);
        return pos_type(off_type(to));
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }

  private:
    bool flushBuffer() {
        const size_t n = static_cast<size_t>(pptr() - pbase());
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        if (failed_) return false;
        return writeAt(buffer_.data(), n);
    }
    // Writes `n` bytes at the current position.
    bool writeAt(const char* data, size_t n) {
        if (failed_) return false;
        if (n == 0) return true;
        // Bytes written again after a seek back leave the sum before the new ones enter it.
        if (at_ < size_) {
            const size_t old = static_cast<size_t>(std::min<uint64_t>(n, size_ - at_));
            std::vector<char> before(old);
            if (readAt(fd_, before.data(), old, at_) != static_cast<ssize_t>(old)) return fail();
            sum_ -= positionWeightedSum(before.data(), old, at_);
        }
        if (!writeAll(fd_, data, n, at_)) return fail();
        sum_ += positionWeightedSum(data, n, at_);
        at_ += n;
        size_ = std::max(size_, at_);
        startWriteback();
        return true;
    }
    // Hands what has been written so far to the disk without waiting, so that the disk works
    // while the rest is being computed and the closing fsync finds little left to do.
    void startWriteback() {
#if defined(SYNC_FILE_RANGE_WRITE)
        if (size_ - flushedTo_ < kWritebackStep) return;
        (void)::sync_file_range(fd_, static_cast<off_t>(flushedTo_),
                                static_cast<off_t>(size_ - flushedTo_), SYNC_FILE_RANGE_WRITE);
        flushedTo_ = size_;
#endif
    }
    bool fail() {
        failed_ = true;
        return false;
    }

    // Large writes: a system call per 64 KiB was a tenth of a large export's time.
    static constexpr size_t kSize = size_t{1} << 20;
    static constexpr size_t kDirect = size_t{1} << 16;
    static constexpr uint64_t kWritebackStep = uint64_t{8} << 20;
    int fd_;
    std::vector<char> buffer_;
    uint64_t at_ = 0;  // file position of the buffer's first byte
    uint64_t size_ = 0;
    uint64_t flushedTo_ = 0;  // end of what startWriteback has handed on
    uint64_t sum_ = 0;
    bool failed_ = false;
};

class ChecksumFileStream final : public std::ostream {
  public:
    explicit ChecksumFileStream(int fd) : std::ostream(nullptr), buf_(fd) { rdbuf(&buf_); }
    ChecksumFileBuf& buffer() { return buf_; }

  private:
    ChecksumFileBuf buf_;
};

// Reads the synced file back in pieces and compares it with what was streamed. The pieces
// are mapped rather than copied where the file system allows, a window at a time so that the
// mapped pages never add up to the file's size in memory.
bool verify(int fd, uint64_t size, uint64_t sum) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) != size) return false;
    constexpr uint64_t kWindow = uint64_t{8} << 20;  // a multiple of every page size
    uint64_t at = 0, back = 0;
    while (at < size) {
        const size_t n = static_cast<size_t>(std::min(kWindow, size - at));
        void* m = ::mmap(nullptr, n, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(at));
        if (m == MAP_FAILED) break;  // read the rest instead
        (void)::madvise(m, n, MADV_SEQUENTIAL);
        back += positionWeightedSum(static_cast<const char*>(m), n, at);
        ::munmap(m, n);
        at += n;
    }
    std::vector<char> piece(at < size ? size_t{1} << 16 : 0);
    while (at < size) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(piece.size(), size - at));
        ssize_t r = readAt(fd, piece.data(), want, at);
        if (r <= 0) return false;
        back += positionWeightedSum(piece.data(), static_cast<size_t>(r), at);
        at += static_cast<uint64_t>(r);
    }
    return back == sum;
}

std::string randomSuffix() {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s(12, '0');
    for (char& c : s) c = kDigits[rng() % 36];
    return s;
}

fs::path folderOf(const fs::path& target) {
    return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

// A name beside `target` that nothing holds yet; only ever created exclusively.
fs::path tempNameBeside(const fs::path& target) {
    return folderOf(target) / ("." + target.filename().string() + "." + randomSuffix() + ".tmp");
}

// The usual "cannot write" with the reason after it, when there is one beyond that.
Status cannotWrite(int reason) {
    if (reason == msg::kCannotWrite) return Status(StatusCode::CannotWrite);
    return Status::failed(StatusCode::CannotWrite, msg::kCannotWrite,
                          {std::string(uiText(reason))});
}

// Whether the target may be replaced: absent, or a regular file that its mode lets be written.
// The mode bits are checked as well as access(), which always succeeds for root.
Status checkTarget(const fs::path& target, const std::vector<FileIdentity>& inputs, mode_t* modeOut,
                   bool* exists) {
    struct stat st {};
    *exists = ::stat(target.c_str(), &st) == 0;
    if (!*exists) {
        if (errno != ENOENT) return Status(StatusCode::CannotWrite);
        struct stat dir {};
        if (::stat(folderOf(target).c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode))
            return cannotWrite(msg::kNoSuchFolder);
        return {};
    }
    if (!S_ISREG(st.st_mode)) return cannotWrite(msg::kNotRegularFile);
    const FileIdentity id{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    for (const auto& in : inputs)
        if (in == id) return Status::failed(StatusCode::BadArgument, msg::kOutputIsInput);
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0)
        return cannotWrite(msg::kReadOnlyFile);
    if (modeOut) *modeOut = st.st_mode & 07777;
    return {};
}

// Writes a copy of `from` under a new exclusive name beside `to` and renames it to `to`.
bool copyAside(const fs::path& from, const fs::path& to) {
    auto in = readFile(from, UINT64_MAX);
    if (!in.ok()) return false;
    const fs::path temp = tempNameBeside(to);
    Descriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.get() < 0) return false;
    bool ok = writeAll(fd.get(), reinterpret_cast<const char*>(in->data()), in->size(), 0) &&
              ::fsync(fd.get()) == 0;
    fd.reset();
    ok = ok && ::rename(temp.c_str(), to.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace

struct FileTransaction::Staged {
    fs::path target;
    Descriptor fd;
    fs::path named;     // the temporary file's name, empty while it has none
    fs::path previous;  // the old target's second name while a commit may still undo
    bool existed = true;
    bool keepBackup = false;
    std::vector<FileIdentity> inputs;

    void remove() {
        fd.reset();
        if (!named.empty()) ::unlink(named.c_str());
        named.clear();
    }
};

FileTransaction::FileTransaction() = default;
FileTransaction::~FileTransaction() {
    discard();
}

bool FileTransaction::empty() const {
    return staged_.empty();
}

void FileTransaction::discard() {
    for (auto& s : staged_) s.remove();
    staged_.clear();
}

Status FileTransaction::stage(const fs::path& target, const StreamWriter& writer,
                              const WriteOptions& options) {
    Staged s;
    s.target = target;
    s.keepBackup = options.keepBackup;
    for (const auto& p : options.inputs)
        if (auto id = fileIdentity(p)) s.inputs.push_back(*id);
    mode_t mode = 0;
    bool exists = false;
    if (Status c = checkTarget(target, s.inputs, &mode, &exists); !c.ok()) return c;

    // An unnamed file vanishes by itself if the program dies before the commit.
    s.fd = Descriptor(::open(folderOf(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
    if (s.fd.get() < 0) {
        for (int attempt = 0; attempt < 100 && s.fd.get() < 0; ++attempt) {
            s.named = tempNameBeside(target);
            s.fd = Descriptor(
                ::open(s.named.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
            if (s.fd.get() < 0 && errno != EEXIST) break;
        }
        if (s.fd.get() < 0) {
            s.named.clear();
            return cannotWrite(msg::kCannotWrite);
        }
    }
    if (exists) (void)::fchmod(s.fd.get(), mode);

    Status written;
    uint64_t size = 0, sum = 0;
    {
        ChecksumFileStream out(s.fd.get());
        try {
            written = writer(out);
        } catch (const std::bad_alloc&) {
            written = Status(StatusCode::NotEnoughMemory);
        } catch (const std::exception&) {
            // A writer's library failing its own way is still only a failed write.
            written = Status(StatusCode::CannotWrite);
        }
        out.flush();
        if (written.ok() && (!out.good() || out.buffer().failed()))
            written = Status(StatusCode::CannotWrite);
        size = out.buffer().size();
        sum = out.buffer().checksum();
    }
    if (written.ok() && (::fsync(s.fd.get()) != 0 || !verify(s.fd.get(), size, sum)))
        written = Status(StatusCode::CannotWrite);
    if (!written.ok()) {
        s.remove();
        return written;
    }
    for (auto& earlier : staged_)
        if (earlier.target == target) {
            earlier.remove();
            earlier = std::move(s);
            return {};
        }
    staged_.push_back(std::move(s));
    return {};
}

Status FileTransaction::commit() {
    Status failure;
    // Names for the unnamed files, and a last look at every target.
    for (auto& s : staged_) {
        bool exists = false;
        failure = checkTarget(s.target, s.inputs, nullptr, &exists);
        if (!failure.ok()) break;
        if (!s.named.empty()) continue;
        const std::string proc = "/proc/self/fd/" + std::to_string(s.fd.get());
        for (int attempt = 0; attempt < 100 && s.named.empty(); ++attempt) {
            fs::path name = tempNameBeside(s.target);
            // Without /proc, a privileged process can still name the descriptor itself.
            if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
                (errno == ENOENT &&
                 ::linkat(s.fd.get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0))
                s.named = name;
            else if (errno != EEXIST)
                break;
        }
        if (s.named.empty()) {
            failure = cannotWrite(msg::kCannotWrite);
            break;
        }
    }
    // Backups before anything is replaced, so a failed one changes no target.
    if (failure.ok()) {
        for (auto& s : staged_) {
            struct stat st {};
            if (!s.keepBackup || ::stat(s.target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
                ::access(s.target.c_str(), R_OK) != 0)
                continue;
            const fs::path bak = backupPath(s.target);
            // A hard link keeps the old contents under the backup name without copying them.
            const fs::path temp = tempNameBeside(bak);
            bool ok = ::link(s.target.c_str(), temp.c_str()) == 0;
            if (ok && ::rename(temp.c_str(), bak.c_str()) != 0) {
                ::unlink(temp.c_str());
                ok = false;
            }
            if (!ok && !copyAside(s.target, bak)) {
                failure = cannotWrite(msg::kCannotWrite).with(bak.string());
                break;
            }
        }
    }
    if (failure.ok() && staged_.size() > 1) {
        // With several targets, each old file stays reachable under a second name until all
        // are replaced, so a rename failing midway can put the earlier ones back.
        for (auto& s : staged_) {
            struct stat st {};
            s.existed = ::lstat(s.target.c_str(), &st) == 0;
            const fs::path keep = tempNameBeside(s.target);
            if (s.existed && ::link(s.target.c_str(), keep.c_str()) == 0) s.previous = keep;
        }
    }
    if (failure.ok()) {
        size_t replaced = 0;
        for (; replaced < staged_.size(); ++replaced) {
            Staged& s = staged_[replaced];
            if (::rename(s.named.c_str(), s.target.c_str()) != 0) {
                failure = cannotWrite(msg::kCannotWrite);
                break;
            }
            s.named.clear();
            s.fd.reset();
        }
        if (!failure.ok()) {
            for (size_t i = 0; i < replaced; ++i) {
                Staged& s = staged_[i];
                if (!s.previous.empty() && ::rename(s.previous.c_str(), s.target.c_str()) == 0)
                    s.previous.clear();
                else if (!s.existed)
                    ::unlink(s.target.c_str());
            }
        }
        for (auto& s : staged_) {
            if (!s.previous.empty()) ::unlink(s.previous.c_str());
            s.previous.clear();
            Descriptor dir(::open(folderOf(s.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (dir.get() >= 0) (void)::fsync(dir.get());
        }
    }
    discard();
    return failure;
}

Status writeFile(const fs::path& target, const StreamWriter& writer, const WriteOptions& options) {
    FileTransaction t;
    if (Status s = t.stage(target, writer, options); !s.ok()) return s;
    return t.commit();
}

Status writeFileBytes(const fs::path& target, std::span<const uint8_t> bytes,
                      const WriteOptions& options) {
    return writeFile(
        target,
        [bytes](std::ostream& out) {
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            return Status{};
        },
        options);
}

}  // namespace orv
