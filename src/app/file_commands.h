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
// The Import chooser's filter.
inline constexpr char kImportFilter[] = "DXF (*.dxf)|*.dxf|IGES (*.igs)|*.igs|STL (*.stl)|*.stl|";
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
};
// Slices into `slcPath` and, with `stl`, converts the slices into the STL beside it: both
// files or neither. `progress` may be null.
SliceOutcome writeSlices(const ObjectList& objects, const SliceJob& job,
                         const std::filesystem::path& slcPath, std::optional<SliceMeshFormat> stl,
                         FileStore& store, std::vector<std::filesystem::path> inputs,
                         Progress* progress);
Status cutIntoSlicesCommand(CommandContext& ctx, const SliceSettings& settings);
Status showSlicesCommand(CommandContext& ctx);

}  // namespace orv
