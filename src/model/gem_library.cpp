/*
 * Holds the gem library's objects and turns a chain of gem instances inside it into one stone plus
 * one combined matrix. The file is read only on the first call to entry or size. A failed or empty
 * read still marks the library as loaded, so the library stays empty and the file is not read
 * again.
 */
#include "model/gem_library.h"

#include <vector>

#include "model/design_file.h"
#include "model/objects.h"

namespace orv {

void GemLibrary::load() {
    loaded_ = true;
    auto bytes = readFile(file_);
    if (!bytes.ok()) return;
    ReadResult r = readRecords(*bytes, ReadContext{});
    if (r.count <= 0) return;
    objects_ = std::move(r.objects);
    objects_.forEach([](ModelObject& o) {
        if (auto* cv = dynamic_cast<CvObject*>(&o)) cv->hideCv = true;
    });
}

const ModelObject* GemLibrary::entry(uint32_t index) {
    if (!loaded_) load();
    return index < objects_.size() ? &objects_[index] : nullptr;
}

const ModelObject* GemLibrary::resolve(uint32_t index, Matrix4& composite) {
    constexpr int kMaxChain = 16;
    composite = Matrix4::identity();
    std::vector<const Matrix4*> placements;
    const ModelObject* o = entry(index);
    // Each pass records a gem's placement and steps to the entry that gem names. Entry returns
    // nullptr outside the library, and that ends the loop.
    while (o && o->classNumber() == kClassGem) {
        if (static_cast<int>(placements.size()) == kMaxChain) return nullptr;
        auto* gem = static_cast<const GemInstance*>(o);
        placements.push_back(&gem->placement);
        o = entry(gem->gemIndex);
    }
    // The outermost placement was met first; the innermost must apply first.
    for (auto it = placements.rbegin(); it != placements.rend(); ++it) composite = composite * **it;
    return o;
}

size_t GemLibrary::size() {
    if (!loaded_) load();
    return objects_.size();
}

}  // namespace orv
