#pragma once
// What commands need from the platform, as small interfaces. The desktop implements them with
// dialogs and message boxes; orivanta-batch and the tests implement them headless.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/dialog_fields.h"
#include "base/file_io.h"
#include "base/status.h"
#include "model/design_file.h"

namespace orv {

class Interaction;
class Operation;

// One labelled control of a dialog, bound to the argument values it edits.
struct DialogControl {
    std::string label;
    std::vector<std::string> otherLabels;
    // Sets the control from text; a text it cannot read is refused.
    std::function<Status(std::string_view)> set;
    std::function<std::string()> get;
    // The entries of a drop-down list (empty for a plain edit).
    std::vector<std::string> choices = {};
    // The control to build and what it offers (see DialogField).
    FieldKind kind = FieldKind::Text;
    double minimum = -kNoLimit;
    double maximum = kNoLimit;
    std::string unit = {};
    std::string filter = {};
    bool saving = false;
    // Whether the control can be changed now; empty means always.
    std::function<bool()> enabled = {};
    // A choice list shown as pictures: entry i's picture as BMP bytes (empty: none). Choosing
    // an entry confirms the dialog at once, unless the choice enables other controls that
    // still want a value (a round stone's size).
    std::function<std::vector<uint8_t>(size_t)> picture = {};
};

struct DialogRequest {
    int command = 0;
    std::string caption;
    std::vector<DialogControl> controls;
    // Checked when the user confirms: whether the values together can be used.
    std::function<Status()> validate;
    // Buttons beside OK that change the values in place ("Reset"); the controls then show
    // them again. Cancel still leaves everything as it was.
    std::vector<std::pair<std::string, std::function<void()>>> actions = {};
    // Dialogs whose values can also be set by dragging in a view offer the view operation that
    // does it: the desktop keeps the dialog open beside the views, installs the operation
    // while it is open and shows the values again whenever `changed` is called.
    std::function<std::unique_ptr<Operation>(Interaction&, std::function<void()> changed)>
        dragInput;

    const DialogControl* find(std::string_view label) const;
    std::string labels() const;  // "a", "b", "c" for messages
};

enum class Gathered { Ok, Cancelled, Failed };

// Fills a command's arguments: a modal dialog on the desktop, a script line headless. On
// Failed, `error` says why (an unknown label, a value that is not a number, ...).
class DialogSource {
  public:
    virtual ~DialogSource() = default;
    virtual Gathered gather(DialogRequest& request, Status& error) = 0;
};

class MessageSink {
  public:
    virtual ~MessageSink() = default;
    // A message box with an OK button.
    virtual void message(std::string_view text) = 0;
};

// Import is another program's file brought into the design; Program is an outside program
// the design is handed to. Each role remembers its own folder on the desktop.
enum class FileRole { Open, Insert, SaveAs, Export, Import, Program };

struct ChosenFile {
    std::filesystem::path path;
    int filterIndex = -1;  // which "Text|*.ext|" pair the user picked; -1 when not known
};

class FileChooser {
  public:
    virtual ~FileChooser() = default;
    // A path chosen by the user, or nothing when cancelled. `filter` lists "Text|*.ext|" pairs.
    virtual std::optional<std::filesystem::path> choose(FileRole role, std::string_view filter) = 0;
    // The same with the filter entry the user picked, for choosers that know it (two entries
    // may share an extension, as binary and ASCII STL do).
    virtual std::optional<ChosenFile> chooseFile(FileRole role, std::string_view filter) {
        auto path = choose(role, filter);
        if (!path) return std::nullopt;
        return ChosenFile{*path, -1};
    }
    // An outside program's executable, asked for under `title` ("Please select the ...").
    virtual std::optional<std::filesystem::path> chooseProgram(std::string_view title,
                                                               std::string_view filter) {
        (void)title;
        return choose(FileRole::Program, filter);
    }
};

// An outside program with its arguments, started without a shell in between, so that paths
// with blanks or quotes reach it as they are.
struct LaunchCommand {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    friend bool operator==(const LaunchCommand&, const LaunchCommand&) = default;
};

// Starts outside programs and does not wait for them: what they do is not observed.
class ProgramLauncher {
  public:
    virtual ~ProgramLauncher() = default;
    virtual Status start(const LaunchCommand& command) = 0;
};

// Headless runs write the hand-off files and start nothing; the commands it was given are kept
// so that a caller can say (or a test check) what would have been started.
class NoProgramLauncher final : public ProgramLauncher {
  public:
    Status start(const LaunchCommand& command) override {
        skipped.push_back(command);
        return {};
    }
    std::vector<LaunchCommand> skipped;
};

// One file a command writes, by a writer that streams its contents.
struct PendingOutput {
    std::filesystem::path path;
    StreamWriter writer;
    WriteOptions options;
};

// Where finished files go. Every output streams into a temporary file beside its target and
// is complete or absent; the outputs of one call appear together or not at all. The desktop
// replaces files at once; a script stages them and replaces them only when the whole script
// succeeded.
class FileStore {
  public:
    virtual ~FileStore() = default;
    virtual Status writeAll(std::span<const PendingOutput> outputs) = 0;
    Status write(const std::filesystem::path& path, const StreamWriter& writer,
                 const WriteOptions& options = {}) {
        const PendingOutput one{path, writer, options};
        return writeAll({&one, 1});
    }
};

// Replaces files immediately.
class DirectFileStore final : public FileStore {
  public:
    Status writeAll(std::span<const PendingOutput> outputs) override;
};

// Keeps every output as a verified temporary file until commit() replaces them all; what is
// not committed is removed.
class StagingFileStore final : public FileStore {
  public:
    Status writeAll(std::span<const PendingOutput> outputs) override;
    Status commit() { return staged_.commit(); }
    void discard() { staged_.discard(); }

  private:
    FileTransaction staged_;
};

// Runs every writer into nothing: the outputs are made and checked, but no file is touched
// (a script tried out, or fed arbitrary text).
class DiscardingFileStore final : public FileStore {
  public:
    Status writeAll(std::span<const PendingOutput> outputs) override;
};

// The per-user profile: values by section and key ("Config", "LanguageStrings"). The desktop
// keeps them in its settings store; the batch tool and the tests keep them for the run only.
class Settings {
  public:
    virtual ~Settings() = default;
    virtual std::optional<std::string> getString(std::string_view section,
                                                 std::string_view key) const = 0;
    virtual void setString(std::string_view section, std::string_view key,
                           std::string_view value) = 0;
    // A stored value that is not a whole number reads as absent.
    virtual std::optional<int64_t> getInt(std::string_view section, std::string_view key) const = 0;
    virtual void setInt(std::string_view section, std::string_view key, int64_t value) = 0;
    // Writes what was set to lasting storage, where there is one.
    virtual void flush() {}
};

// Settings that last as long as the object: nothing is read from or written to disk.
class MemorySettings final : public Settings {
  public:
    std::optional<std::string> getString(std::string_view section,
                                         std::string_view key) const override;
    void setString(std::string_view section, std::string_view key, std::string_view value) override;
    std::optional<int64_t> getInt(std::string_view section, std::string_view key) const override;
    void setInt(std::string_view section, std::string_view key, int64_t value) override;

  private:
    std::map<std::pair<std::string, std::string>, std::string, std::less<>> values_;
};

}  // namespace orv
