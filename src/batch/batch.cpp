/*
 * Runs the command-line batch tool. runBatch picks a command by its first argument from the table
 * in batchCommands and lets that entry declare its CLI11 options on a fresh app. Parsing fills
 * objects that the entry's returned closure owns, and runBatch then calls that closure. Each
 * closure checks its count of positional files and calls a cmd function, or runScript for script.
 * Most of these open the input into a new Document with its own gem library, write results to the
 * out stream and problems to the err stream. The functions here return 0 on success, 1 when the
 * work fails and 2 for a usage or option error found before any work.
 */
#include "batch/batch.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>

#include "app/dispatch.h"
#include "app/file_commands.h"
#include "app/handoff.h"
#include "app/render_commands.h"
#include "base/dialog_fields.h"
#include "base/ui_strings.h"
#include "batch/script.h"
#include "batch/terminal_progress.h"
#include "model/design_file.h"
#include "model/gem_library.h"
#include "model/objects.h"
#include "output/design_report.h"
#include "output/estimate.h"
#include "output/formats.h"
#include "output/heightmap.h"
#include "output/mesh_import.h"
#include "output/nc.h"
#include "output/slc.h"
#include "output/slicer.h"
#include "view/view_camera.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

// Bundles what every command needs: the environment and the two output streams, all held by
// reference. An Invocation must not outlive what runBatch was given. The command closures capture
// it by reference, which holds because runBatch keeps it alive until the closure returns.
struct Invocation {
    const BatchEnvironment& env;
    std::ostream& out;
    std::ostream& err;
};

// Writes one diagnostic line of the form "path: message", so every failure names the file it is
// about.
void report(std::ostream& err, const Status& status, const fs::path& path) {
    err << path.string() << ": " << status.message() << "\n";
}

// Builds a fresh gem library from the gemlib folder beside the program each time it is called;
// every command makes its own, shared by pointer with its Document.
std::shared_ptr<GemLibrary> gemLibrary(const BatchEnvironment& env) {
    return std::make_shared<GemLibrary>(env.programDirectory / "gemlib");
}

// Opens a design for a batch command; a damaged file is reported and refused, so that no
// output is ever made silently from half a design.
bool openForBatch(Document& doc, const fs::path& path, std::ostream& err) {
    // The path taken depends only on importable(path); a file it rejects is opened as a native
    // design, whatever its content.
    if (importable(path)) {
        // Another program's file goes into the empty design as an import would add it.
        // The status names the file. What could be read of a damaged file is kept, as the
        // desktop's import keeps it; the message says what was skipped.
        Status s = importIntoDocument(doc, path);
        if (!s.ok()) err << s.message() << "\n";
        // The message has already been written, so a damaged import is announced once and the
        // batch goes on with what was read; any other failure returns false without a second
        // report.
        return s.ok() || s.code() == StatusCode::Damaged;
    }
    // A native design is stricter than an import: any failure, Damaged included, is reported with
    // the path and refused.
    Status s = openDesignFile(doc, path);
    if (s.ok()) return true;
    report(err, s, path);
    return false;
}

// Maps a class number to the name that info prints; every number not listed, unknown ones
// included, is named "ncpath".
const char* className(uint32_t n) {
    switch (n) {
        case kClassCurve:
            return "curve";
        case kClassSurface:
            return "surface";
        case kClassFacet:
            return "facet";
        case kClassBlock:
            return "block";
        case kClassBoolean:
            return "boolean";
        case kClassTLine:
            return "tline";
        case kClassGem:
            return "gem";
        default:
            return "ncpath";
    }
}

using Json = nlohmann::ordered_json;

// Floats keep the nine significant digits that round-trip them; what is not finite is null.
Json jsonNumber(double v) {
    // Infinity and NaN have no JSON form, so they become null rather than an invalid token.
    if (!std::isfinite(v)) return nullptr;
    char buf[32];
    // %.9g keeps nine significant digits. The float 0.1f widened to double prints as 0.100000001,
    // while the double 0.1 prints as 0.1. A whole value such as 3.0 prints as 3 and parses back as
    // an integer, so it dumps without a decimal point.
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return Json::parse(buf, nullptr, false);
}

// A point as a three-element array, each coordinate passed through jsonNumber, so a non-finite
// coordinate becomes null.
Json jsonPoint(const Point3& p) {
    return Json::array({jsonNumber(p.x), jsonNumber(p.y), jsonNumber(p.z)});
}

// The library's compact text with a space after the ':' and ',' of objects, as the output
// has always been laid out; arrays (points, boxes) stay tight.
std::string spaced(const std::string& compact) {
    std::string r;
    // Reserves a quarter more than the input for the spaces that are added.
    r.reserve(compact.size() + compact.size() / 4);
    // A stack of the brackets open at the current character; only the innermost one decides
    // whether a separator gets a space.
    std::vector<char> open;
    // inString keeps separators inside string values from being spaced; escaped makes the
    // character after a backslash, such as an escaped quote, not end the string.
    bool inString = false, escaped = false;
    for (char c : compact) {
        // Each character is copied first, so a due space always follows the ':' or ',' it belongs
        // to.
        r += c;
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') inString = true;
        if (c == '{' || c == '[') open.push_back(c);
        // A closing bracket is popped before the check below, so the comma after it is judged by
        // the enclosing bracket. In {"a":[1,2],"b":3} the comma inside [1,2] gets no space but the
        // one after ] does, giving {"a": [1,2], "b": 3}. The empty check keeps an unmatched closer
        // from popping nothing.
        if ((c == '}' || c == ']') && !open.empty()) open.pop_back();
        if (!open.empty() && open.back() == '{' && (c == ':' || c == ',')) r += ' ';
    }
    return r;
}

// A point in the same tight array form the JSON uses, for the tab-separated text of info.
std::string textPoint(const Point3& p) {
    return jsonPoint(p).dump(-1, ' ', false, Json::error_handler_t::replace);
}

int cmdInfo(const Invocation& inv, const std::string& file, bool json) {
    Document doc(gemLibrary(inv.env));
    // Opened directly, not through openForBatch, so the import path is not taken and a damaged
    // design is still listed; the damage is reported only after the listing.
    Status s = openDesignFile(doc, file);
    if (!s.ok() && s.code() != StatusCode::Damaged) {
        report(inv.err, s, file);
        return 1;
    }
    Json objects = Json::array();
    // n counts objects in the order forEach visits them and is the index printed at the start of
    // each text line.
    size_t n = 0;
    doc.objects().forEach([&](const ModelObject& o) {
        // The box is taken with the identity matrix; an empty box prints nothing in the text form
        // and null in JSON.
        BoundingBox box = o.boundingBox(Matrix4::identity());
        // Only objects that are CvObjects report a cv count; for all others the field is left out
        // of both forms.
        auto* cv = dynamic_cast<const CvObject*>(&o);
        if (json) {
            Json j;
            j["class"] = o.classNumber();
            j["className"] = className(o.classNumber());
            j["state"] = o.state;
            j["layer"] = o.layer;
            if (cv) j["cvCount"] = cv->cvCount();
            // An empty material name is written as null rather than as an empty string.
            j["material"] = o.materialName.empty() ? Json(nullptr) : Json(o.materialName);
            j["bbox"] =
                box.empty() ? Json(nullptr) : Json::array({jsonPoint(box.lo), jsonPoint(box.hi)});
            objects.push_back(std::move(j));
        } else {
            // One tab-separated line for each object: index, class name, state and layer always,
            // then cv count, material and box only when present.
            inv.out << n << "\t" << className(o.classNumber()) << "\tstate " << o.state
                    << "\tlayer " << o.layer;
            if (cv) inv.out << "\tcvs " << cv->cvCount();
            if (!o.materialName.empty()) inv.out << "\t" << o.materialName;
            if (!box.empty()) inv.out << "\tbox " << textPoint(box.lo) << " " << textPoint(box.hi);
            inv.out << "\n";
        }
        ++n;
    });
    if (json) {
        // One object a line, so that a long design stays readable and diffable.
        inv.out << "{\"objects\": [";
        // The array is written by hand so that each object sits on its own line, indented two
        // spaces, with the separating comma ending the previous line. The replace handler keeps a
        // material name with invalid UTF-8 from throwing during the dump.
        for (size_t i = 0; i < objects.size(); ++i)
            inv.out << (i ? ",\n  " : "\n  ")
                    << spaced(objects[i].dump(-1, ' ', false, Json::error_handler_t::replace));
        // An empty design prints {"objects": []} on a single line.
        inv.out << (objects.empty() ? "]}\n" : "\n]}\n");
    }
    // Reporting after the listing means stdout still carries what was read while the exit code 1
    // says the design was not whole.
    if (!s.ok()) {
        report(inv.err, s, file);
        return 1;
    }
    return 0;
}

