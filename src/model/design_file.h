#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "base/file_io.h"
#include "base/status.h"
#include "model/document.h"
#include "model/model_object.h"
#include "model/object_list.h"

namespace orv {

inline constexpr char kDesignMagic[] = "MORVELLASIGN0100";    // 16 bytes, no terminator stored
inline constexpr char kViewerMagic[] = "OrivantaViewer0100";  // 18 bytes

struct ReadResult {
    ObjectList objects;
    int count = 0;         // objects kept; -1 for a bad magic
    bool damaged = false;  // a record was cut short or impossible; reading stopped there
};

// Reads the records of a design file image. Never throws and never allocates more than the
// bytes could describe.
ReadResult readRecords(std::span<const uint8_t> bytes, const ReadContext& ctx = {});
// The file image of a list: magic, a ':'-prefixed record per object with state >= 0, '#'.
std::vector<uint8_t> designBytes(const ObjectList& objects);
class RecordWriter;
// The same file image into any record sink (a stream, for saving without a copy in memory).
void writeDesignRecords(const ObjectList& objects, RecordWriter& out);

// Writes through a temporary file and replaces the target only once the new contents have
// been read back and compared, so a failed save leaves the old file whole. An existing file
// is kept as NAME.bak first (see backupPath). Clears the document's modified mark.
Status saveDesign(Document& doc, const std::filesystem::path& path);
// Replaces the document's contents. On InvalidFormat or CannotOpen the document is empty;
// on Damaged it holds the objects read before the damage.
Status openDesignFile(Document& doc, const std::filesystem::path& path);
// Appends the file's objects as one undoable step's worth of additions.
Status insertDesignFile(Document& doc, const std::filesystem::path& path);
class RecordWriter;
// The viewer file's bytes, scrambled, into `out`.
void writeViewerRecords(const ObjectList& objects, RecordWriter& out, uint32_t seed);
// Scrambled copy for the outside viewer program; never read back. CannotWrite on failure.
Status writeViewerFile(const ObjectList& objects, const std::filesystem::path& path, uint32_t seed);

}  // namespace orv
