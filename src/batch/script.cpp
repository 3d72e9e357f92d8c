#include "batch/script.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <ostream>
#include <utility>

#include "app/dispatch.h"
#include "app/file_commands.h"
#include "base/file_io.h"
#include "base/ui_strings.h"
#include "model/design_file.h"
#include "model/object_commands.h"
#include "model/objects.h"
#include "ops/boolean_ops.h"
#include "ops/curve_edit_ops.h"
#include "ops/curve_operation.h"
#include "ops/deform_ops.h"
#include "ops/operation.h"
#include "ops/sweep_ops.h"
#include "output/formats.h"

namespace orv {

namespace fs = std::filesystem;

// Walks the line one character at a time. A word ends at unquoted whitespace or at the end of the
// line. An unquoted '#' stops the scan, so `abc#x` still yields the word "abc".
Result<std::vector<ScriptWord>> splitScriptLine(const std::string& line) {
    std::vector<ScriptWord> words;
    ScriptWord w;
    bool inWord = false, quoted = false;
    // Quoted and unquoted characters both go to the word's text. The label and value are cut out
    // of that text afterwards.
    std::string* part = &w.text;
    // Pushes the word only if a character or quote started it. This lets `""` give one empty word,
    // while runs of spaces give none.
    auto finish = [&] {
        if (!inWord) return;
        // The '=' itself never reaches the text, so the value is whatever follows the label. For
        // example, `"No. of CV's"=8` gives text "No. of CV's8", label "No. of CV's" and value "8".
        if (w.assignment) w.value = w.text.substr(w.label.size());
        words.push_back(w);
        w = ScriptWord{};
        inWord = false;
    };
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // Inside quotes every character is literal, including '#', '=' and spaces. A quoted '='
        // therefore never makes a word an assignment.
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else {
                *part += c;
            }
            continue;
        }
        if (c == '#') break;
        // '\r' counts as a space so that lines ending in CRLF split the same as LF lines.
        if (c == ' ' || c == '\t' || c == '\r') {
            finish();
            continue;
        }
        inWord = true;
        if (c == '"') {
            quoted = true;
        } else if (c == '=' && !w.assignment) {
            w.assignment = true;
            w.label = w.text;
        } else {
            *part += c;
        }
    }
    // Checked before finish(), so a word with an open quote is never pushed.
    if (quoted) return Status::failed(StatusCode::BadArgument, msg::kScriptUnterminatedQuote);
    finish();
    return words;
}

namespace {

// Dialog answers given on the current line, used when the command opens its dialog.
class ScriptDialogs final : public DialogSource {
  public:
    // The label=value answers of the current line, in the order given. They are set fresh by
    // Runner::command before each dispatch.
    std::vector<std::pair<std::string, std::string>> values;
    // Tells Runner::command whether any dialog asked for the answers. Answers left over when no
    // dialog opened fail the line.
    bool opened = false;

    Gathered gather(DialogRequest& request, Status& error) override {
        opened = true;
        // The line answers the first dialog its command opens; a dialog opened after it (the
        // circle tool that Ring Size starts) shows the values it remembers.
        const auto answers = std::exchange(values, {});
        // Each answer is applied in line order. The first unknown label or refused value stops the
        // command, and the error lists the dialog's real labels.
        for (const auto& [label, value] : answers) {
            const DialogControl* c = request.find(label);
            if (!c) {
                error = refused(msg::kNoSuchLabel, {request.caption, label, request.labels()});
                return Gathered::Failed;
            }
            if (Status e = c->set(value); !e.ok()) {
                error = refused(msg::kFieldRefused, {label, e.message()});
                return Gathered::Failed;
            }
        }
        return Gathered::Ok;
    }
};

// Prefixes every message with the current "file:line", which runScript sets before each line runs.
class ScriptMessages final : public MessageSink {
  public:
    explicit ScriptMessages(std::ostream& err) : err_(err) {}
    std::string where;
    void message(std::string_view text) override { err_ << where << ": " << text << "\n"; }