int cmdExport(const Invocation& inv, const std::string& in, const fs::path& outPath, bool ascii,
              const std::string& dxf, int threads) {
    // The format is chosen from OUT's extension before the input is opened, so an unknown
    // extension costs no read and exits 2 like any other usage error.
    const FormatRow* row = formatForPath(outPath);
    if (!row) {
        inv.err << outPath.string() << ": unknown output format \"" << outPath.extension().string()
                << "\" (known: " << formatExtensions() << ")\n";
        return 2;
    }
    Document doc(gemLibrary(inv.env));
    if (!openForBatch(doc, in, inv.err)) return 1;
    OutputFormat format = row->format;
    // --ascii only changes binary STL, and --dxf only changes the DXF faces format; for other
    // formats both are ignored. For example out.stl --ascii gives ASCII STL, while out.igs --ascii
    // stays IGES.
    if (format == OutputFormat::StlBinary && ascii) format = OutputFormat::StlAscii;
    if (format == OutputFormat::DxfFaces && dxf == "polyline") format = OutputFormat::DxfPolyface;
    if (format == OutputFormat::DxfFaces && dxf == "curves") format = OutputFormat::DxfCurves;
    // The export writes straight to the path; the input path goes along as a one-element list.
    DirectFileStore store;
    MeshExportOptions options;
    // When --threads was not given this stays 0.
    options.threads = threads;
    Status s = exportObjects(doc.objects(), outPath, format, store, options, {in});
    if (!s.ok()) {
        report(inv.err, s, outPath);
        return 1;
    }
    return 0;
}

int cmdEstimate(const Invocation& inv, const std::string& file, const WeightArgs& weight, bool json,
                int threads) {
    Document doc(gemLibrary(inv.env));
    if (!openForBatch(doc, file, inv.err)) return 1;
    EstimateOptions options;
    // The centre is requested because both output forms print e.centre.
    options.centre = true;
    options.threads = threads;
    SolidEstimate e;
    try {
        // The progress object lives inside the try, so an allocation failure destroys it while
        // unwinding, before the error line is written.
        TerminalProgress progress;
        progress.start(estimateProgressText(estimatemsg::kVolume));
        e = estimateSolid(doc.objects(), options, &progress);
        progress.finish();
    } catch (const std::bad_alloc&) {
        report(inv.err, Status(StatusCode::NotEnoughMemory), file);
        return 1;
    }
    // TooLarge gets its own message; every other failure falls through to the generic "no solid"
    // line below.
    if (e.status == StatusCode::TooLarge) {
        report(inv.err, e.status, file);
        return 1;
    }
    // !(volume > 0.0) refuses a zero, negative or NaN volume alike; a plain volume <= 0.0 would
    // let NaN through.
    if (!e.ok() || !(e.volume > 0.0)) {
        inv.err << file << ": no solid to estimate (nothing shown encloses a volume)\n";
        return 1;
    }
    // The gravity is what the --gravity field reader stored, or the WeightArgs default when the
    // option was absent; the same value is printed, so the output says which gravity produced the
    // weight.
    const double gravity = weight.gravity();
    const double mass = e.weight(gravity);
    // Rounded to what is printed, so that a centre on an axis does not read "-0.000".
    auto shown = [](float v) { return std::round(double{v} * 1000.0) / 1000.0 + 0.0; };
    if (json) {
        Json j;
        j["volume"] = jsonNumber(e.volume);
        j["weight"] = jsonNumber(mass);
        j["gravity"] = jsonNumber(gravity);
        j["centre"] = jsonPoint(e.centre);
        // One JSON line of the form {"volume": V, "weight": W, "gravity": G, "centre": [x,y,z]},
        // the keys in this order because the JSON type keeps insertion order.
        inv.out << spaced(j.dump(-1, ' ', false, Json::error_handler_t::replace)) << "\n";
    } else {
        char buf[512];
        // The three figures are printed to three decimals and the gravity with %g, so 19.3 prints
        // as 19.3 rather than 19.300000.
        std::snprintf(buf, sizeof buf,
                      "volume  %.3f mm3\nweight  %.3f g (specific gravity %g)\n"
                      "centre  %.3f %.3f %.3f\n",
                      e.volume, mass, gravity, shown(e.centre.x), shown(e.centre.y),
                      shown(e.centre.z));
        inv.out << buf;
    }
    return 0;
}

int cmdReport(const Invocation& inv, const std::string& file, const WeightArgs& weight, bool json,
              int threads) {
    Document doc(gemLibrary(inv.env));
    if (!openForBatch(doc, file, inv.err)) return 1;
    ReportOptions options;
    options.gravity = weight.gravity();
    options.threads = threads;
    options.gems = doc.gems();
    DesignReport r;
    try {
        TerminalProgress progress;
        progress.start(estimateProgressText(estimatemsg::kWeight));
        r = designReport(doc.objects(), options, &progress);
        progress.finish();
    } catch (const std::bad_alloc&) {
        report(inv.err, Status(StatusCode::NotEnoughMemory), file);
        return 1;
    }
    // Only a TooLarge metal estimate stops the report; any other metal failure prints as no metal
    // and the stones are still listed.
    if (r.metal.status == StatusCode::TooLarge) {
        report(inv.err, r.metal.status, file);
        return 1;
    }
    // The metal section appears only when the estimate succeeded with a positive volume; otherwise
    // JSON gets "metal": null and the text says none.
    const bool hasMetal = r.metal.ok() && r.metal.volume > 0.0;
    // The same rounding as in cmdEstimate: -0.0004 becomes round(-0.4) / 1000 = -0.0, and adding
    // 0.0 yields +0.0, which prints as 0.000 rather than -0.000.
    auto shown = [](float v) { return std::round(double{v} * 1000.0) / 1000.0 + 0.0; };
    if (json) {
        Json j;
        if (hasMetal) {
            j["metal"]["volume"] = jsonNumber(r.metal.volume);
            j["metal"]["weight"] = jsonNumber(r.metal.weight(r.gravity));
            j["metal"]["gravity"] = jsonNumber(r.gravity);
            j["metal"]["centre"] = jsonPoint(r.metal.centre);
        } else {
            j["metal"] = nullptr;
        }
        Json groups = Json::array();
        for (const StoneGroup& g : r.stones) {
            Json o;
            o["cut"] = g.cut;
            o["material"] = g.material;
            // Round stones carry one diameter, others a length and a width, so a JSON reader must
            // check which keys are present.
            if (g.round) {
                o["diameter"] = jsonNumber(g.diameter);
            } else {
                o["length"] = jsonNumber(g.length);
                o["width"] = jsonNumber(g.width);
            }
            o["count"] = g.count;
            o["carats"] = jsonNumber(g.caratsEach);
            o["density"] = jsonNumber(g.density);
            // densityAssumed appears only when true; the text form says in that case that the
            // density of diamond was assumed.
            if (g.densityAssumed) o["densityAssumed"] = true;
            groups.push_back(o);
        }
        Json missing = Json::array();
        for (const MissingStone& m : r.missing)
            missing.push_back({{"library", m.library}, {"entry", m.entry}, {"count", m.count}});
        j["stones"]["groups"] = groups;
        j["stones"]["count"] = r.stoneCount;
        j["stones"]["carats"] = jsonNumber(r.totalCarats);
        j["stones"]["missing"] = missing;
        inv.out << spaced(j.dump(-1, ' ', false, Json::error_handler_t::replace)) << "\n";
    } else {
        char buf[512];
        // The text form uses one 512-byte buffer for each section in turn; every snprintf
        // overwrites it and is printed before the next.
        if (hasMetal)
            std::snprintf(buf, sizeof buf,
                          "metal\n  volume  %.3f mm3\n  weight  %.3f g (specific gravity %g)\n"
                          "  centre  %.3f %.3f %.3f\n",
                          r.metal.volume, r.metal.weight(r.gravity), r.gravity,
                          shown(r.metal.centre.x), shown(r.metal.centre.y),
                          shown(r.metal.centre.z));
        else
            std::snprintf(buf, sizeof buf, "metal\n  none (nothing shown but stones)\n");
        inv.out << buf << "stones\n";
        for (const StoneGroup& g : r.stones) {
            // One line for each group: the count right-aligned in four columns, then cut,
            // material, the size from stoneSizeText and the carats of one stone.
            std::snprintf(buf, sizeof buf, "  %4d  %s %s %s  %.3f ct each%s\n", g.count,
                          g.cut.c_str(), g.material.c_str(), stoneSizeText(g).c_str(), g.caratsEach,
                          g.densityAssumed ? " (density of diamond assumed)" : "");
            inv.out << buf;
        }
        // The plural follows the count: 1 stone, 0 stones, 2 stones.
        std::snprintf(buf, sizeof buf, "  total %d stone%s, %.3f ct\n", r.stoneCount,
                      r.stoneCount == 1 ? "" : "s", r.totalCarats);
        inv.out << buf;
    }
    // Stones that could not be weighed make the report incomplete: say so and fail.
    for (const MissingStone& m : r.missing)
        inv.err << file << ": "
                << Status::failed(StatusCode::NothingToDo, msg::kGemLibraryHasNoEntry,
                                  {m.library, std::to_string(m.entry)})
                       .message()
                << " (" << m.count << (m.count == 1 ? " stone" : " stones") << " not weighed)\n";
    // The report has already been printed in full; a nonzero exit only marks that some stones are
    // missing from it.
    return r.missing.empty() ? 0 : 1;
}

