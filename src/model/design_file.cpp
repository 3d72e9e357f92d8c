/*
 * Reads and writes design files and writes viewer files. readRecords checks the magic, then walks
 * delimiter-prefixed records, building each object from its class number. openDesignFile and
 * insertDesignFile feed it a file's bytes and hand the kept objects to a document with fresh
 * serials. writeDesignRecords emits the magic, then a ':' and a record for each object whose state
 * is not negative, then '#'; designBytes and saveDesign use it. writeViewerRecords writes the same
 * objects through a scrambling writer with its own magic and delimiters.
 */
#include "model/design_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

#include "base/ui_strings.h"
#include "model/objects.h"
#include "model/record_io.h"

namespace orv {

namespace fs = std::filesystem;

ReadResult readRecords(std::span<const uint8_t> bytes, const ReadContext& ctx) {
    ReadResult result;
    // The magic is compared without its terminating NUL, so the test covers sizeof minus one
    // bytes.
    constexpr size_t kMagicSize = sizeof kDesignMagic - 1;
    if (bytes.size() < kMagicSize || std::memcmp(bytes.data(), kDesignMagic, kMagicSize) != 0) {
        result.count = -1;
        return result;
    }
    RecordReader in(bytes.subspan(kMagicSize));
    while (!in.atEnd()) {
        uint8_t b = in.u8();
        // A '#' ends the records. Any byte other than ':' or '%' between records is skipped while
        // the reader looks for the next delimiter.
        if (b == '#' || b == 0xFF) break;
        if (b != ':' && b != '%') continue;
        auto object = createByNumber(in.u32());
        if (in.damaged()) break;
        if (!object) continue;  // unknown class: scan on for the next delimiter
        object->read(in, ctx);
        if (in.damaged()) break;  // a record cut short is not an object
        // An object read with a state above kMaxKeptOnRead is dropped but reading goes on, and
        // count counts only the kept objects.
        if (object->state > objstate::kMaxKeptOnRead) continue;
        result.objects.append(std::move(object));
        ++result.count;
    }
    result.damaged = in.damaged();
    return result;
}

std::vector<uint8_t> designBytes(const ObjectList& objects) {
    BufferWriter out;
    writeDesignRecords(objects, out);
    return std::move(out.out);
}

void writeDesignRecords(const ObjectList& objects, RecordWriter& out) {
    out.put(reinterpret_cast<const uint8_t*>(kDesignMagic), sizeof kDesignMagic - 1);
    objects.forEach([&](const ModelObject& o) {
        if (o.state < 0) return;
        out.u8(':');
        o.write(out);
    });
    out.u8('#');
}

Status saveDesign(Document& doc, const fs::path& path) {
    WriteOptions options;
    options.keepBackup = true;
    // Every way a save can fail reads the same to the user: the file was not written.
    if (!writeFileBytes(path, designBytes(doc.objects()), options).ok())
        return Status(StatusCode::CannotWrite);
    doc.modified = false;
    doc.path = path;
    return {};
}

Status openDesignFile(Document& doc, const fs::path& path) {
    doc.reset();
    doc.path = path;
    auto bytes = readFile(path);
    if (!bytes.ok()) return bytes.status();
    ReadResult r = readRecords(*bytes, ReadContext{doc.gems()});
    if (r.count < 0) return Status(StatusCode::InvalidFormat);
    // Serials are handed out in file order from the document's own counter, replacing whatever the
    // records carried.
    for (size_t i = 0; i < r.objects.size(); ++i) r.objects[i].serial = doc.takeSerial();
    doc.objects().appendAll(std::move(r.objects));
    return r.damaged ? Status(StatusCode::Damaged) : Status{};
}

Status insertDesignFile(Document& doc, const fs::path& path) {
    auto bytes = readFile(path);
    if (!bytes.ok()) return bytes.status();
    ReadResult r = readRecords(*bytes, ReadContext{doc.gems()});
    // A good magic with no kept objects gives NoObjects, or Damaged when reading stopped early. A
    // bad magic (count -1, damaged false) also ends up as NoObjects here.
    if (r.count <= 0) return Status(r.damaged ? StatusCode::Damaged : StatusCode::NoObjects);
    while (!r.objects.empty()) {
        // Objects are taken from the front one at a time so they keep their file order. Passing
        // isNew false keeps the fields read from the file, apart from the serial set here.
        auto o = r.objects.takeAt(0);
        o->serial = doc.takeSerial();
        doc.addObject(std::move(o), false);
    }
    return r.damaged ? Status(StatusCode::Damaged) : Status{};
}

void writeViewerRecords(const ObjectList& objects, RecordWriter& sink, uint32_t seed) {
    ScramblingWriter out(sink, seed);
    for (size_t i = 0; i < sizeof kViewerMagic - 1; ++i)
        out.u8(static_cast<uint8_t>(kViewerMagic[i]));
    objects.forEach([&](const ModelObject& o) {
        if (o.state < 0) return;
        for (uint8_t b : {0x21, 0x5E, 0x29}) out.u8(b);
        o.write(out);
    });
    out.u8('&');
}

Status writeViewerFile(const ObjectList& objects, const fs::path& path, uint32_t seed) {
    BufferWriter plain;
    writeViewerRecords(objects, plain, seed);
    return writeFileBytes(path, plain.out).ok() ? Status{} : Status(StatusCode::CannotWrite);
}

}  // namespace orv
