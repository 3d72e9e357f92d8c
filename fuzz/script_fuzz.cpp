// Runs arbitrary text as a command script against an empty design. Lines that open, insert,
// save or export a file are refused before the run, the runner drops everything the lines
// would write, and relative paths land in an empty scratch folder: an input can neither read
// nor write files.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "batch/script.h"
#include "model/document.h"

namespace {

// Long scripts only repeat what short ones find, and cost time per run.
constexpr int kMaxLines = 48;

bool touchesFiles(const std::vector<orv::ScriptWord>& words) {
    if (words.empty()) return false;
    std::string verb = words[0].text;
    for (char& c : verb) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return verb == "open" || verb == "insert" || verb == "save" || verb == "export";
}

// Made on first use, removed when the fuzzer exits normally.
struct Scratch {
    std::filesystem::path dir;
    Scratch() {
        char name[] = "/tmp/orv-script-fuzz-XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        dir = name;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

const std::filesystem::path& scratch() {
    static const Scratch s;
    return s.dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        if (++count > kMaxLines) return -1;
        auto words = orv::splitScriptLine(line);
        if (words.ok() && touchesFiles(*words)) return -1;
    }

    orv::ScriptOptions options;
    options.writeFiles = false;
    orv::Document doc;
    std::ostringstream out, err;
    (void)orv::runScript(text, "fuzz.ovs", scratch(), options, doc, out, err);
    return 0;
}
