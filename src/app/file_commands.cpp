/*
 * Carries out the file commands: opening or inserting a design through the chooser, saving,
 * importing, exporting, cutting into slices, and opening a slice file to view. Saving and
 * exporting both go through exportObjects, which looks up the format's row and hands its writer to
 * the FileStore along with the backup setting and the input files that must not be replaced.
 * writeSlices gathers every output it must make as pending writes and passes them to
 * store.writeAll in one call. When an STL or a hatching program is wanted, the slices are first
 * made into a string in memory, and each of these writers reads that string. A chooser that
 * returns no file gives a cancelled status.
 */
#include "app/file_commands.h"

#include <new>
#include <sstream>

#include "base/ui_strings.h"
#include "model/design_file.h"
#include "output/mesh_import.h"
#include "output/stl.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDesignFilter = "Orivanta Files (*.ovd)|*.ovd|All Files (*.*)|*.*|";

}  // namespace

Status openFileCommand(CommandContext& ctx, FileRole role) {
    auto path = ctx.files.choose(role, kDesignFilter);
    if (!path) return Status::cancelled();
    // Any role other than Open inserts the design into the current one.
    return role == FileRole::Open ? openDesignFile(ctx.doc, *path)
                                  : insertDesignFile(ctx.doc, *path);
}

Status saveFileCommand(CommandContext& ctx, bool askName) {
    fs::path path = ctx.doc.path;
    // The document's own path is reused unless a new name is asked for or the design has never
    // been saved.
    if (askName || path.empty()) {
        auto chosen = ctx.files.choose(FileRole::SaveAs, kDesignFilter);
        if (!chosen) return Status::cancelled();
        path = *chosen;
    }
    Status s = exportObjects(ctx.doc.objects(), path, OutputFormat::Design, ctx.store);
    // The modified flag and path change only on success, so a failed Save As keeps the old name.
    if (s.ok()) {
        ctx.doc.modified = false;
        ctx.doc.path = path;
    }
    return s;
}

Status exportObjects(const ObjectList& objects, const fs::path& path, OutputFormat format,
                     FileStore& store, const MeshExportOptions& options,
                     std::vector<fs::path> inputs) {
    const FormatRow& row = formatRow(format);
    WriteOptions w;
    w.keepBackup = row.keepBackup;
    w.inputs = std::move(inputs);
    // The writer captures `objects` and `options` by reference; store.write runs it before
    // returning.
    return store.write(
        path, [&](std::ostream& out) { return row.write(objects, out, options); }, w);
}

Status importIntoDocument(Document& doc, const fs::path& path) {
    ObjectList read;
    bool damaged = false;
    if (Status s = importFile(read, path, &damaged); !s.ok()) return s.with(path.string());
    // Objects are taken from the front one at a time, and each gets a fresh serial from the
    // document before it is added.
    while (!read.empty()) {
        auto o = read.takeAt(0);
        o->serial = doc.takeSerial();
        doc.addObject(std::move(o), false);
    }
    // A Damaged result still leaves the objects that were read in the document.
    return damaged ? Status::failed(StatusCode::Damaged, msg::kImportPartSkipped, {path.string()})
                   : Status{};
}

Status importFileCommand(CommandContext& ctx) {
    auto chosen = ctx.files.chooseFile(FileRole::Import, importFilter());
    if (!chosen) return Status::cancelled();
    fs::path path = chosen->path;
    const auto formats = importFormats();
    // A bare name takes the extension of the entry it was chosen under, else the first.
    if (path.extension().empty() && !formats.empty()) {
        // A negative or out-of-range index falls back to the first format; for example, index 2
        // with three formats uses formats[2].
        const size_t entry =
            chosen->filterIndex >= 0 && static_cast<size_t>(chosen->filterIndex) < formats.size()
                ? static_cast<size_t>(chosen->filterIndex)
                : 0;
        // The entry's first extension is the one added.
        path += std::string(formats[entry].extensions.front());
    }
    return importIntoDocument(ctx.doc, path);
}

Status exportFileCommand(CommandContext& ctx) {
    auto chosen = ctx.files.chooseFile(FileRole::Export, exportFilter());
    if (!chosen) return Status::cancelled();
    fs::path path = chosen->path;
    // The entry the user picked decides where the chooser says which; else the extension.
    const FormatRow* row = formatForFilterIndex(chosen->filterIndex);
    // An extension is added only when the path has none.
    if (row && path.extension().empty()) path += std::string(row->extension);
    // Without a usable chooser entry, the path's own extension picks the format.
    if (!row) row = formatForPath(path);
    if (!row)
        return Status::failed(StatusCode::Unknown, msg::kUnknownFormat,
                              {path.filename().string(), formatExtensions()});
    return exportObjects(ctx.doc.objects(), path, row->format, ctx.store, ctx.exportOptions);
}