int cmdSlice(const Invocation& inv, const std::string& in, const std::string& out,
             const SliceSettings& settings, bool inch, int threads) {
    Document doc(gemLibrary(inv.env));
    if (!openForBatch(doc, in, inv.err)) return 1;
    // The slice path is OUT with a default extension of slc; the STL path, when one is written,
    // comes back from writeSlices in o.stlPath.
    const fs::path slcPath = withDefaultExtension(out, "slc");
    SliceJob job = SliceJob::from(settings);
    // inch only changes the unit written into the file; the lengths from the command line stay
    // millimetres.
    job.inch = inch;
    job.threads = threads;
    std::optional<SliceMeshFormat> stl;
    // An STL beside the slices is written only when the settings ask for it; the ASCII or Binary
    // choice then picks its form.
    if (settings.effectiveStl())
        stl = settings.stlFormat == StlFormat::Ascii ? SliceMeshFormat::StlAscii
                                                     : SliceMeshFormat::StlBinary;
    DirectFileStore store;
    SliceOutcome o;
    {
        // The second argument is true only when err is the process's std::cerr and stderr is a
        // terminal, so a file, a pipe or a test stream gets no progress drawing. The enclosing
        // block ends the progress object before any result line is written.
        TerminalProgress progress(stderr, &inv.err == &std::cerr && ::isatty(STDERR_FILENO));
        o = writeSlices(doc.objects(), job, slcPath, stl, store, {in}, &progress);
    }
    // The order matters: nothing to slice and TooLarge come from the slice report and are named
    // against the input; any other failure is named against the file that failed.
    if (o.report.status == StatusCode::NothingToDo) {
        inv.err << in << ": nothing to slice (no shown solid with extent along X, Y and Z)\n";
        return 1;
    }
    if (o.report.status == StatusCode::TooLarge) {
        report(inv.err, o.status, in);
        return 1;
    }
    if (!o.status.ok()) {
        // When the slices succeeded but the outcome still failed and an STL was asked for, the
        // failure belongs to the STL, so its path is named.
        const bool stlFailed = o.report.status.ok() && stl;
        report(inv.err, o.status, stlFailed ? o.stlPath : slcPath);
        return 1;
    }
    // Prints, for instance, "ring.slc: 120 layers, 45000 vertices".
    inv.out << slcPath.string() << ": " << o.report.layersWritten << " layers, "
            << o.report.vertices << " vertices\n";
    return 0;
}

int cmdNc(const Invocation& inv, const std::string& in, const std::string& out,
          const NcSettings& settings, int threads, bool timings) {
    // The settings are checked before the design is read, so a bad combination exits 2 without any
    // file work.
    if (Status e = validate(settings); !e.ok()) {
        inv.err << "orivanta-batch nc: " << e.message() << "\n";
        return 2;
    }
    Document doc(gemLibrary(inv.env));
    if (!openForBatch(doc, in, inv.err)) return 1;
    const fs::path path = withDefaultExtension(out, "nc");
    DirectFileStore store;
    WriteOptions options;
    options.inputs.push_back(in);
    NcTimings t;
    Status s;
    {
        TerminalProgress progress(stderr, &inv.err == &std::cerr && ::isatty(STDERR_FILENO));
        // store.write hands the writer a stream for path and returns the writer's status; t
        // gathers the byte count and the stage times while it runs.
        s = store.write(
            path,
            [&](std::ostream& o) {
                return writeNcProgram(doc.objects(), settings, o, {}, threads, &progress, &t);
            },
            options);
    }
    if (!s.ok()) {
        // NothingToDo means the design had nothing to cut, so the input is named; every other
        // failure names the NC file.
        report(inv.err, s, s.code() == StatusCode::NothingToDo ? fs::path(in) : path);
        return 1;
    }
    inv.out << path.string() << ": " << t.bytes << " bytes\n";
    if (timings) {
        // share guards against a zero total; for stages of 1, 1 and 2 seconds the shares print as
        // 25%, 25% and 50%, and the total as 4.000 s.
        const double all = t.sampling + t.compensation + t.writing;
        auto share = [all](double v) { return all > 0 ? 100.0 * v / all : 0.0; };
        char buf[256];
        std::snprintf(buf, sizeof buf,
                      "sampling %.3f s (%.0f%%), compensation %.3f s (%.0f%%), writing %.3f s "
                      "(%.0f%%), total %.3f s\n",
                      t.sampling, share(t.sampling), t.compensation, share(t.compensation),
                      t.writing, share(t.writing), all);
        inv.out << buf;
    }
    return 0;
}

int cmdHeightMap(const Invocation& inv, const std::string& in, const std::string& out,
                 HeightMapKind kind, const HeightMapResolution& res, bool ascii, int threads) {
    Document doc(gemLibrary(inv.env));
    if (!openForBatch(doc, in, inv.err)) return 1;
    fs::path path = out;
    // Only an OUT without an extension gets .stl; out.dat stays out.dat and is still written as
    // STL.
    if (!path.has_extension()) path += ".stl";
    DirectFileStore store;
    WriteOptions options;
    options.inputs.push_back(in);
    Status s;
    {
        TerminalProgress progress(stderr, &inv.err == &std::cerr && ::isatty(STDERR_FILENO));
        s = store.write(
            path,
            [&](std::ostream& o) {
                return writeHeightMapStl(doc.objects(), kind, res, ascii, o, {}, threads,
                                         &progress);
            },
            options);
    }
    // As in cmdNc, NothingToDo names the input and other failures name the output.
    if (!s.ok()) {
        report(inv.err, s, s.code() == StatusCode::NothingToDo ? fs::path(in) : path);
        return 1;
    }
    return 0;
}

// ---- render ----

struct RenderJob {
    RenderSettings settings;
    // The view direction of the picture; 3D unless --view is given.
    int direction = viewdir::kThreeD;
    std::string materials;  // empty: the folder beside the program
};

