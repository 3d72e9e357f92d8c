#pragma once
// The file side of the commands: open, insert, save, export, cut into slices and show slices.
// Each takes the command's context and returns what became of it; the command rows call them.
#include <filesystem>
#include <optional>
#include <vector>

#include "app/dispatch.h"
#include "base/status.h"
#include "output/estimate.h"
#include "output/formats.h"
#include "output/nc.h"
#include "output/slc.h"
#include "output/slicer.h"

namespace orv {

// The outcomes of the slicer and the estimate as the one status type.

// Open (FileRole::Open) or Insert (FileRole::Insert) through the chooser. A damaged file is
// kept as far as it goes and reported as Damaged.
Status openFileCommand(CommandContext& ctx, FileRole role);
Status saveFileCommand(CommandContext& ctx, bool askName);
// The chooser's path decides the format (see formatForPath).
Status exportFileCommand(CommandContext& ctx);
// File > Import: another program's file (see importable) through the chooser, its objects
// appended to the design, all or none. Damaged when part of the file was skipped.
Status importFileCommand(CommandContext& ctx);
// The same without the chooser; what the batch tool opens an STL with.
Status importIntoDocument(Document& doc, const std::filesystem::path& path);
// Writes the shown objects as `format` through `store`; `inputs` are files the output must
// not replace.
Status exportObjects(const ObjectList& objects, const std::filesystem::path& path,
                     OutputFormat format, FileStore& store, const MeshExportOptions& options = {},
                     std::vector<std::filesystem::path> inputs = {});

// What one slicing run made.
struct SliceOutcome {
    Status status;
    SliceReport report;
    std::filesystem::path slcPath, stlPath;  // stlPath empty without an STL
    std::filesystem::path ncPath;            // empty without a hatching program
};
// Slices into `slcPath` and, with `stl`, converts the slices into the STL beside it (or at
// `stlPath` when given); with `meiko`, also writes the hatching program beside it with the
// extension "nc". All the files or none. `progress` may be null.
SliceOutcome writeSlices(const ObjectList& objects, const SliceJob& job,
                         const std::filesystem::path& slcPath, std::optional<SliceMeshFormat> stl,
                         FileStore& store, std::vector<std::filesystem::path> inputs,
                         Progress* progress, const std::filesystem::path& stlPath = {},
                         const MeikoSettings* meiko = nullptr);
Status cutIntoSlicesCommand(CommandContext& ctx, const SliceSettings& settings);
// Cut into Slices after its dialog, into `path` (the default extension already added). In
// Meiko mode (the configuration word) the hatching program is made when the dialog asks.
Status sliceIntoFile(CommandContext& ctx, const SliceSettings& settings,
                     const std::filesystem::path& path);
Status showSlicesCommand(CommandContext& ctx);

}  // namespace orv
