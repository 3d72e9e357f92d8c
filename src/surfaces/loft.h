#pragma once
// The loft: one surface whose CV net is the rows of its sections stacked in picking order. A
// curve gives one row, a surface all its rows; every row has the section count of CVs that
// the first section fixed. There is no fitting: the sections shape the surface through their
// control polygons, as the CVs of one curve shape that curve.
#include <cstddef>
#include <memory>
#include <vector>

#include "kernel/point3.h"

namespace orv {

class Document;
class ModelObject;
class SurfaceObject;

// Beyond these a pick is refused like a mismatching section: no loft this large is usable,
// and the net has to stay within what a surface can evaluate.
inline constexpr int kMaxLoftSections = 256;
inline constexpr size_t kMaxLoftCvs = 1048576;

// Why a pick was not added.
enum class LoftRefusal { None, NotASection, Mismatch, TooLarge };

class LoftBuilder {
  public:
    struct Section {
        ModelObject* object = nullptr;
        int rows = 0;              // b: rows this section adds
        bool reverseCvs = false;   // within each of its rows
        bool reverseRows = false;  // the order of its rows
        bool transposed = false;   // a surface's columns taken as rows
    };

    // Adds a curve or surface as the next section; anything else, or one whose CV count
    // fits neither direction of the section count, is refused and changes nothing.
    LoftRefusal add(ModelObject& object);
    // Drops the last section; false when there is none.
    bool removeLast();
    // The loft bar's buttons, acting on the last section; false (nothing changed) when the
    // button is disabled.
    bool reverseSection();
    bool reverseSurface();
    bool swapUV();
    bool canReverseSection() const { return !sections_.empty(); }
    bool canReverseSurface() const { return !sections_.empty() && sections_.back().rows >= 2; }
    bool canSwapUV() const;

    int rows() const { return rows_; }
    int columns() const { return sections_.empty() ? 0 : columns_; }
    bool columnClosed() const { return columnClosed_; }
    const std::vector<Section>& sections() const { return sections_; }
    // rows() x columns() CVs, row by row.
    const std::vector<Point3>& net() const { return net_; }
    // The rows the last section added (empty without sections).
    std::vector<Point3> lastSectionRows() const;

    // The loft surface as it stands, or nullptr with fewer than two sections. Its other
    // fields are those of a new surface: the sections' end flags and resolutions are not
    // copied.
    std::unique_ptr<SurfaceObject> surface() const;
    // Ends the loft into `doc` in one history step: the surface is added picked, and every
    // section object (curve or surface) becomes a removed curve. Nothing happens with fewer than
    // two sections. Returns the surface added, or nullptr.
    SurfaceObject* commit(Document& doc);

  private:
    void fillLast();
    int firstRowOf(size_t entry) const;

    std::vector<Section> sections_;
    std::vector<Point3> net_;
    int rows_ = 0;
    int columns_ = 0;
    bool columnClosed_ = false;
};

}  // namespace orv