SliceOutcome writeSlices(const ObjectList& objects, const SliceJob& job, const fs::path& slcPath,
                         std::optional<SliceMeshFormat> stl, FileStore& store,
                         std::vector<fs::path> inputs, Progress* progress, const fs::path& stlPath,
                         const MeikoSettings* meiko) {
    SliceOutcome o;
    o.slcPath = slcPath;
    WriteOptions options;
    options.inputs = std::move(inputs);
    std::vector<PendingOutput> outputs;
    // The slices go straight to their file; only when an STL or a hatching program is made
    // from them are they also kept in memory, for the conversion to read.
    std::string slc;
    // The lambda fills o.report through its capture by reference and turns an allocation failure
    // into NotEnoughMemory.
    auto slice = [&](std::ostream& out) -> Status {
        try {
            if (progress) progress->start(uiText(10126));
            o.report = sliceObjects(objects, job, out, progress);
        } catch (const std::bad_alloc&) {
            return Status(StatusCode::NotEnoughMemory);
        }
        return o.report.status;
    };
    if (!stl && !meiko) {
        // With no conversion, the slicer writes straight into the stream the store provides for
        // the file.
        outputs.push_back({slcPath, slice, options});
    } else {
        // A binary stream keeps the slice bytes unchanged.
        std::stringstream text(std::ios::in | std::ios::out | std::ios::binary);
        if (Status s = slice(text); !s.ok()) {
            o.status = s;
            return o;
        }
        slc = text.str();
        // The text is copied out and the stream's buffer is then emptied, so only one copy of the
        // slices stays in memory.
        text.str(std::string{});
        outputs.push_back({slcPath,
                           [&slc](std::ostream& out) {
                               out.write(slc.data(), static_cast<std::streamsize>(slc.size()));
                               return Status{};
                           },
                           options});
        if (meiko) {
            // The hatching program's name is slcPath without its short extension, plus ".nc".
            o.ncPath = withoutShortExtension(slcPath);
            o.ncPath += ".nc";
            outputs.push_back({o.ncPath,
                               [&slc, meiko](std::ostream& out) -> Status {
                                   const auto* bytes = reinterpret_cast<const uint8_t*>(slc.data());
                                   auto read = readSlc({bytes, slc.size()});
                                   // Each converter parses the slice bytes again; bytes that do
                                   // not parse give InvalidFormat.
                                   if (!read.ok()) return Status(StatusCode::InvalidFormat);
                                   return writeMeikoProgram(*read, *meiko, out);
                               },
                               options});
        }
    }
    if (stl) {
        o.stlPath = stlPath;
        // With no path given, the STL goes beside the slice file.
        if (o.stlPath.empty()) {
            o.stlPath = withoutShortExtension(slcPath);
            o.stlPath += ".stl";
        }
        outputs.push_back({o.stlPath,
                           [&](std::ostream& out) -> Status {
                               const auto* bytes = reinterpret_cast<const uint8_t*>(slc.data());
                               auto read = readSlc({bytes, slc.size()});
                               if (!read.ok()) return Status(StatusCode::InvalidFormat);
                               const SliceFile& file = *read;
                               if (progress) progress->start(uiText(10127));
                               bool finished = false, ok = false;
                               if (*stl == SliceMeshFormat::StlAscii) {
                                   StlAsciiWriter w(out);
                                   finished =
                                       slicesToMesh(file, w, true, SliceFrame::AcrossZ, progress);
                                   ok = w.ok();
                               } else {
                                   StlBinaryWriter w(out);
                                   finished =
                                       slicesToMesh(file, w, true, SliceFrame::AcrossZ, progress);
                                   ok = w.ok();
                               }
                               // A false result from slicesToMesh is reported as cancelled, before
                               // the writer's own state is checked.
                               if (!finished) return Status::cancelled();
                               return ok ? Status{} : Status(StatusCode::CannotWrite);
                           },
                           options});
    }
    // All the pending outputs go to the store together.
    o.status = store.writeAll(outputs);
    return o;
}

Status cutIntoSlicesCommand(CommandContext& ctx, const SliceSettings& s) {
    fs::path name = s.fileName;
    // An empty name field is what the "Slice File" button fills: ask for the file.
    if (name.empty()) {
        auto chosen = ctx.files.choose(FileRole::Export, kSliceFilter);
        if (!chosen) return Status::cancelled();
        name = *chosen;
    }
    // The default extension "slc" is added to the chosen or typed name.
    return sliceIntoFile(ctx, s, withDefaultExtension(name, "slc"));
}

Status sliceIntoFile(CommandContext& ctx, const SliceSettings& s, const fs::path& path) {
    // The slice viewer remembers the path before slicing starts, even if slicing then fails.
    ctx.memory.sliceViewer.path = path;

    SliceJob job = SliceJob::from(s);
    job.scan.layerOn = ctx.exportOptions.layerOn;
    std::optional<SliceMeshFormat> stl;
    if (s.effectiveStl())
        stl = s.stlFormat == StlFormat::Binary ? SliceMeshFormat::StlBinary
                                               : SliceMeshFormat::StlAscii;
    std::vector<fs::path> inputs;
    if (!ctx.doc.path.empty()) inputs.push_back(ctx.doc.path);
    std::optional<MeikoSettings> meiko;
    // The hatching program is made only when the configuration words exist, Meiko mode is on and
    // the dialog asked for it.
    if (ctx.configWords && ctx.configWords->meiko && s.meikoNc)
        meiko = MeikoSettings{s.hatchInterval, s.hatchEvery, s.thicknessMm()};
    // An empty stlPath puts any STL beside the slice file; the pointer to `meiko` is valid for the
    // whole call.
    return writeSlices(ctx.doc.objects(), job, path, stl, ctx.store, inputs, ctx.progress, {},
                       meiko ? &*meiko : nullptr)
        .status;
}

Status showSlicesCommand(CommandContext& ctx) {
    auto chosen = ctx.files.choose(FileRole::Open, kShowSlicesFilter);
    if (!chosen) return Status::cancelled();
    const Status s = ctx.memory.sliceViewer.open(*chosen);
    // A file that cannot be opened keeps its status; every other failure is reported as
    // InvalidFormat.
    if (s.ok() || s == StatusCode::CannotOpen) return s;
    // The user is told only that this is not a slice file they can look at.
    return Status(StatusCode::InvalidFormat);
}

}  // namespace orv