  private:
    std::ostream& err_;
};

// Hands out the path of a file verb once. Any later request in the same command gets no path.
class ScriptChooser final : public FileChooser {
  public:
    std::optional<fs::path> next;
    std::optional<fs::path> choose(FileRole, std::string_view) override {
        auto p = next;
        next.reset();
        return p;
    }
};

// Maps view names to direction numbers. Number 0 ("3d") is the one whose camera takes the free
// view matrix that `rotate` builds.
const std::map<std::string, int>& viewNames() {
    static const std::map<std::string, int> names = {
        {"3d", 0}, {"front", 1}, {"right", 2}, {"top", 3}, {"back", 4}, {"left", 5}, {"bottom", 6},
    };
    return names;
}

// Maps `pick` names to the filter handed to pickAll. Most entries are object classes, while "all"
// and "jewel" are PickAllFilter values.
const std::map<std::string, uint32_t>& pickNames() {
    static const std::map<std::string, uint32_t> names = {
        {"all", static_cast<uint32_t>(PickAllFilter::All)},
        {"curve", kClassCurve},
        {"surface", kClassSurface},
        {"boolean", kClassBoolean},
        {"block", kClassBlock},
        {"jewel", static_cast<uint32_t>(PickAllFilter::Jewels)},
        {"facet", kClassFacet},
        {"tline", kClassTLine},
    };
    return names;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Holds everything one script run keeps between lines: the view, dialog memory, headless views,
// the interaction and the file store. Members are built in declaration order, so `staged` and
// `discarded` exist before `files` binds to one of them, and `platform` exists before
// `interaction` takes it.
struct Runner {
    Document& doc;
    fs::path base;  // relative paths in the script are relative to its folder
    // Starts at direction 1 ("front" in viewNames), and viewDirection matches it until a `view` or
    // `rotate` line changes them.
    Matrix4 view = directionRotation(1);
    int viewDirection = 1;
    DialogMemory memory;
    ScriptDialogs dialogs;
    ScriptMessages messages;
    ScriptChooser chooser;
    // Every file the script writes waits, verified, beside its target until the script has
    // succeeded; a script run without writing makes its outputs into nothing.
    StagingFileStore staged;
    DiscardingFileStore discarded;
    // Either the staging store or the discarding store, chosen once in the constructor from
    // ScriptOptions::writeFiles. Every command and export writes through it.
    FileStore& files;
    // Mouse lines go to the same operations a desktop view feeds, in windowless views.
    HeadlessPlatform platform;
    Interaction interaction{platform};
    // One headless view per direction and size, keyed "direction:WxH". For example, "1:800x600" is
    // reused by every later mouse line naming the same view.
    std::map<std::string, std::unique_ptr<HeadlessView>> mouseViews;

    Runner(Document& d, fs::path b, std::ostream& err, bool writeFiles)
        : doc(d),
          base(std::move(b)),
          messages(err),
          files(writeFiles ? static_cast<FileStore&>(staged) : discarded) {
        // Headless UI text is looked up in the same string table the desktop uses.
        platform.lookup = [](int id) { return std::string(uiText(id)); };
    }

    // The view named by a mouse line ("front 800x600"), made on first use; without a name,
    // the direction of the last `view` line at 800 x 600.
    HeadlessView& mouseView(int direction, int width, int height) {
        std::string key =
            std::to_string(direction) + ":" + std::to_string(width) + "x" + std::to_string(height);
        auto& v = mouseViews[key];
        // A new view is registered with the platform and zoomed to all objects only once. Later
        // lines keep the camera as it was left.
        if (!v) {
            v = std::make_unique<HeadlessView>(&doc, direction, width, height);
            platform.views.push_back(v.get());
            zoomAll(v->camera(), doc.objects());
        }
        // A direction-0 view takes the current free view matrix on every call, so a `rotate`
        // between mouse lines is felt.
        if (direction == 0) {
            v->camera().viewMatrix = view;
            v->camera().direction = 0;
        }
        // Switching to another view starts object picking when no operation is running, so a click
        // there has something to act on.
        if (interaction.currentView() != v.get()) {
            interaction.setCurrentView(v.get());
            if (!interaction.defaultOperation()) interaction.startPicking(PickMode::Objects);
        }
        return *v;
    }

    // A mouse line is either `verb button x y` or `verb button x y in VIEW WxH`. Any other word
    // count gives the usage error.
    Status mouse(const std::vector<ScriptWord>& w) {
        const std::string verb = lower(w[0].text);
        auto usage = [&] {
            return Status::failed(StatusCode::BadArgument, msg::kScriptMouseUsage, {verb});
        };
        if (w.size() != 4 && w.size() != 7) return usage();
        PointerEvent e;
        e.kind = verb == "press"     ? PointerEvent::Down
                 : verb == "release" ? PointerEvent::Up
                 : verb == "double"  ? PointerEvent::DoubleClick
                                     : PointerEvent::Move;
        std::string button = lower(w[1].text);
        // Modifier prefixes may repeat and stack in either order. For example, "shift+ctrl+left"
        // sets both shift and ctrl and leaves "left".
        for (auto [prefix, flag] : {std::pair{"shift+", &e.shift}, std::pair{"ctrl+", &e.ctrl}})
            while (button.rfind(prefix, 0) == 0) {
                *flag = true;
                button = button.substr(std::string(prefix).size());
            }
        if (button != "left" && button != "right")
            return Status::failed(StatusCode::Unknown, msg::kScriptUnknownButton, {w[1].text});
        e.button = button == "right" ? 1 : 0;
        auto x = parseInteger(w[2].text), y = parseInteger(w[3].text);
        if (!x || !y) return Status::failed(StatusCode::BadArgument, msg::kScriptWholePixels);
        e.x = *x;
        e.y = *y;
        // Without an `in` clause, the event goes to the last `view` direction at 800 x 600.
        int direction = viewDirection, width = 800, height = 600;
        if (w.size() == 7) {
            if (lower(w[4].text) != "in") return usage();
            auto it = viewNames().find(lower(w[5].text));
            if (it == viewNames().end())
                return Status::failed(StatusCode::Unknown, msg::kScriptUnknownMouseView,
                                      {w[5].text});
            direction = it->second;
            std::string size = lower(w[6].text);
            size_t cross = size.find('x');
            auto wd =
                cross == std::string::npos ? std::nullopt : parseInteger(size.substr(0, cross));
            auto ht =
                cross == std::string::npos ? std::nullopt : parseInteger(size.substr(cross + 1));
            // Both sides of the size must be whole numbers from 16 to 10000. For example,
            // "800x600" passes, while "800" (no 'x') and "8x600" fail.
            if (!wd || !ht || *wd < 16 || *ht < 16 || *wd > 10000 || *ht > 10000)
                return Status::failed(StatusCode::BadArgument, msg::kScriptViewSize);
            width = *wd;
            height = *ht;
        }
        HeadlessView& v = mouseView(direction, width, height);
        interaction.pointer(v, e);
        // Commands the pointer event posted, such as one a bar or click triggers, run at once with
        // no dialog answers. The first failure fails the line.
        for (CommandId id : interaction.takePostedCommands())
            if (Status s = command(toInt(id), {}); !s.ok()) return s;
        return {};
    }

    // Absolute paths are used as given, and anything else is joined to `base`.
    fs::path resolve(const std::string& p) const {
        fs::path path(p);
        return path.is_absolute() ? path : base / path;
    }

    // Runs one command with the line's dialog answers and, for file commands, a path.
    Status command(int id, std::vector<std::pair<std::string, std::string>> values,
                   std::optional<fs::path> path = {}) {
        // Commands that go on with the mouse need a view to pick in.
        const auto cid = static_cast<CommandId>(id);
        // Only filled in by deformKindOf as part of the test below. Its value is not used here.
        DeformKind deform;
        // These commands go on to wait for clicks, so they get the default 800 x 600 view first if
        // none is current.
        if ((cid == CommandId::Subtract || cid == CommandId::MeasureDistance ||
             cid == CommandId::Loft || cid == CommandId::Pipe || cid == CommandId::Rail ||
             isCurveOperationCommand(cid) || isCurveEditCommand(cid) || deformKindOf(cid, deform) ||
             cid == CommandId::CutPaste || cid == CommandId::UvMap || cid == CommandId::ProjMap) &&
            !interaction.currentView())
            mouseView(viewDirection, 800, 600);
        // Answers and path are reset for each dispatch, so nothing carries over from an earlier
        // command.
        dialogs.values = std::move(values);
        dialogs.opened = false;
        chooser.next = std::move(path);
        CommandContext ctx{doc, dominantAxes(view), dialogs, messages, chooser, files, memory};
        ctx.interaction = &interaction;
        // A design that loads damaged is refused, since there is no user to confirm accepting it.
        ctx.acceptDamaged = false;
        Status r = dispatchCommand(cid, ctx);
        // A script has nobody to cancel for it: a cancelled command fails the script.
        if (r.isCancelled())
            return Status::failed(StatusCode::Cancelled, msg::kScriptCommandCancelled,
                                  {std::to_string(id)});
        if (!r.ok()) return r;
        // Answers the line gave to a command that opened no dialog count as an error instead of
        // being ignored silently.
        if (!dialogs.opened && !dialogs.values.empty())
            return Status::failed(StatusCode::BadArgument, msg::kScriptNoDialog,
                                  {std::to_string(id)});
        return {};
    }

    // Resolves the command word in three ways, tried in order: as a number, as a script name, then
    // as menu text. Menu text must match exactly one entry.
    Result<int> resolveCommand(const ScriptWord& w) {
        const std::string& t = w.text;
        // An all-digit word is taken as a command number as it stands. It is not checked against
        // the menu here; dispatch decides.
        if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos) {
            // A number too long for a command is no command, not a crash.
            auto n = parseInteger(t);
            if (!n) return Status::failed(StatusCode::Unknown, msg::kScriptNoCommandNumbered, {t});
            return *n;
        }
        // A row's script name ("curve.circle") first, then the menu text.
        if (const CommandRow* row = coreCommands().findScriptName(lower(t))) return toInt(row->id);
        // Menu text is matched without the lowercasing applied to script names.
        std::vector<int> found = findCommandsByText(mainMenu(), t);
        if (found.size() == 1) return found[0];
        if (found.empty())
            return Status::failed(StatusCode::Unknown, msg::kScriptNoCommandNamed, {t});
        // Builds a list such as "Path > Item (123), Other > Item (456)" so the script author can
        // pick a number.
        std::string options;
        for (int c : found)
            options += (options.empty() ? "" : ", ") + menuPath(mainMenu(), c) + " (" +
                       std::to_string(c) + ")";
        return Status::failed(StatusCode::BadArgument, msg::kScriptAmbiguous, {t, options});
    }

    // Handles one non-empty line. The first word picks the action, and the verb is matched
    // case-insensitively.
    Status line(const std::vector<ScriptWord>& w) {
        const std::string verb = lower(w[0].text);
        // Counts the words after the verb. For example, `export a.stl ascii` has 2, which the (1,
        // 2) range that export allows accepts.
        auto args = [&](size_t lo, size_t hi) -> Status {
            if (w.size() - 1 < lo || w.size() - 1 > hi)
                return Status::failed(
                    StatusCode::BadArgument,
                    hi == 1 ? msg::kScriptTakesArgument : msg::kScriptTakesArguments,
                    {verb, lo == hi ? std::to_string(lo)
                                    : std::to_string(lo) + " to " + std::to_string(hi)});
            return {};
        };
        if (verb == "view") {
            if (Status e = args(1, 1); !e.ok()) return e;
            auto it = viewNames().find(lower(w[1].text));
            if (it == viewNames().end())
                return Status::failed(StatusCode::Unknown, msg::kScriptUnknownView, {w[1].text});
            view = directionRotation(it->second);
            viewDirection = it->second;
            return {};
        }
        // `rotate AXIS DEGREES` turns the current view about a screen axis. For example, `rotate x
        // 90` passes about 1.5708 radians.
        if (verb == "rotate") {
            if (Status e = args(2, 2); !e.ok()) return e;
            std::string axis = lower(w[1].text);
            int a = axis == "x" ? 0 : axis == "y" ? 1 : axis == "z" ? 2 : -1;
            auto degrees = parseNumber(w[2].text);
            if (a < 0)
                return Status::failed(StatusCode::Unknown, msg::kScriptUnknownAxis, {w[1].text});
            if (!degrees)
                return Status::failed(StatusCode::BadArgument, msg::kScriptNotANumber, {w[2].text});
            view = rotateScreen(view, a, static_cast<float>(*degrees * std::numbers::pi / 180.0));
            // The view is no longer one of the named directions, so later mouse lines default to
            // the direction-0 view that follows the matrix.
            viewDirection = 0;
            return {};
        }
        if (verb == "command") {
            if (w.size() < 2)
                return Status::failed(StatusCode::BadArgument, msg::kScriptCommandNeedsName);
            auto id = resolveCommand(w[1]);
            if (!id.ok()) return id.status();
            std::vector<std::pair<std::string, std::string>> values;
            // Every word after the command name must be label=value. A bare word is an error, not
            // a positional answer.
            for (size_t i = 2; i < w.size(); ++i) {
                if (!w[i].assignment)
                    return Status::failed(StatusCode::BadArgument, msg::kScriptExpectedAssignment,
                                          {w[i].text});
                values.emplace_back(w[i].label, w[i].value);
            }
            return command(*id, std::move(values));
        }
        // `pick` replaces the selection with all objects of one class, or clears it with "none".
        if (verb == "pick") {
            if (Status e = args(1, 1); !e.ok()) return e;
            std::string what = lower(w[1].text);
            // A running deformation is recorded before the picks change, so that Undo takes
            // them back in the order they were made.
            if (dynamic_cast<DeformOperation*>(interaction.defaultOperation()))
                interaction.startPicking(PickMode::Objects);
            // Opens an undo step so the pick change can be undone on its own.
            doc.beginStep();
            if (what == "none") {
                pickNone(doc);
                return {};
            }
            auto it = pickNames().find(what);
            if (it == pickNames().end())
                return Status::failed(StatusCode::Unknown, msg::kScriptUnknownPick, {w[1].text});
            pickAll(doc, it->second);
            return {};
        }
        // Undo and redo run through command() with their fixed command numbers, just like any
        // other command.
        if (verb == "undo" || verb == "redo") {
            if (Status e = args(0, 0); !e.ok()) return e;
            return command(verb == "undo" ? 57643 : 57644, {});
        }
        static const std::map<std::string, int> fileVerbs = {
            {"open", 57601}, {"insert", 1000}, {"save", 57604}, {"export", 1004}, {"import", 1003}};
        // File verbs pass their resolved path to the command through the chooser, as if the user
        // had picked it.
        if (auto it = fileVerbs.find(verb); it != fileVerbs.end()) {
            if (Status e = args(1, verb == "export" ? 2 : 1); !e.ok()) return e;
            fs::path path = resolve(w[1].text);
            if (verb == "export" && w.size() == 3) {
                std::string kind = lower(w[2].text);
                if (kind != "ascii" && kind != "binary")
                    return Status::failed(StatusCode::Unknown, msg::kScriptExportKind);
                // ASCII output is allowed only when the path's extension already selects binary
                // STL. It then bypasses the command and exports all objects directly through the
                // same file store.
                if (kind == "ascii") {
                    const FormatRow* row = formatForPath(path);
                    if (!row || row->format != OutputFormat::StlBinary)
                        return Status::failed(StatusCode::BadArgument, msg::kScriptAsciiOnlyStl);
                    return exportObjects(doc.objects(), path, OutputFormat::StlAscii, files);
                }
            }
            return command(it->second, {}, path);
        }
        // Mouse verbs go to mouse(), which needs 4 or 7 words.
        if (verb == "press" || verb == "move" || verb == "release" || verb == "double")
            return mouse(w);
        // `button NAME` presses a named button on the loft bar of the running interaction.
        if (verb == "button") {
            if (Status e = args(1, 1); !e.ok()) return e;
            const std::optional<LoftButton> b = loftButtonNamed(interaction, w[1].text);
            if (!b)
                return Status::failed(StatusCode::Unknown, msg::kScriptUnknownBarButton,
                                      {w[1].text});
            return pressLoftButton(interaction, *b);
        }
        return Status::failed(StatusCode::Unknown, msg::kScriptUnknownAction, {w[0].text});
    }
};

}  // namespace

