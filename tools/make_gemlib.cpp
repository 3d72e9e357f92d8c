// Writes the gem library that ships beside the programs: `make_gemlib OUT`.
#include <iostream>

#include "base/file_io.h"
#include "tools/gem_cuts.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_gemlib OUT\n";
        return 2;
    }
    const std::vector<uint8_t> bytes = orv::gems::libraryBytes();
    if (orv::Status s = orv::writeFileBytes(argv[1], bytes); !s.ok()) {
        std::cerr << argv[1] << ": " << s.message() << "\n";
        return 1;
    }
    return 0;
}