int cmdRender(const Invocation& inv, const std::string& in, const std::string& out,
              const RenderJob& job) {
    Document doc(gemLibrary(inv.env));
    if (!openForBatch(doc, in, inv.err)) return 1;
    // The picture shows what a view of the picture's size shows after "Zoom all".
    ViewCamera view;
    // The camera is sized to the picture before resetView and zoomAll, so the framing is computed
    // for that width and height.
    view.setSize(job.settings.width, job.settings.height);
    view.resetView(job.direction);
    view.direction = job.direction;
    // The 3D view has no saved orientation here: the front view turned down and round a
    // little, as a piece is shown on a picture.
    if (job.direction == viewdir::kThreeD) {
        // The turn about screen axis 0 comes first, then the one about axis 1; rotations do not
        // commute, so swapping the two calls changes the picture.
        view.rotateScreen(0, -25.0f);
        view.rotateScreen(1, 30.0f);
    }
    zoomAll(view, doc.objects());
    // Zoom all frames the design edge to edge; a picture wants a little air round it.
    view.setZoom(view.zoom * 0.92f);
    // The renderer gets only the view matrix, half height and zoom; the ViewCamera is not used
    // after this.
    const RenderCamera camera{view.viewMatrix, view.halfHeight, view.zoom};
    const fs::path path = renderTarget(out);
    DirectFileStore store;
    WriteOptions options;
    options.inputs.push_back(in);
    Status s;
    // An allocation failure while rendering becomes a NotEnoughMemory status and goes through the
    // same report as any other failure.
    try {
        TerminalProgress progress(stderr, &inv.err == &std::cerr && ::isatty(STDERR_FILENO));
        s = renderDesign(doc.objects(), camera, job.settings,
                         materialDirectory(inv.env.programDirectory, job.materials), path, store,
                         options, &progress);
    } catch (const std::bad_alloc&) {
        s = Status(StatusCode::NotEnoughMemory);
    }
    if (!s.ok()) {
        // TooLarge is about the design, so it names the input; other failures name the image.
        report(inv.err, s, s == StatusCode::TooLarge ? fs::path(in) : path);
        return 1;
    }
    // Prints, for instance, "out.jpg: 640 x 480".
    inv.out << path.string() << ": " << job.settings.width << " x " << job.settings.height << "\n";
    return 0;
}

int cmdMeiko(const Invocation& inv, const std::string& in, const std::string& out,
             const MeikoSettings& m) {
    if (Status e = validate(m); !e.ok()) {
        inv.err << "orivanta-batch meiko: " << e.message() << "\n";
        return 2;
    }
    // A slice file is read here, not a design, so no Document or gem library is made; a failed
    // load names the input.
    Result<SliceFile> file = loadSlc(in);
    if (!file.ok()) {
        report(inv.err, file.status(), in);
        return 1;
    }
    const fs::path path = withDefaultExtension(out, "nc");
    DirectFileStore store;
    WriteOptions options;
    options.inputs.push_back(in);
    // The hatching program is written into the stream the store opens for path.
    Status s = store.write(
        path, [&](std::ostream& o) { return writeMeikoProgram(*file, m, o); }, options);
    if (!s.ok()) {
        report(inv.err, s, path);
        return 1;
    }
    return 0;
}

// ---- hand-off files ----

// Answers the hand-off commands without anybody there: the slicing dialog takes the values
// given, the question for the program's executable the --program given.
struct HandOffAnswers final : DialogSource, MessageSink, FileChooser {
    // Label and value pairs that the dialog fields are set to, in this order.
    std::vector<std::pair<std::string, std::string>> values;
    // The executable given by --program; when empty, the question for the program is answered with
    // no path.
    std::optional<fs::path> program;
    std::ostream& err;
    explicit HandOffAnswers(std::ostream& e) : err(e) {}

    Gathered gather(DialogRequest& r, Status& error) override {
        for (const auto& [label, value] : values) {
            // Labels the request does not have are skipped without error.
            const DialogControl* c = r.find(label);
            if (!c) continue;
            // The first value a control refuses stops gathering; error names the label and the
            // control's own reason.
            if (Status e = c->set(value); !e.ok()) {
                error = refused(msg::kFieldRefused, {label, e.message()});
                return Gathered::Failed;
            }
        }
        return Gathered::Ok;
    }
    // Messages that the commands would show go to err, one to a line.
    void message(std::string_view text) override { err << text << "\n"; }
    // Every ordinary file question is declined, so a command that needs a chosen file gets no
    // path.
    std::optional<fs::path> choose(FileRole, std::string_view) override { return std::nullopt; }
    // The program question returns the --program path, or nothing when it was not given; both
    // texts passed in are ignored.
    std::optional<fs::path> chooseProgram(std::string_view, std::string_view) override {
        return program;
    }
};

struct HandOffJob {
    std::string program;  // deskproto, objet, perfactory, cimagraphi
    std::string dir;      // the data and exchange files; the system's temporary one if empty
    // The path given with --program; empty when absent.
    std::string executable;
    std::optional<double> thickness;  // Perfactory's slice thickness, mm
};

// Writes what a hand-off writes (the batch file, the data or exchange files) and says what
// would be started; nothing is started.
int cmdHandOff(const Invocation& inv, const std::string& in, const HandOffJob& job) {
    // The program word picks the commands to dispatch; cimagraphi runs two exports in order,
    // surface then geometry. Words match exactly, so "DeskProto" is refused as unknown.
    std::vector<CommandId> commands;
    if (job.program == "deskproto") commands = {CommandId::DeskProto};
    if (job.program == "objet") commands = {CommandId::ObjetStudio};
    if (job.program == "perfactory") commands = {CommandId::Perfactory};
    if (job.program == "cimagraphi")
        commands = {CommandId::ExportSurfaceCimagraphi, CommandId::ExportGeometryCimagraphi};
    // An unknown word exits 2 before the design is read.
    if (commands.empty()) {
        inv.err << "orivanta-batch handoff: unknown program \"" << job.program
                << "\" (deskproto, objet, perfactory, cimagraphi)\n";
        return 2;
    }
    Document doc(gemLibrary(inv.env));
    if (!openForBatch(doc, in, inv.err)) return 1;

    // The launcher keeps in skipped what a hand-off would start, which is printed at the end.
    NoProgramLauncher launcher;
    HandOffSetup setup;
    setup.places = HandOffPlaces::system(inv.env.programDirectory);
    // --dir replaces both the temporary and the exchange directory, so every written file goes to
    // one place.
    if (!job.dir.empty()) {
        setup.places.temporaryDirectory = job.dir;
        setup.places.exchangeDirectory = job.dir;
    }
    // Named on the command line is as good as named in the configuration file.
    setup.words = parseConfigWords(job.program);
    setup.launcher = &launcher;

    HandOffAnswers answers(inv.err);
    if (!job.executable.empty()) answers.program = fs::path(job.executable);
    // The slice dialog's file field is answered with the temporary directory joined with
    // "orivanta", so with --dir DIR it becomes DIR/orivanta.
    answers.values.emplace_back("Slice File",
                                (setup.places.temporaryDirectory / "orivanta").string());
    // The thickness is formatted as text so the field reader parses it as if it had been typed
    // into the dialog.
    if (job.thickness) answers.values.emplace_back("Slice thickness", formatNumber(*job.thickness));
    DirectFileStore store;
    DialogMemory memory;
    TerminalProgress progress(stderr, &inv.err == &std::cerr && ::isatty(STDERR_FILENO));
    for (CommandId id : commands) {
        // A fresh context for each command shares the document, answers, store, dialog memory,
        // progress and setup; the one answers object serves as dialog source, message sink and
        // file chooser.
        CommandContext ctx{doc, ViewAxes{}, answers, answers, answers, store, memory};
        ctx.handOff = &setup;
        ctx.acceptDamaged = false;
        ctx.progress = &progress;
        const Status s = dispatchCommand(id, ctx);
        // The first failing command ends the loop, so for cimagraphi a failed surface export means
        // the geometry export never runs.
        if (!s.ok()) {
            inv.err << "orivanta-batch handoff: " << s.message() << "\n";
            return 1;
        }
    }
    // Each skipped launch prints as: not started: PROGRAM followed by each argument in double
    // quotes.
    for (const LaunchCommand& c : launcher.skipped) {
        inv.out << "not started: " << c.program.string();
        for (const std::string& a : c.arguments) inv.out << " \"" << a << "\"";
        inv.out << "\n";
    }
    return 0;
}

// ---- options ----

// A command-line option that sets one field of a command's dialog arguments through the
// field's own reader, so the option, the dialog and a script's Label=value agree. `check`
// may refuse a text first with a message of its own.
template <class Args>
CLI::Option* fieldOption(CLI::App& app, const std::string& name, Args& args, std::string_view label,
                         const std::string& help,
                         std::function<std::string(const std::string&)> check = {}) {
    // The last field whose label matches is used; when none matches, field stays null and only
    // check judges the text.
    const DialogField<Args>* field = nullptr;
    for (const auto& f : Args::fields())
        if (sameLabel(f.label, label)) field = &f;
    // args is captured by reference and must live until parsing is over; the callers pass objects
    // owned by shared pointers that the command's closure keeps.
    return app.add_option_function<std::string>(
        name,
        [&args, field, name, check](const std::string& text) {
            // check runs first and the field reader only when check had no message; any message
            // becomes a CLI11 ValidationError, which runBatch prints with the usage line and exit
            // 2.
            std::string e = check ? check(text) : std::string();
            if (e.empty() && field) e = field->set(args, text).message();
            if (!e.empty()) throw CLI::ValidationError(e);
        },
        help);
}

