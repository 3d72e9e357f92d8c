#pragma once
// A facet writer for tests of closed outputs: keeps the facets as the STL writers would write
// them (rounded, degenerate ones dropped) and says whether they bound a solid.
#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "output/mesh_writer.h"

namespace orv::test {

class FacetRecorder : public FacetWriter {
  public:
    void begin() override { ++begun; }
    void end() override { ++ended; }
    std::vector<Facet> facets;
    int begun = 0, ended = 0;

    // How often each directed edge (from x, y, z to x, y, z) occurs among the facets.
    std::map<std::array<float, 6>, int> directedEdges() const {
        std::map<std::array<float, 6>, int> edges;
        for (const Facet& f : facets)
            for (int k = 0; k < 3; ++k) {
                const Point3& a = f.vertices[k];
                const Point3& b = f.vertices[(k + 1) % 3];
                ++edges[{a.x, a.y, a.z, b.x, b.y, b.z}];
            }
        return edges;
    }

    // Every directed edge meets its reverse exactly once: closed, two facets an edge,
    // consistently wound; no T-junction. `why` gets the first bad edge and
    // how many there are.
    bool closed(std::string* why = nullptr) const {
        const auto edges = directedEdges();
        int bad = 0;
        for (const auto& [e, n] : edges) {
            auto it = edges.find({e[3], e[4], e[5], e[0], e[1], e[2]});
            if (n == 1 && it != edges.end() && it->second == 1) continue;
            if (bad++ == 0) {
                std::ostringstream s;
                s << "edge " << e[0] << "," << e[1] << "," << e[2] << " -> " << e[3] << "," << e[4]
                  << "," << e[5] << " used " << n << " times, reverse "
                  << (it == edges.end() ? 0 : it->second);
                if (why) *why = s.str();
            }
        }
        if (bad && why) *why += " (" + std::to_string(bad) + " bad edges)";
        return bad == 0 && !facets.empty();
    }
    double volume() const {
        double v = 0;
        for (const Facet& f : facets) {
            const Point3 &a = f.vertices[0], &b = f.vertices[1], &c = f.vertices[2];
            v += (double{a.x} * (double{b.y} * c.z - double{b.z} * c.y) -
                  double{a.y} * (double{b.x} * c.z - double{b.z} * c.x) +
                  double{a.z} * (double{b.x} * c.y - double{b.y} * c.x)) /
                 6.0;
        }
        return v;
    }

  protected:
    void writeFacet(const Facet& f) override { facets.push_back(f); }
};

}  // namespace orv::test
