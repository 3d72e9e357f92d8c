// NC programs from the batch tool, read back by an outside G code interpreter (LinuxCNC's
// stand-alone rs274) where it is installed, and checked against the piece's own mesh.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "common/shell.h"
#include "model/design_file.h"
#include "model/document.h"
#include "output/nc.h"
#include "output/scanline.h"
#include "output/stl_edges.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(ORV_SOURCE_DIR) / "examples";

int batch(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
    std::ostringstream o, e;
    int s = runBatch(args, BatchEnvironment{fs::temp_directory_path()}, o, e);
    if (out) *out = o.str();
    if (err) *err = e.str();
    return s;
}

class NcBatch : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("orv_nc_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Points of a binary STL: every vertex and every facet's centre.
std::vector<std::array<double, 3>> stlPoints(const fs::path& p) {
    const std::string b = read(p);
    std::vector<std::array<double, 3>> pts;
    if (b.size() < 84) return pts;
    uint32_t n = 0;
    std::memcpy(&n, b.data() + 80, 4);
    for (uint32_t i = 0; i < n && 84 + (i + 1) * 50u <= b.size(); ++i) {
        float v[12];
        std::memcpy(v, b.data() + 84 + i * 50u, 48);
        std::array<double, 3> c{0, 0, 0};
        for (int k = 1; k <= 3; ++k) {
            pts.push_back({v[3 * k], v[3 * k + 1], v[3 * k + 2]});
            for (int a = 0; a < 3; ++a) c[a] += v[3 * k + a] / 3.0;
        }
        pts.push_back(c);
    }
    return pts;
}

// The nearest of many points, through a grid of cubic cells.
class PointGrid {
  public:
    PointGrid(const std::vector<std::array<double, 3>>& pts, double cell) : cell_(cell) {
        for (const auto& p : pts) cells_[key(p)].push_back(p);
    }
    // Distance to the nearest point within one cell; `cell_` when none is that close.
    double nearest(const std::array<double, 3>& q) const {
        double best = cell_;
        const auto k = key(q);
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
                for (int l = -1; l <= 1; ++l) {
                    auto it = cells_.find({k[0] + i, k[1] + j, k[2] + l});
                    if (it == cells_.end()) continue;
                    for (const auto& p : it->second)
                        best = std::min(best, std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
                }
        return best;
    }

  private:
    std::array<long, 3> key(const std::array<double, 3>& p) const {
        return {std::lround(std::floor(p[0] / cell_)), std::lround(std::floor(p[1] / cell_)),
                std::lround(std::floor(p[2] / cell_))};
    }
    double cell_;
    std::map<std::array<long, 3>, std::vector<std::array<double, 3>>> cells_;
};

// The canonical moves rs274 prints: STRAIGHT_TRAVERSE(x, y, z, ...) and STRAIGHT_FEED(...).
struct Move {
    bool feed;
    std::array<double, 3> p;
};
std::vector<Move> canonicalMoves(const std::string& text) {
    std::vector<Move> moves;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        for (const char* name : {"STRAIGHT_TRAVERSE(", "STRAIGHT_FEED("}) {
            const size_t at = line.find(name);
            if (at == std::string::npos) continue;
            Move m{name[9] == 'F', {}};
            if (std::sscanf(line.c_str() + at + std::strlen(name), "%lf, %lf, %lf", &m.p[0],
                            &m.p[1], &m.p[2]) == 3)
                moves.push_back(m);
        }
    }
    return moves;
}

// The shipped ring and pendant, milled with a 1 mm ball from a block around them: LinuxCNC's
// interpreter runs every line without an error, every move stays within the block (and the
// clearance above it), and the ball, placed at every move and along every feed, keeps away
// from every point of the piece's own mesh by its radius less the rounding, at every move and
// all along every feed, walls between samples and steep rises included.
TEST_F(NcBatch, SamplesRunThroughAGCodeInterpreterAndNeverGouge) {
    if (!test::haveProgram("rs274")) GTEST_SKIP() << "rs274 (Debian linuxcnc-uspace) missing";
    for (const char* name : {"ring", "pendant"}) {
        SCOPED_TRACE(name);
        const fs::path design = kExamples / (std::string(name) + ".ovd");
        Document doc;
        ASSERT_EQ(openDesignFile(doc, design), StatusCode::Ok);
        const BoundingBox b = solidBoundingBox(doc.objects());
        ASSERT_TRUE(validSolidBox(b));
        const double x0 = b.lo.x - 1, y0 = b.lo.y - 1, z0 = b.lo.z - 0.5;
        const double x1 = b.hi.x + 1, y1 = b.hi.y + 1, z1 = b.hi.z + 0.5;
        char box[256];
        std::snprintf(box, sizeof box, "%g,%g,%g,%g,%g,%g", x0, y0, z0, x1, y1, z1);
        const fs::path nc = dir / (std::string(name) + ".nc");
        const fs::path stl = dir / (std::string(name) + ".stl");
        std::string err;
        ASSERT_EQ(batch({"nc", design.string(), nc.string(), "--box", box, "--step", "0.1,0.1,0.1",
                         "--rough-step", "1,2"},
                        nullptr, &err),
                  0)
            << err;
        ASSERT_EQ(batch({"export", design.string(), stl.string()}), 0);

        const std::string canon = test::commandOutput("rs274 -g " + nc.string() + "; echo rc=$?");
        EXPECT_NE(canon.find("rc=0"), std::string::npos) << canon.substr(canon.size() - 400);
        EXPECT_EQ(canon.find("Cannot"), std::string::npos);
        EXPECT_NE(canon.find("PROGRAM_END()"), std::string::npos);
        const std::vector<Move> moves = canonicalMoves(canon);
        ASSERT_GT(moves.size(), 100u);

        const double R = 0.5, q = 0.001;
        const PointGrid piece(stlPoints(stl), 1.0);
        double closest = 1e9;
        std::array<double, 3> worst{};
        std::array<double, 3> last{0, 0, 0};
        // The interpreter starts at its origin; the bare mode lines before the first
        // coordinates move nowhere.
        bool started = false;
        double closestMove = 1e9;
        auto check = [&](const std::array<double, 3>& tip) -> double {
            // Program Z is measured from the block's top.
            const std::array<double, 3> centre{tip[0], tip[1], tip[2] + z1 + R};
            const double d = piece.nearest(centre);
            if (d < closest) {
                closest = d;
                worst = centre;
            }
            return d;
        };
        for (const Move& m : moves) {
            if (!started && m.p == std::array<double, 3>{0, 0, 0}) continue;
            started = true;
            EXPECT_GE(m.p[0], x0 - q);
            EXPECT_LE(m.p[0], x1 + q);
            EXPECT_GE(m.p[1], y0 - q);
            EXPECT_LE(m.p[1], y1 + q);
            EXPECT_GE(m.p[2], z0 - z1 - q);
            EXPECT_LE(m.p[2], 2.0 + q);
            closestMove = std::min(closestMove, check(m.p));
            if (m.feed) {
                const double len = std::hypot(m.p[0] - last[0], m.p[1] - last[1], m.p[2] - last[2]);
                const int n = static_cast<int>(len / 0.05);
                for (int i = 1; i < n; ++i) {
                    const double t = static_cast<double>(i) / n;
                    check({last[0] + t * (m.p[0] - last[0]), last[1] + t * (m.p[1] - last[1]),
                           last[2] + t * (m.p[2] - last[2])});
                }
            }
            last = m.p;
        }
        RecordProperty(std::string(name) + "_closest", std::to_string(closest));
        RecordProperty(std::string(name) + "_closest_at_moves", std::to_string(closestMove));
        EXPECT_GE(closestMove, R - q);
        EXPECT_GE(closest, R - q) << "the ball comes " << closest << " mm from the piece"
                                  << " with its centre at " << worst[0] << ", " << worst[1] << ", "
                                  << worst[2];
    }
}

// Every line of each dialect is one the machine reads: G code words, Micromaster MOV lines,
// Roland Z commands, all within the block.
TEST_F(NcBatch, EveryDialectWritesOnlyItsOwnLines) {
    const fs::path design = kExamples / "ring.ovd";
    struct Case {
        const char* format;
        const char* pattern;  // what every line after the begin block looks like
    };
    const Case cases[] = {
        {"gcode", "^(G0[01]|M0[0235]|F[0-9.]+|S[0-9.]+|G9[04]|( [XYZ]-?[0-9.]+(e-?[0-9]+)?)+)$"},
        {"micromaster", "^(REM/.*|CYCLE/(STEP|AUTO)|MOV/(RAP|FEED),(-?[0-9.]+(e-?[0-9]+)?,){3})$"},
        {"mdx15", "^(;;\\^IN;|!MC1;|\\^PR;|\\^PA;|[FV][0-9.]+;|H;|Z-?[0-9]+,-?[0-9]+,-?[0-9.]+;)$"},
        {"mdx500",
         "^(;;\\^IN;|!MC1;|\\^PR;|\\^PA;|[FV][0-9.]+;|H;|;|Z-?[0-9]+,-?[0-9]+,-?[0-9.]+;)$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const fs::path nc = dir / (std::string(c.format) + ".nc");
        std::string err;
        ASSERT_EQ(batch({"nc", design.string(), nc.string(), "--format", c.format, "--box",
                         "-15,-15,-15,15,15,15", "--step", "0.25,0.25,0.1", "--zigzag"},
                        nullptr, &err),
                  0)
            << err;
        std::istringstream in(read(nc));
        const std::regex re(c.pattern);
        size_t n = 0;
        for (std::string line; std::getline(in, line); ++n)
            ASSERT_TRUE(std::regex_match(line, re)) << "line " << n + 1 << ": \"" << line << "\"";
        EXPECT_GT(n, 100u);
    }
}

TEST_F(NcBatch, BadInputIsRefusedAndWritesNothing) {
    const fs::path design = kExamples / "ring.ovd";
    const fs::path nc = dir / "bad.nc";
    struct Case {
        std::vector<std::string> options;
        const char* says;
    };
    const std::vector<Case> cases = {
        {{"--step", "0,0.1,0.1"}, "Fine X step"},
        {{"--step", "0.1,0,0.1"}, "Fine Y step"},
        {{"--rough-step", "0.04,1"}, "Roughing Y step"},
        {{"--diameter", "0"}, "Tool diameter"},
        {{"--box", "0,0,0,0,10,10"}, "no size along X"},
        {{"--box", "1,2,3"}, "--box wants 6 numbers"},
        {{"--format", "heidenhain"}, "--format is gcode|micromaster|mdx15|mdx500"},
        {{"--tool", "ball", "--tip-angle", "x"}, "is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> args = {"nc", design.string(), nc.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        std::string err;
        EXPECT_NE(batch(args, nullptr, &err), 0);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(nc));
    }
    // A file that cannot be written: a directory in its way.
    fs::create_directories(dir / "taken.nc");
    std::string err;
    EXPECT_EQ(batch({"nc", design.string(), (dir / "taken.nc").string()}, nullptr, &err), 1);
    EXPECT_FALSE(err.empty());
    // An unwritable folder.
    fs::create_directories(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() != 0) {
        EXPECT_EQ(batch({"nc", design.string(), (dir / "locked" / "x.nc").string()}, nullptr, &err),
                  1);
        EXPECT_FALSE(fs::exists(dir / "locked" / "x.nc"));
    }
    fs::permissions(dir / "locked", fs::perms::owner_all);
}

// The same bytes whatever the thread count, and the default extension added.
TEST_F(NcBatch, SameProgramOnOneAndTwoThreads) {
    const fs::path design = kExamples / "pendant.ovd";
    std::string text[2];
    for (int t : {1, 2}) {
        const fs::path nc = dir / ("p" + std::to_string(t));
        std::string out;
        ASSERT_EQ(batch({"nc", design.string(), nc.string(), "--threads", std::to_string(t),
                         "--negative", "--step", "0.2,0.2,0.1"},
                        &out),
                  0);
        text[t - 1] = read(dir / ("p" + std::to_string(t) + ".nc"));
    }
    EXPECT_FALSE(text[0].empty());
    EXPECT_EQ(text[0], text[1]);
}

// The dialog rows from a script: the same labels as the desktop's dialog, the remembered values
// kept for the next run, and a refused value writing nothing.
TEST_F(NcBatch, ScriptRunsTheNcCommandsByTheirDialogLabels) {
    const fs::path nc = dir / "scripted.nc", bad = dir / "refused.nc";
    const fs::path script = dir / "nc.ovs";
    std::ofstream(script) << "open " << (kExamples / "ring.ovd").string() << "\n"
                          << "command output.nc \"NC file name\"=" << nc.string()
                          << " \"NC file format\"=\"Roland MDX-15/20\" \"Fine X step\"=0.25"
                             " \"Fine Y step\"=0.25 \"Fine cut\"=1 \"To and fro machining\"=on\n"
                          << "command output.show-nc\n";
    std::string out, err;
    ASSERT_EQ(batch({"script", script.string()}, &out, &err), 0) << err;
    const std::string text = read(nc);
    EXPECT_EQ(text.rfind(";;^IN;\n", 0), 0u);
    EXPECT_NE(text.find("Z"), std::string::npos);

    std::ofstream(script) << "open " << (kExamples / "ring.ovd").string() << "\n"
                          << "command output.nc \"NC file name\"=" << bad.string()
                          << " \"Fine X step\"=0\n";
    EXPECT_NE(batch({"script", script.string()}, &out, &err), 0);
    EXPECT_NE(err.find("Fine X step must be greater than 0"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(bad));
}

// A slice file of the pendant becomes a hatching program: a box line, outlines and hatches of
// every layer in 0.01 mm from the file's minimum corner, ended by EON.
TEST_F(NcBatch, MeikoProgramFromASliceFile) {
    const fs::path slc = dir / "p.slc", nc = dir / "p.nc";
    ASSERT_EQ(batch({"slice", (kExamples / "pendant.ovd").string(), slc.string(), "--thickness",
                     "0.5", "--xy", "0.05"}),
              0);
    std::string err;
    ASSERT_EQ(batch({"meiko", slc.string(), nc.string(), "--interval", "0.2", "--every", "2",
                     "--thickness", "0.5"},
                    nullptr, &err),
              0)
        << err;
    const auto text = read(nc);
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    EXPECT_TRUE(std::regex_match(line, std::regex("BOX [0-9]+ [0-9]+ [0-9]+"))) << line;
    std::getline(in, line);
    EXPECT_EQ(line, "HSL 500");
    const std::regex re("^(G0[13] -?[0-9]+ -?[0-9]+|G02 -?[0-9]+ -?[0-9]+ -?[0-9]+|M0[01]|EON)$");
    size_t layers = 0, n = 0;
    for (; std::getline(in, line); ++n) {
        ASSERT_TRUE(std::regex_match(line, re)) << line;
        layers += line.rfind("G02", 0) == 0 ? 1 : 0;
    }
    EXPECT_GT(layers, 10u);
    EXPECT_EQ(text.substr(text.size() - 4), "EON\n");
    EXPECT_EQ(batch({"meiko", nc.string(), (dir / "q.nc").string()}), 1);  // not a slice file
    EXPECT_EQ(batch({"meiko", slc.string(), (dir / "q.nc").string(), "--every", "0"}), 2);
    EXPECT_FALSE(fs::exists(dir / "q.nc"));
}

// The number after `label` in admesh's report (its original column).
double admeshField(const std::string& report, const std::string& label) {
    const size_t at = report.find(label);
    if (at == std::string::npos) return -1;
    const size_t colon = report.find(':', at);
    return std::strtod(report.c_str() + colon + 1, nullptr);
}

// The 3-axis and rotary meshes of the ring (its band stands around Z, so the rotary map about
// Y sees two sections meet the axis at its front and back) are closed in one part and hold
// the ring's volume to within the grid: the 3-axis mesh loses at most half a step along the
// band's walls; the rotary one half a Y step where the sections end and the chords of its
// one-degree steps, well under 2 %.
TEST_F(NcBatch, RingHeightMapsAreClosedAndKeepTheVolume) {
    if (!test::haveProgram("admesh")) GTEST_SKIP() << "admesh missing";
    const fs::path design = kExamples / "ring.ovd";
    std::string out;
    ASSERT_EQ(batch({"estimate", design.string(), "--json"}, &out), 0);
    const double solid = std::strtod(out.c_str() + out.find(':') + 1, nullptr);
    ASSERT_GT(solid, 300.0);
    // Band 4 mm high between radii 8.65 and 10.65.
    const double walls = 2 * 3.14159 * (8.65 + 10.65) * 4;
    struct Case {
        const char* kind;
        const char* res;
        double tolerance;
    };
    const Case cases[] = {
        {"3axis", "0.1,0.1", walls * 0.05},
        {"rotary", "1,0.1", solid * 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const fs::path stl = dir / (std::string(c.kind) + ".stl");
        std::string err;
        ASSERT_EQ(
            batch({"heightmap", design.string(), stl.string(), "--kind", c.kind, "--res", c.res},
                  nullptr, &err),
            0)
            << err;
        const std::string report = test::commandOutput("admesh -e -d " + stl.string());
        EXPECT_GT(admeshField(report, "Number of facets"), 1000);
        EXPECT_EQ(admeshField(report, "Total disconnected facets"), 0) << report;
        EXPECT_EQ(admeshField(report, "Number of parts"), 1) << report;
        EXPECT_EQ(admeshField(report, "Facets reversed"), 0) << report;
        const size_t v = report.find("Volume");
        ASSERT_NE(v, std::string::npos);
        const double volume = admeshField(report.substr(v), "Volume");
        EXPECT_NEAR(volume, solid, c.tolerance);
        RecordProperty(std::string(c.kind) + "_volume", std::to_string(volume));
    }
    // Bad resolutions and kinds are refused before anything is written.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--kind", "3axis", "--res", "0,0.1"},
          std::vector<std::string>{"--kind", "rotary", "--res", "1,200"},
          std::vector<std::string>{"--kind", "sideways"}, std::vector<std::string>{}}) {
        std::vector<std::string> args = {"heightmap", design.string(), (dir / "bad.stl").string()};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(batch(args), 2);
        EXPECT_FALSE(fs::exists(dir / "bad.stl"));
    }
}

// The building-support meshes of the samples, in both formats: closed in one part as admesh
// reads them, every edge joining exactly two facets of opposite sense (read from the binary
// file, position for position, so a T-junction or a doubled edge shows), and holding the
// solid's volume to within the slabs' error. The slabs take each 0.1 mm layer's section and
// trace it on 0.05 mm rows, which cuts a little off every face the rows meet at a slant: about
// 0.4 to 0.8 % of the rings, and 3 % of the pendant, whose faces curve across its 5 mm
// thickness. The twisted band's and the bypass ring's outlines cross at shallow angles, where
// the steps' rounded crossings disagree most often.
TEST_F(NcBatch, SupportStlsOfTheSamplesAreClosedAndKeepTheVolume) {
    if (!test::haveProgram("admesh")) GTEST_SKIP() << "admesh missing";
    struct Case {
        const char* sample;
        double tolerance;  // of the solid's volume
    };
    for (const Case& c :
         {Case{"ring", 0.01}, Case{"pendant", 0.04}, Case{"twist", 0.01}, Case{"bypass", 0.015}}) {
        SCOPED_TRACE(c.sample);
        const fs::path design = kExamples / (std::string(c.sample) + ".ovd");
        std::string out;
        ASSERT_EQ(batch({"estimate", design.string(), "--json"}, &out), 0);
        const double solid = std::strtod(out.c_str() + out.find(':') + 1, nullptr);
        ASSERT_GT(solid, 100.0);
        double volumes[2] = {0, 0};
        for (bool ascii : {true, false}) {
            SCOPED_TRACE(ascii ? "ASCII" : "binary");
            const fs::path stl = dir / (std::string(c.sample) + (ascii ? "_a.stl" : "_b.stl"));
            std::vector<std::string> args = {"heightmap", design.string(), stl.string(), "--kind",
                                             "support"};
            if (ascii) args.push_back("--ascii");
            std::string err;
            ASSERT_EQ(batch(args, nullptr, &err), 0) << err;
            const std::string report = test::commandOutput("admesh -e -d " + stl.string());
            EXPECT_GT(admeshField(report, "Number of facets"), 1000) << report;
            EXPECT_EQ(admeshField(report, "Total disconnected facets"), 0) << report;
            EXPECT_EQ(admeshField(report, "Number of parts"), 1) << report;
            EXPECT_EQ(admeshField(report, "Degenerate facets"), 0) << report;
            EXPECT_EQ(admeshField(report, "Facets reversed"), 0) << report;
            EXPECT_EQ(admeshField(report, "Backwards edges"), 0) << report;
            const size_t v = report.find("Volume");
            ASSERT_NE(v, std::string::npos);
            volumes[ascii] = admeshField(report.substr(v), "Volume");
            EXPECT_NEAR(volumes[ascii], solid, solid * c.tolerance);
            RecordProperty(std::string(c.sample) + (ascii ? "_ascii" : "_binary") + "_volume",
                           std::to_string(volumes[ascii]));
            if (ascii) continue;
            std::ifstream in(stl, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), {}};
            const long bad = test::badBinaryStlEdges(bytes.data(), bytes.size());
            ASSERT_GE(bad, 0) << "not a whole binary STL";
            EXPECT_EQ(bad, 0) << "edges not joining exactly two facets of opposite sense";
        }
        EXPECT_NEAR(volumes[0], volumes[1], solid * 1e-5);
    }
}

}  // namespace
}  // namespace orv