// --threads N: how many threads compute the slices of a solid output or mesh the objects of an
// export (all cores unless given); the output does not depend on it.
void threadsOption(CLI::App& app, int& threads) {
    app.add_option_function<std::string>(
           "--threads",
           [&threads](const std::string& text) {
               // Only whole numbers of 1 or more pass: "0", "-2" and "four" are refused. Without
               // the option the caller's value stays as it was, 0 in every command here.
               auto n = parseInteger(text);
               if (!n || *n < 1)
                   throw CLI::ValidationError(
                       "--threads wants a number of threads, 1 or more, not \"" + text + "\"");
               threads = *n;
           },
           "threads that compute slices (default: all cores)")
        ->type_name("N");
}

// Sets a field as a ticked check box would.
template <class Args>
void tick(Args& args, std::string_view label) {
    // Every field with the label is set to "1" and its status dropped, so a label that no field
    // has does nothing.
    for (const auto& f : Args::fields())
        if (sameLabel(f.label, label)) (void)f.set(args, "1");
}

// --gravity: a specific gravity in g/cm3, greater than 0.
std::string gravityCheck(const std::string& text) {
    // !(g > 0.0) refuses zero, negatives and NaN alike; an empty return lets the field reader run
    // next.
    auto g = parseNumber(text);
    if (!g || !(*g > 0.0))
        return "--gravity needs a specific gravity (a number, g/cm3, greater than 0), not \"" +
               text + "\"";
    return {};
}

std::function<std::string(const std::string&)> lengthCheck(const std::string& name) {
    return [name](const std::string& text) -> std::string {
        auto v = parseNumber(text);
        // Both ends are inclusive: 0.0001 and 10000 pass, 0.00005 and 10001 are refused.
        if (!v || *v < 0.0001 || *v > 10000)
            return name + " wants a length in millimetres from 0.0001 to 10000, not \"" + text +
                   "\"";
        return {};
    };
}

