// The file menu: open, insert, save, export, and the rows the desktop runs itself.
#include <random>
#include <sstream>

#include "app/commands/helpers.h"
#include "model/design_file.h"
#include "model/record_io.h"
#include "output/stl.h"

namespace orv {

namespace {

using namespace commands;

constexpr std::string_view kDesignFilter = "Orivanta Files (*.ovd)|*.ovd|All Files (*.*)|*.*|";

Status openCommand(CommandContext& ctx, FileRole role) {
    auto path = ctx.files.choose(role, kDesignFilter);
    if (!path) return Status::cancelled();
    FileStatus s =
        role == FileRole::Open ? openDesign(ctx.doc, *path) : insertDesign(ctx.doc, *path);
    return fileMessage(ctx, s);
}

Status saveCommand(CommandContext& ctx, bool askName) {
    std::filesystem::path path = ctx.doc.path;
    if (askName || path.empty()) {
        auto chosen = ctx.files.choose(FileRole::SaveAs, kDesignFilter);
        if (!chosen) return Status::cancelled();
        path = *chosen;
    }
    FileStatus s = ctx.store.replace(path, designBytes(ctx.doc.objects()), true);
    if (s == FileStatus::Ok) {
        ctx.doc.modified = false;
        ctx.doc.path = path;
    }
    return fileMessage(ctx, s);
}

Status exportCommand(CommandContext& ctx) {
    auto path = ctx.files.choose(FileRole::Export, kExportFilter);
    if (!path) return Status::cancelled();
    ExportFormat format;
    if (!exportFormatFor(*path, format))
        return Status::failed(StatusCode::Unknown, msg::kUnknownOutputFormat,
                              {path->filename().string()});
    return fileMessage(ctx, exportDocument(ctx.doc, *path, format, ctx.store, ctx.exportOptions));
}

}  // namespace

bool exportFormatFor(const std::filesystem::path& path, ExportFormat& format) {
    std::string e = path.extension().string();
    for (char& ch : e) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (e == ".stl") {
        format = ExportFormat::StlBinary;
    } else if (e == ".ovv") {
        format = ExportFormat::Viewer;
    } else if (e == ".ovd") {
        format = ExportFormat::Design;
    } else {
        return false;
    }
    return true;
}

FileStatus exportDocument(const Document& doc, const std::filesystem::path& path,
                          ExportFormat format, FileStore& store, const MeshExportOptions& options) {
    std::vector<uint8_t> bytes;
    switch (format) {
        case ExportFormat::Design:
            bytes = designBytes(doc.objects());
            break;
        case ExportFormat::Viewer: {
            BufferWriter plain;
            writeViewerRecords(doc.objects(), plain, std::random_device{}());
            bytes = std::move(plain.out);
            break;
        }
        case ExportFormat::StlAscii:
        case ExportFormat::StlBinary: {
            std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
            int64_t n = format == ExportFormat::StlAscii
                            ? writeStlAscii(doc.objects(), out, options)
                            : writeStlBinary(doc.objects(), out, options);
            if (n < 0) return FileStatus::CannotWrite;
            std::string s = out.str();
            bytes.assign(s.begin(), s.end());
            break;
        }
    }
    return store.replace(path, bytes, format == ExportFormat::Design);
}

void addFileCommands(CommandRegistry& r) {
    using S = CommandScope;
    using C = CommandId;
    r.add({
        // Without a design open, New and Open still make one.
        enabledAlways(scoped(S::Window, C::New, "file.new")),
        enabledAlways(row(C::Open, "file.open",
                          [](CommandContext& c) { return openCommand(c, FileRole::Open); })),
        row(C::Insert, "file.insert",
            [](CommandContext& c) { return openCommand(c, FileRole::Insert); }),
        row(C::Save, "file.save", [](CommandContext& c) { return saveCommand(c, false); }),
        row(C::SaveAs, "file.save-as", [](CommandContext& c) { return saveCommand(c, true); }),
        row(C::SaveViews, "file.save-views"),
        row(C::Database, "file.database"),
        row(C::Import, "file.import"),
        row(C::Export, "file.export", exportCommand),
        row(C::ImportSurfaceCimagraphi, "file.import-surface-cimagraphi"),
        row(C::ImportGeometryCimagraphi, "file.import-geometry-cimagraphi"),
        row(C::ExportSurfaceCimagraphi, "file.export-surface-cimagraphi"),
        row(C::ExportGeometryCimagraphi, "file.export-geometry-cimagraphi"),
        row(C::DeskProto, "file.deskproto"),
        row(C::ObjetStudio, "file.objet-studio"),
        row(C::Perfactory, "file.perfactory"),
        scoped(S::Window, C::Colours, "config.colours"),
        scoped(S::Window, C::Directories, "config.directories"),
        scoped(S::Window, C::Hotkeys, "config.hotkeys"),
        scoped(S::Window, C::Language, "config.language"),
        scoped(S::Window, C::RecentFiles, "file.recent"),
        enabledAlways(scoped(S::Window, C::Exit, "file.exit")),
    });
}

void addHelpCommands(CommandRegistry& r) {
    using S = CommandScope;
    using C = CommandId;
    r.add({
        scoped(S::Window, C::HelpContents, "help.contents"),
        scoped(S::Window, C::ContextHelp, "help.context"),
        enabledAlways(scoped(S::Window, C::About, "help.about")),
        scoped(S::Window, C::HomePage, "help.home-page"),
    });
}

}  // namespace orv
