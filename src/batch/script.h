#pragma once
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace orv {

class Document;

struct ScriptOptions {
    std::filesystem::path open;  // design to open before the first line
    std::filesystem::path save;  // where to save the design after the last line
    // False: the lines run as usual but what they would write is dropped at the end, so a
    // script can be tried out (or fed arbitrary text) without touching any file.
    bool writeFiles = true;
};

// Runs a command script against one document, exactly as the desktop runs the same
// commands. A failing line stops the script with "FILE:LINE: message" on `err` and exit
// status 1; files written by the script's lines are replaced only when every line succeeded.
int runScript(const std::filesystem::path& script, const ScriptOptions& options, Document& doc,
              std::ostream& out, std::ostream& err);
// The same for script text already in hand: `name` starts every message and relative paths
// in the lines are taken from `base`.
int runScript(std::string_view script, const std::string& name, const std::filesystem::path& base,
              const ScriptOptions& options, Document& doc, std::ostream& out, std::ostream& err);

// Splits a script line into words: double quotes group spaces, and a word of the form
// label=value may quote either side ("No. of CV's"=8). A '#' outside quotes ends the line.
struct ScriptWord {
    std::string text;   // quotes removed
    std::string label;  // for label=value words: the label, quotes removed
    std::string value;  // and the value
    bool assignment = false;
};
// BadArgument for a quote left open.
Result<std::vector<ScriptWord>> splitScriptLine(const std::string& line);

}  // namespace orv