// An option of several comma-separated numbers, each set through the dialog field of that
// label, e.g. --box X0,Y0,Z0,X1,Y1,Z1.
template <class Args>
CLI::Option* listOption(CLI::App& app, const std::string& name, Args& args,
                        std::vector<std::string> labels, const std::string& help) {
    return app.add_option_function<std::string>(
        name,
        [&args, name, labels](const std::string& text) {
            std::vector<std::string> parts;
            size_t from = 0;
            // Splits at every comma and keeps empty parts: "1,2," gives three parts with the last
            // empty, and an empty text gives one empty part.
            for (;;) {
                const size_t comma = text.find(',', from);
                parts.push_back(text.substr(from, comma - from));
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
            // The count must match the labels exactly: --step 0.1,0.1 against three labels is
            // refused before any field is set.
            if (parts.size() != labels.size())
                throw CLI::ValidationError(name + " wants " + std::to_string(labels.size()) +
                                           " numbers separated by commas, not \"" + text + "\"");
            // Fields are set in order; a part refused by its reader throws, and the fields before
            // it stay set.
            for (size_t i = 0; i < parts.size(); ++i)
                if (Status e = setField(args, labels[i], parts[i]); !e.ok())
                    throw CLI::ValidationError(name + ": " + e.message());
        },
        help);
}

// An option whose words choose one entry of a dialog's list or radio group.
template <class Args>
CLI::Option* wordOption(CLI::App& app, const std::string& name, Args& args,
                        std::vector<std::pair<std::string, std::string>> words,
                        const std::string& help) {
    std::string known;
    // known joins the words with '|', such as gcode|micromaster|mdx15|mdx500, and serves both as
    // the type name in help and in the error text.
    for (const auto& w : words) known += (known.empty() ? "" : "|") + w.first;
    return app
        .add_option_function<std::string>(
            name,
            [&args, name, words, known](const std::string& text) {
                for (const auto& [word, setting] : words) {
                    // Words match exactly and are case-sensitive.
                    if (word != text) continue;
                    // Each setting is "Label=value", split at its first '=', so the value may
                    // itself contain '='.
                    const size_t eq = setting.find('=');
                    if (Status e = setField(args, setting.substr(0, eq), setting.substr(eq + 1));
                        !e.ok())
                        throw CLI::ValidationError(name + ": " + e.message());
                    return;
                }
                throw CLI::ValidationError(name + " is " + known + ", not \"" + text + "\"");
            },
            help)
        ->type_name(known);
}

struct BatchCommand {
    // The word that selects the command, matched exactly against the first argument.
    const char* name;
    // Shown in the usage listing, in help and after any option error of the command.
    const char* synopsis;
    // Declares the command's options on `app` and returns what runs once they are parsed.
    std::function<std::function<int()>(CLI::App& app, const Invocation& inv)> declare;
};

// The positional arguments of a command, counted after parsing so the usage line is shown.
struct Files {
    std::vector<std::string> names;
};

const std::vector<BatchCommand>& batchCommands() {
    // Built once on first use; the order here is the order of the usage listing.
    static const std::vector<BatchCommand> table = {
        {"info", "info FILE [--json]        list the objects of a design",
         [](CLI::App& app, const Invocation& inv) -> std::function<int()> {
             // Option targets live in shared objects that the returned closure captures, so the
             // references CLI11 holds stay valid while parsing and while running; every entry
             // below follows this pattern.
             auto files = std::make_shared<Files>();
             auto json = std::make_shared<bool>(false);
             app.add_option("FILES", files->names, "the design");
             app.add_flag("--json", *json, "print JSON");
             // inv is captured by reference; it outlives the closure because runBatch holds both
             // until the run returns.
             return [&inv, files, json]() {
                 if (files->names.size() != 1) {
                     inv.err << "usage: orivanta-batch info FILE [--json]\n";
                     return 2;
                 }
                 return cmdInfo(inv, files->names[0], *json);
             };
         }},
        {"export",
         "export IN OUT [--ascii] [--dxf faces|polyline|curves] [--threads N]\n"
         "                             write IN as OUT by its extension: .stl (binary unless\n"
         "                             --ascii), .dxf (3DFACE unless --dxf), .igs, .ovd (design),\n"
         "                             .ovv (viewer file)",
         [](CLI::App& app, const Invocation& inv) -> std::function<int()> {
             auto files = std::make_shared<Files>();
             auto ascii = std::make_shared<bool>(false);
             app.add_option("FILES", files->names, "the design and the file to write");
             app.add_flag("--ascii", *ascii, "ASCII STL");
             // --binary only documents the default; it sets nothing.
             app.add_flag("--binary")->description("binary STL (the default)");
             // Defaults to faces; the check refuses any other word at parse time, before the
             // design is opened.
             auto dxf = std::make_shared<std::string>("faces");
             app.add_option("--dxf", *dxf, "DXF entities: faces (the default), polyline, curves")
                 ->check([](const std::string& k) -> std::string {
                     if (k == "faces" || k == "polyline" || k == "curves") return {};
                     return "--dxf is faces, polyline or curves, not \"" + k + "\"";
                 });
             // 0 unless --threads is given.
             auto threads = std::make_shared<int>(0);
             threadsOption(app, *threads);
             return [&inv, files, ascii, dxf, threads]() {
                 if (files->names.size() != 2) {
                     inv.err << "usage: orivanta-batch export IN OUT [--ascii|--binary]\n";
                     return 2;
                 }
                 return cmdExport(inv, files->names[0], files->names[1], *ascii, *dxf, *threads);
             };
         }},
        {"estimate",
         "estimate IN [--gravity G] [--json] [--threads N]\n"
         "                             volume (mm3), weight (g; specific gravity G, default\n"
         "                             19.3) and centre of gravity of IN's solid",
         [](CLI::App& app, const Invocation& inv) -> std::function<int()> {
             auto files = std::make_shared<Files>();
             auto json = std::make_shared<bool>(false);
             // WeightArgs holds the gravity; --gravity goes through its dialog field, found by the
             // estimate dialog's own label, after gravityCheck.
             auto weight = std::make_shared<WeightArgs>();
             app.add_option("FILES", files->names, "the design");
             app.add_flag("--json", *json, "print JSON");
             fieldOption(app, "--gravity", *weight, uiText(estimatemsg::kGravityLabel),
                         "specific gravity in g/cm3 (default 19.3)", gravityCheck);
             auto threads = std::make_shared<int>(0);
             threadsOption(app, *threads);
             return [&inv, files, json, weight, threads]() {
                 if (files->names.size() != 1) {
                     inv.err << "usage: orivanta-batch estimate IN [--gravity G] [--json] "
                                "[--threads N]\n";
                     return 2;
                 }
                 return cmdEstimate(inv, files->names[0], *weight, *json, *threads);
             };
         }},
        {"report",
         "report IN [--gravity G] [--json] [--threads N]\n"
         "                             the metal (as estimate, without the stones) and the\n"
         "                             stones by cut, material and size with their carats",
         [](CLI::App& app, const Invocation& inv) -> std::function<int()> {
             auto files = std::make_shared<Files>();
             auto json = std::make_shared<bool>(false);
             auto weight = std::make_shared<WeightArgs>();
             app.add_option("FILES", files->names, "the design");
             app.add_flag("--json", *json, "print JSON");
             fieldOption(app, "--gravity", *weight, uiText(estimatemsg::kGravityLabel),
                         "specific gravity of the metal in g/cm3 (default 19.3)", gravityCheck);
             auto threads = std::make_shared<int>(0);
             threadsOption(app, *threads);
             return [&inv, files, json, weight, threads]() {
                 if (files->names.size() != 1) {
                     inv.err << "usage: orivanta-batch report IN [--gravity G] [--json] "
                                "[--threads N]\n";
                     return 2;
                 }
                 return cmdReport(inv, files->names[0], *weight, *json, *threads);
             };
         }},
        {"slice",
         "slice IN OUT.slc [--thickness MM] [--unit mm|inch] [--xy MM] [--auto-xy] [--auto-z]\n"
         "          [--stl ascii|binary] [--threads N]\n"
         "                             cut IN into slices (lengths in millimetres; --stl also\n"
         "                             writes OUT.stl from the slices)",
         [](CLI::App& app, const Invocation& inv) -> std::function<int()> {
             auto files = std::make_shared<Files>();
             auto s = std::make_shared<SliceSettings>();
             auto inch = std::make_shared<bool>(false);
             // Lengths are millimetres whatever unit the file is written in.
             s->unit = ThicknessUnit::Mm;
             // With the unit switched to mm, the thickness is reset to the default expressed in
             // millimetres, so an absent --thickness still means the default length.
             s->thickness = SliceSettings{}.thicknessMm();
             app.add_option("FILES", files->names, "the design and the slice file");
             fieldOption(app, "--thickness", *s, "Slice thickness", "slice thickness in mm",
                         lengthCheck("--thickness"))
                 ->type_name("MM");
             // After each value is set, Advanced Settings is ticked as well.
             fieldOption(app, "--xy", *s, "XY resolution", "XY resolution in mm",
                         lengthCheck("--xy"))
                 ->type_name("MM")
                 ->each([s](const std::string&) { tick(*s, "Advanced Settings"); });
             app.add_option_function<std::string>(
                    "--unit",
                    [inch](const std::string& u) {
                        // Only the exact words mm and inch pass; the choice is kept apart from the
                        // settings and handed to cmdSlice.
                        if (u != "mm" && u != "inch")
                            throw CLI::ValidationError("--unit is mm or inch, not \"" + u + "\"");
                        *inch = u == "inch";
                    },
                    "the file's unit (default mm)")
                 ->type_name("mm|inch");
             // --auto-xy and --auto-z each tick Advanced Settings first, then their own offset
             // box.
             app.add_flag_callback(
                 "--auto-xy",
                 [s] {
                     tick(*s, "Advanced Settings");
                     tick(*s, "Auto XY offset");
                 },
                 "start the grid 2000 cells from the file's origin");
             app.add_flag_callback(
                 "--auto-z",
                 [s] {
                     tick(*s, "Advanced Settings");
                     tick(*s, "Auto  Z  offset");
                 },
                 "write the first layer with material at Z = 0");
             app.add_option_function<std::string>(
                    "--stl",
                    [s](const std::string& f) {
                        if (f != "ascii" && f != "binary")
                            throw CLI::ValidationError("--stl is ascii or binary, not \"" + f +
                                                       "\"");
                        // --stl ticks three boxes in turn: Advanced Settings, the STL output box,
                        // then ASCII or Binary.
                        tick(*s, "Advanced Settings");
                        tick(*s, "Also output STL file");
                        tick(*s, f == "ascii" ? "ASCII" : "Binary");
                    },
                    "also write OUT.stl from the slices")
                 ->type_name("ascii|binary");
             auto threads = std::make_shared<int>(0);
             threadsOption(app, *threads);
             return [&inv, files, s, inch, threads]() {
                 if (files->names.size() != 2) {
                     inv.err << "usage: orivanta-batch slice IN OUT.slc [--thickness MM] "
                                "[--unit mm|inch] [--xy MM]\n"
                                "                             [--auto-xy] [--auto-z] [--stl "
                                "ascii|binary]\n";
                     return 2;
                 }
                 return cmdSlice(inv, files->names[0], files->names[1], *s, *inch, *threads);
             };
         }},
        {"nc",
         "nc IN OUT.nc [--format gcode|micromaster|mdx15|mdx500] [--box X0,Y0,Z0,X1,Y1,Z1]\n"
         "          [--step SX,SY,ALLOWANCE] [--rough-step YSTEP,ZSTEP] [--tool "
         "ball|flat|conical]\n"
         "          [--diameter D] [--tip-radius R] [--tip-angle A] [--offset O]\n"
         "          [--pass all|rough|fine] [--negative] [--scale S] [--round Q] [--zigzag]\n"
         "          [--feed F] [--spindle S] [--threads N] [--timings]\n"
         "                             write the NC milling program of IN's solid",
         [](CLI::App& app, const Invocation& inv) -> std::function<int()> {
             auto files = std::make_shared<Files>();
             auto s = std::make_shared<NcSettings>();
             auto timings = std::make_shared<bool>(false);
             app.add_option("FILES", files->names, "the design and the NC file");
             // Each word maps to a Label=value for the format field; the gcode value comes from
             // the UI strings rather than a literal.
             wordOption(app, "--format", *s,
                        {{"gcode", "NC file format=" + std::string(uiText(ncmsg::kStandardGm))},
                         {"micromaster", "NC file format=Micromaster CNC"},
                         {"mdx15", "NC file format=Roland MDX-15/20"},
                         {"mdx500", "NC file format=Roland MDX-500/650"}},
                        "machine dialect (default gcode)");
             listOption(app, "--box", *s,
                        {"Corner 1 X", "Corner 1 Y", "Corner 1 Z", "Corner 2 X", "Corner 2 Y",
                         "Corner 2 Z"},
                        "stock block corners in mm (default -10,-10,-10,10,10,10)")
                 ->type_name("X0,Y0,Z0,X1,Y1,Z1");
             listOption(app, "--step", *s, {"Fine X step", "Fine Y step", "Z allowance"},
                        "fine X and Y steps and Z allowance in mm (default 0.1,0.1,0.1)")
                 ->type_name("SX,SY,ALLOWANCE");
             listOption(app, "--rough-step", *s, {"Roughing Y step", "Roughing Z step"},
                        "roughing Y and Z steps in mm (default 1,1)")
                 ->type_name("YSTEP,ZSTEP");
             wordOption(app, "--tool", *s,
                        {{"ball", "Cutting tool=" + std::string(uiText(ncmsg::kBallPoint))},
                         {"flat", "Cutting tool=" + std::string(uiText(ncmsg::kFlatEnd))},
                         {"conical", "Cutting tool=" + std::string(uiText(ncmsg::kConical))}},
                        "cutting tool (default ball)");
             fieldOption(app, "--diameter", *s, "Tool diameter", "tool diameter in mm (default 1)")
                 ->type_name("D");
             fieldOption(app, "--tip-radius", *s, "Tip radius",
                         "conical tool's tip radius in mm (default 0.5)")
                 ->type_name("R");
             fieldOption(app, "--tip-angle", *s, "Tip angle",
                         "conical tool's included angle in degrees (default 30)")
                 ->type_name("A");
             fieldOption(app, "--offset", *s, "Offset radius",
                         "material left on the surface in mm (default 0)")
                 ->type_name("O");
             // Each word of --pass sets one radio entry's label to 1.
             wordOption(app, "--pass", *s,
                        {{"all", "Altogether=1"}, {"rough", "Roughing=1"}, {"fine", "Fine cut=1"}},
                        "roughing and finishing, roughing only or finishing only (default all)");
             app.add_flag_callback(
                 "--negative", [s] { tick(*s, "Negative"); }, "cut the mould of the piece");
             fieldOption(app, "--scale", *s, "Object scale", "object scale (default 1)")
                 ->type_name("S");
             fieldOption(app, "--round", *s, "Rounding off",
                         "coordinates are multiples of Q mm (default 0.001)")
                 ->type_name("Q");
             app.add_flag_callback(
                 "--zigzag", [s] { tick(*s, "To and fro machining"); },
                 "every second row runs backwards");
             fieldOption(app, "--feed", *s, "Feed rate (mm/min)",
                         "G code feed rate in mm/min (default 600)")
                 ->type_name("F");
             fieldOption(app, "--spindle", *s, "Spindle speed (rpm)",
                         "G code spindle speed in rpm (default 10000)")
                 ->type_name("S");
             app.add_flag("--timings", *timings, "print each stage's time");
             auto threads = std::make_shared<int>(0);
             threadsOption(app, *threads);
             return [&inv, files, s, threads, timings]() {
                 if (files->names.size() != 2) {
                     inv.err << "usage: orivanta-batch nc IN OUT.nc [options] (see --help)\n";
                     return 2;
                 }
                 return cmdNc(inv, files->names[0], files->names[1], *s, *threads, *timings);
             };
         }},
        {"heightmap",
         "heightmap IN OUT.stl --kind support|3axis|rotary [--res A,B] [--ascii] [--threads N]\n"
         "                             resampled closed mesh of IN's solid for CAM and support\n"
         "                             programs (A: X resolution in mm, or angular resolution\n"
         "                             in degrees for rotary; B: Y resolution in mm; 0.1,0.1)",
         [](CLI::App& app, const Invocation& inv) -> std::function<int()> {
             auto files = std::make_shared<Files>();
             // kind is an empty optional until --kind is seen, so a missing --kind is caught by
             // the closure's usage check.
             auto kind = std::make_shared<std::optional<HeightMapKind>>();
             auto res = std::make_shared<HeightMapResolution>();
             auto ascii = std::make_shared<bool>(false);
             app.add_option("FILES", files->names, "the design and the STL file");
             app.add_option_function<std::string>(
                    "--kind",
                    [kind](const std::string& k) {
                        if (k == "support")
                            *kind = HeightMapKind::Support;
                        else if (k == "3axis")
                            *kind = HeightMapKind::ThreeAxis;
                        else if (k == "rotary")
                            *kind = HeightMapKind::Rotary;
                        else
                            throw CLI::ValidationError(
                                "--kind is support, 3axis or rotary, not \"" + k + "\"");
                    },
                    "which output")
                 ->type_name("support|3axis|rotary");
             app.add_option_function<std::string>(
                    "--res",
                    [res](const std::string& t) {
                        // Splits at the first comma: "0.2" without one leaves b empty and is
                        // refused; everything after the first comma goes to parseNumber for b.
                        const size_t comma = t.find(',');
                        auto a = parseNumber(t.substr(0, comma));
                        auto b = comma == std::string::npos ? std::optional<double>()
                                                            : parseNumber(t.substr(comma + 1));
                        if (!a || !b)
                            throw CLI::ValidationError(
                                "--res wants two numbers separated by a comma, not \"" + t + "\"");
                        // first is the X resolution in mm or, for rotary, the angular step in
                        // degrees; y is the Y resolution in mm.
                        res->first = *a;
                        res->y = *b;
                    },
                    "resolutions (default 0.1,0.1)")
                 ->type_name("A,B");
             app.add_flag("--ascii", *ascii, "ASCII STL (binary by default)");
             auto threads = std::make_shared<int>(0);
             threadsOption(app, *threads);
             return [&inv, files, kind, res, ascii, threads]() {
                 if (files->names.size() != 2 || !*kind) {
                     inv.err << "usage: orivanta-batch heightmap IN OUT.stl --kind "
                                "support|3axis|rotary [--res A,B] [--ascii]\n";
                     return 2;
                 }
                 // Support output has no resolution check here; 3axis and rotary validate the
                 // resolution through their own argument types before the design is read.
                 if (**kind != HeightMapKind::Support) {
                     const Status e = **kind == HeightMapKind::Rotary
                                          ? validate(RotaryStlArgs{*res})
                                          : validate(ThreeAxisStlArgs{*res});
                     if (!e.ok()) {
                         inv.err << "orivanta-batch heightmap: " << e.message() << "\n";
                         return 2;
                     }
                 }
                 return cmdHeightMap(inv, files->names[0], files->names[1], **kind, *res, *ascii,
                                     *threads);
             };
         }},
        {"meiko",
         "meiko IN.slc OUT.nc [--interval MM] [--every N] [--thickness MM]\n"
         "                             hatching program of a slice file for a Meiko machine\n"
         "                             (hatch lines 0.05 mm apart on every 4th layer; the\n"
         "                             slices 0.1 mm thick unless given)",
         [](CLI::App& app, const Invocation& inv) -> std::function<int()> {
             auto files = std::make_shared<Files>();
             auto m = std::make_shared<MeikoSettings>();
             app.add_option("FILES", files->names, "the slice file and the NC file");
             // number makes a callback that writes a parsed number into the given field by
             // reference; that field belongs to *m, which the closure keeps alive.
             auto number = [](const std::string& name, double& to) {
                 return [name, &to](const std::string& t) {
                     auto v = parseNumber(t);
                     if (!v)
                         throw CLI::ValidationError(name + " wants a number, not \"" + t + "\"");
                     to = *v;
                 };
             };
             app.add_option_function<std::string>("--interval",
                                                  number("--interval", m->hatchInterval),
                                                  "hatch interval in mm (default 0.05)")
                 ->type_name("MM");
             app.add_option_function<std::string>(
                    "--every",
                    [m](const std::string& t) {
                        auto v = parseInteger(t);
                        if (!v)
                            throw CLI::ValidationError("--every wants a whole number, not \"" + t +
                                                       "\"");
                        // No range check here; cmdMeiko validates the settings before reading the
                        // slice file.
                        m->hatchEvery = *v;
                    },
                    "hatch every N-th layer (default 4)")
                 ->type_name("N");
             app.add_option_function<std::string>("--thickness",
                                                  number("--thickness", m->sliceThickness),
                                                  "slice thickness in mm (default 0.1)")
                 ->type_name("MM");
             return [&inv, files, m]() {
                 if (files->names.size() != 2) {
                     inv.err << "usage: orivanta-batch meiko IN.slc OUT.nc [--interval MM] "
                                "[--every N] [--thickness MM]\n";
                     return 2;
                 }
                 return cmdMeiko(inv, files->names[0], files->names[1], *m);
             };
         }},
        {"render",
         "render IN OUT.bmp|OUT.jpg [--view front|right|top|back|left|bottom|3d]\n"
         "                             [--size WxH] [--aa 1|2|3] [--outline] [--background R,G,B]\n"
         "                             [--materials DIR] [--threads N]\n"
         "                             render the design as the view sees it after Zoom all",
         [](CLI::App& app, const Invocation& inv) -> std::function<int()> {
             auto files = std::make_shared<Files>();
             auto job = std::make_shared<RenderJob>();
             app.add_option("FILES", files->names, "the design and the image to write");
             app.add_option_function<std::string>(
                    "--view",
                    [job](const std::string& v) {
                        // The names match exactly; a word not in the list is refused with the full
                        // list of names.
                        static const std::pair<const char*, int> views[] = {
                            {"3d", viewdir::kThreeD},    {"front", viewdir::kFront},
                            {"right", viewdir::kRight},  {"top", viewdir::kTop},
                            {"back", viewdir::kBack},    {"left", viewdir::kLeft},
                            {"bottom", viewdir::kBottom}};
                        for (const auto& [name, dir] : views)
                            if (v == name) {
                                job->direction = dir;
                                return;
                            }
                        throw CLI::ValidationError(
                            "--view is front, right, top, back, left, bottom or 3d, not \"" + v +
                            "\"");
                    },
                    "the view direction (default 3d)")
                 ->type_name("DIR");
             app.add_option_function<std::string>(
                    "--size",
                    [job](const std::string& v) {
                        // Splits at the first x or X: "800x600" and "800X600" both give 800 by
                        // 600, while "800" alone is refused.
                        const size_t x = v.find_first_of("xX");
                        const auto w =
                            x == std::string::npos ? std::nullopt : parseInteger(v.substr(0, x));
                        const auto h =
                            x == std::string::npos ? std::nullopt : parseInteger(v.substr(x + 1));
                        // Each side must lie from 1 to kMaxRenderSize, inclusive.
                        if (!w || !h || *w < 1 || *h < 1 || *w > kMaxRenderSize ||
                            *h > kMaxRenderSize)
                            throw CLI::ValidationError(
                                "--size wants WxH, each 1 to 10000 pixels, not \"" + v + "\"");
                        job->settings.width = *w;
                        job->settings.height = *h;
                    },
                    "picture size in pixels (default 640x480)")
                 ->type_name("WxH");
             fieldOption(app, "--aa", job->settings, "Anti-aliasing",
                         "anti-aliasing: 1, 2 or 3 rays a side (default 3)")
                 ->type_name("1|2|3");
             fieldOption(app, "--background", job->settings, "Background",
                         "background colour (default 228,228,228)")
                 ->type_name("R,G,B");
             app.add_flag_callback(
                 "--outline", [job] { tick(job->settings, "Outline drawing"); },
                 "draw black outlines on white instead of shading");
             fieldOption(app, "--sensitivity", job->settings, "Outline sensitivity",
                         "outline sensitivity, 1 to 100 (default 10)")
                 ->type_name("N");
             app.add_option("--materials", job->materials,
                            "material directory (default: material beside the program)")
                 ->type_name("DIR");
             // --threads writes straight into the render settings instead of a separate variable.
             threadsOption(app, job->settings.threads);
             return [&inv, files, job]() {
                 if (files->names.size() != 2) {
                     inv.err << "usage: orivanta-batch render IN OUT.bmp|OUT.jpg [--view DIR] "
                                "[--size WxH] [--aa 1|2|3]\n"
                                "                             [--outline] [--background R,G,B]\n";
                     return 2;
                 }
                 // The render settings are checked as a whole after parsing, so options are judged
                 // together and a bad combination exits 2 before the design is read.
                 if (Status bad = validate(job->settings); !bad.ok()) {
                     inv.err << bad.message() << "\n";
                     return 2;
                 }
                 return cmdRender(inv, files->names[0], files->names[1], *job);
             };
         }},
        {"handoff",
         "handoff deskproto|objet|perfactory|cimagraphi IN [--dir DIR] [--program EXE]\n"
         "                             [--thickness MM]\n"
         "                             write the files of a hand-off to an outside program\n"
         "                             (its batch file, slices or mesh, exchange files) and\n"
         "                             print what would be started; nothing is started",
         [](CLI::App& app, const Invocation& inv) -> std::function<int()> {
             auto files = std::make_shared<Files>();
             auto job = std::make_shared<HandOffJob>();
             app.add_option("FILES", files->names, "the program and the design");
             app.add_option("--dir", job->dir,
                            "where the data and exchange files go (default: the temporary "
                            "directory)");
             app.add_option("--program", job->executable,
                            "the program's executable, when it has no batch file yet");
             app.add_option_function<std::string>(
                    "--thickness",
                    [job](const std::string& t) {
                        auto v = parseNumber(t);
                        if (!v)
                            throw CLI::ValidationError("--thickness wants a number, not \"" + t +
                                                       "\"");
                        job->thickness = *v;
                    },
                    "Perfactory's slice thickness in mm")
                 ->type_name("MM");
             return [&inv, files, job]() {
                 if (files->names.size() != 2) {
                     inv.err << "usage: orivanta-batch handoff deskproto|objet|perfactory|"
                                "cimagraphi IN [--dir DIR] [--program EXE] [--thickness MM]\n";
                     return 2;
                 }
                 // The first positional word is the program and the second the design; the word
                 // itself is checked in cmdHandOff.
                 job->program = files->names[0];
                 return cmdHandOff(inv, files->names[1], *job);
             };
         }},
        {"script",
         "script FILE [--open IN] [--save OUT]\n"
         "                             run a command script (see docs/scripts.md)",
         [](CLI::App& app, const Invocation& inv) -> std::function<int()> {
             auto files = std::make_shared<Files>();
             auto options = std::make_shared<ScriptOptions>();
             app.add_option("FILES", files->names, "the script");
             app.add_option("--open", options->open, "design to open before the first line");
             app.add_option("--save", options->save, "where to save the design at the end");
             return [&inv, files, options]() {
                 if (files->names.size() != 1) {
                     inv.err << "usage: orivanta-batch script FILE [--open IN] [--save OUT]\n";
                     return 2;
                 }
                 // The script starts from an empty document with its own gem library; --open and
                 // --save go to runScript in the options.
                 Document doc(gemLibrary(inv.env));
                 return runScript(files->names[0], *options, doc, inv.out, inv.err);
             };
         }},
    };
    return table;
}

void usage(std::ostream& os) {
    os << "usage: orivanta-batch COMMAND ...\n";
    // One line for each command, its synopsis indented two spaces, in table order.
    for (const auto& c : batchCommands()) os << "  " << c.synopsis << "\n";
}

// The option a parse error is about, from CLI11's "--name: ..." messages.
std::string optionOf(const std::string& what) {
    // Takes the text before the first colon, so "--gravity: ..." gives "--gravity"; without a
    // colon it gives an empty string.
    const size_t colon = what.find(':');
    return colon == std::string::npos ? std::string() : what.substr(0, colon);
}

}  // namespace