// A script is a few thousand lines at most; the limits keep a wrong file given as a script
// (a device, a huge binary) from being read without end.
constexpr uint64_t kScriptSizeLimit = uint64_t{16} << 20;
// Longest line accepted, 64 KiB, counted before splitting.
constexpr size_t kScriptLineLimit = 64 * 1024;

// Reads the file with the size limit and runs its text. Relative paths resolve against the
// script's folder, and messages start with the script's path.
int runScript(const fs::path& script, const ScriptOptions& options, Document& doc,
              std::ostream& out, std::ostream& err) {
    auto bytes = readFile(script, kScriptSizeLimit);
    if (!bytes.ok()) {
        err << script.string() << ": " << bytes.status().message() << "\n";
        return 1;
    }
    // Views the read bytes as text. Nothing checks the encoding here.
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return runScript(text, script.string(), script.parent_path(), options, doc, out, err);
}

// Runs the given text as a script.
int runScript(std::string_view all, const std::string& name, const fs::path& base,
              const ScriptOptions& options, Document& doc, std::ostream& out, std::ostream& err) {
    // Made before opening the design, so a failed open returns before any line runs or anything is
    // written.
    Runner run(doc, base, err, options.writeFiles);
    if (!options.open.empty()) {
        Status s = openDesignFile(doc, options.open);
        if (!s.ok()) {
            err << options.open.string() << ": " << s.message() << "\n";
            return 1;
        }
    }
    // Repeats the size limit for text handed in directly rather than read through the limited
    // reader.
    if (all.size() > kScriptSizeLimit) {
        err << name << ": " << Status(StatusCode::TooLarge).message() << "\n";
        return 1;
    }
    // Counts every line, blank and comment-only included, so "name:N" matches the line number in
    // the file.
    int number = 0;
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find('\n', at);
        // A last line without a newline still runs. A trailing newline ends the loop without an
        // extra empty line.
        if (end == std::string_view::npos) end = all.size();
        const std::string text(all.substr(at, end - at));
        at = end + 1;
        ++number;
        std::string where = name + ":" + std::to_string(number);
        if (text.size() > kScriptLineLimit) {
            err << where << ": " << uiText(msg::kLineTooLong) << "\n";
            return 1;
        }
        auto words = splitScriptLine(text);
        if (!words.ok()) {
            err << where << ": " << words.status().message() << "\n";
            return 1;
        }
        if (words->empty()) continue;
        // Set before the line runs, so messages the command sends carry this line's location.
        run.messages.where = where;
        Status s = run.line(*words);
        // Platform messages are flushed even when the line failed, so they appear before its
        // error.
        for (const auto& m : run.platform.messages) run.messages.message(m);
        run.platform.messages.clear();
        // What a line leaves on the status line (a prompt, a measured length or distance) is
        // all the desktop would show of it, so it is the line's output: one line of stdout.
        if (!run.platform.statuses.empty()) {
            // Only the last status the line left is printed. Embedded newlines become spaces to
            // keep one stdout line per line.
            std::string shown = run.platform.statuses.back();
            std::replace(shown.begin(), shown.end(), '\n', ' ');
            out << shown << "\n";
            run.platform.statuses.clear();
        }
        if (!s.ok()) {
            err << where << ": " << s.message() << "\n";
            return 1;
        }
    }
    // A curve still being drawn belongs to the design the script leaves behind.
    run.interaction.endCommand();
    // The optional save goes through the same store, so it is held back with the script's other
    // outputs.
    if (!options.save.empty()) {
        Status s = exportObjects(doc.objects(), options.save, OutputFormat::Design, run.files);
        if (!s.ok()) {
            err << options.save.string() << ": " << s.message() << "\n";
            return 1;
        }
    }
    // Reached only after every line, the end of the running command and the save have succeeded.
    // Any earlier return skips the commit.
    if (Status s = run.staged.commit(); !s.ok()) {
        err << name << ": " << s.message() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace orv
