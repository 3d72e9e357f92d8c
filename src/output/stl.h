#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <vector>

#include "model/design_file.h"
#include "output/mesh_writer.h"

namespace orv {

class ObjectList;

// Collects output in one fixed block and hands the stream large writes only.
class StreamBuffer {
  public:
    explicit StreamBuffer(std::ostream& out);
    // Room for at least `n` more bytes (n at most kReserveLimit); flushes when needed.
    char* reserve(size_t n) {
        if (kSize - used_ < n) flush();
        return data_.data() + used_;
    }
    void commit(size_t n) { used_ += n; }
    void put(const char* text, size_t n);
    void flush();
    std::ostream& stream() { return out_; }
    bool good() const { return out_.good(); }

    static constexpr size_t kSize = size_t{1} << 16;
    static constexpr size_t kReserveLimit = 1024;

  private:
    std::ostream& out_;
    std::vector<char> data_;
    size_t used_ = 0;
};

// C's "%g" of a float whose magnitude lies in [0.0001, 1), written at `p`; returns the end, or
// nullptr for any other value and for the rare value too near a rounding tie to be sure of,
// which the caller then formats the general way.
char* formatUnitG6(char* p, float v);

// The facet block of ASCII STL. Numbers are printed as C's "%g" would.
class StlAsciiFormatter final : public FacetFormatter {
  public:
    StlAsciiFormatter();
    size_t maxFacetBytes() const override { return kMaxFacetBytes; }
    char* format(const Facet& facet, char* p) override;

    // Twelve numbers of at most 12 characters, their separators and the fixed words.
    static constexpr size_t kMaxFacetBytes = 512;

  private:
    char* appendNumber(char* p, float v);
    char* appendTriple(char* p, const Point3& v);

    // Neighbouring facets share vertices, and the vertices of a grid share coordinates: the
    // text of recent numbers is kept, keyed by their exact bits.
    struct CachedNumber {
        uint32_t bits = 0;
        uint8_t length = 0;  // 0: empty
        char text[16] = {};
    };
    static constexpr int kCacheBits = 14;
    std::vector<CachedNumber> cache_;
};

// What both STL writers share: a buffer before the stream, the facet count, and bytes that
// come from one kind of formatter, whether it ran on the writer's thread or a meshing thread.
template <class Formatter>
class FormattedFacetWriter : public FacetWriter {
  public:
    std::unique_ptr<FacetFormatter> makeFormatter() const override {
        return std::make_unique<Formatter>();
    }
    void formattedFacets(const char* bytes, size_t n, uint64_t facets) override {
        buffer_.put(bytes, n);
        count_ += facets;
    }
    uint64_t facetCount() const { return count_; }
    // False once the stream has failed or the writer could not finish the file.
    bool ok() const { return ok_ && buffer_.good(); }

  protected:
    explicit FormattedFacetWriter(std::ostream& out) : buffer_(out) {}
    void writeFacet(const Facet& facet) override {
        static_assert(Formatter::kMaxFacetBytes <= StreamBuffer::kReserveLimit);
        char* const start = buffer_.reserve(Formatter::kMaxFacetBytes);
        buffer_.commit(static_cast<size_t>(formatter_.format(facet, start) - start));
        ++count_;
    }

    StreamBuffer buffer_;
    Formatter formatter_;
    uint64_t count_ = 0;
    bool ok_ = true;
};

// ASCII STL: "solid Orivanta", one facet block per facet, "endsolid"; every line ends in
// CR LF. Output is buffered; the stream sees large writes only.
class StlAsciiWriter final : public FormattedFacetWriter<StlAsciiFormatter> {
  public:
    explicit StlAsciiWriter(std::ostream& out) : FormattedFacetWriter(out) {}
    void begin() override;
    void end() override;
};

// The 50-byte little-endian record of binary STL: normal, three vertices, a zero attribute.
class StlBinaryFormatter final : public FacetFormatter {
  public:
    size_t maxFacetBytes() const override { return kMaxFacetBytes; }
    char* format(const Facet& facet, char* p) override;
    static constexpr size_t kMaxFacetBytes = 50;
};

// Binary STL: an 80-byte header ("Orivanta", a zero byte, 71 spaces), the uint32 facet count
// and a 50-byte little-endian record per facet. end() goes back to fill in the count, so the
// stream must be seekable (a file or a string stream); on one that is not, ok() turns false.
// More facets than a uint32 can count also make ok() false.
class StlBinaryWriter final : public FormattedFacetWriter<StlBinaryFormatter> {
  public:
    explicit StlBinaryWriter(std::ostream& out) : FormattedFacetWriter(out) {}
    void begin() override;
    void end() override;

  private:
    std::streampos start_ = -1;
};

// The shown objects of `objects` (see MeshExporter) as an STL file image on `out`. Returns the
// number of facets written, or -1 when the stream failed.
int64_t writeStlAscii(const ObjectList& objects, std::ostream& out,
                      const MeshExportOptions& options = {});
int64_t writeStlBinary(const ObjectList& objects, std::ostream& out,
                       const MeshExportOptions& options = {});

// The same into a file. The file is written beside the target under a temporary name and
// renamed over it only when complete, so a failed export leaves any earlier file whole and no
// partial one behind. CannotWrite when the file cannot be created or written, or when the
// target exists but is read-only or a directory.
Status writeStlAscii(const ObjectList& objects, const std::filesystem::path& path,
                     const MeshExportOptions& options = {});
Status writeStlBinary(const ObjectList& objects, const std::filesystem::path& path,
                      const MeshExportOptions& options = {});

}  // namespace orv