int runBatch(const std::vector<std::string>& args, const BatchEnvironment& env, std::ostream& out,
             std::ostream& err) {
    // No arguments is a usage error, printed on err with exit 2; --help or -h as the first word
    // prints the same list on out with exit 0.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        usage(args.empty() ? err : out);
        return args.empty() ? 2 : 0;
    }
    // inv lives for the whole call, which is what lets the command closures hold it by reference.
    const Invocation inv{env, out, err};
    for (const auto& c : batchCommands()) {
        // Names match exactly; a first word matching no command falls through to the
        // unknown-command message.
        if (args[0] != c.name) continue;
        // A fresh CLI11 app for this one command, named "orivanta-batch NAME" in its help.
        CLI::App app(c.synopsis, std::string("orivanta-batch ") + c.name);
        // allow_extras keeps CLI11 from failing on unknown arguments; they are collected and
        // checked after parsing.
        app.allow_extras();
        std::function<int()> run;
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend() - 1);
        try {
            // declare runs inside the try, so an error while declaring options is reported like a
            // parse error.
            run = c.declare(app, inv);
            app.parse(reversed);
        } catch (const CLI::CallForHelp&) {
            out << app.help();
            return 0;
        } catch (const CLI::ArgumentMismatch& e) {
            err << optionOf(e.what()) << " needs a value\nusage: orivanta-batch " << c.synopsis
                << "\n";
            return 2;
        } catch (const CLI::Error& e) {
            err << e.what() << "\nusage: orivanta-batch " << c.synopsis << "\n";
            return 2;
        }
        // Leftover words beginning with '-' are unknown options and refused with exit 2; a lone
        // "-" and other leftovers are let through.
        for (const auto& extra : app.remaining())
            if (extra.size() > 1 && extra[0] == '-') {
                err << "unknown option " << extra << "\nusage: orivanta-batch " << c.synopsis
                    << "\n";
                return 2;
            }
        try {
            // Exceptions other than bad_alloc leave runBatch to its caller.
            return run();
        } catch (const std::bad_alloc&) {
            // The last stop for work too large for this machine: a message, not an abort.
            err << "orivanta-batch " << c.name << ": "
                << Status(StatusCode::NotEnoughMemory).message() << "\n";
            return 1;
        }
    }
    err << "orivanta-batch: unknown command \"" << args[0] << "\"\n";
    usage(err);
    return 2;
}

}  // namespace orv
