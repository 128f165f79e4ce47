// Draws every picture of the saver into assets/ and the enlarged views into docs/art/.
//   nagiroo-art-generator --assets DIR [--docs DIR] [--closeups DIR] [--report] [--draft]
// --draft keeps going past frames that miss their box, and lists them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "art.h"
#include "contact_sheet.h"

namespace {

// Returns 2, the exit code for bad arguments, so main can return the call itself; failures during
// the work give 1.
int usage() {
  std::cerr << "usage: nagiroo-art-generator --assets DIR [--docs DIR] [--closeups DIR] "
               "[--report] [--draft]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path assets, docs, closeups;
  bool report = false;
  bool draft = false;
  // An option that takes a directory needs a following argument; as the last word it fails the i +
  // 1 test and ends in usage. The extra ++i steps over the value.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--report") {
      report = true;
    } else if (arg == "--draft") {
      draft = true;
    } else if (i + 1 < argc && arg == "--assets") {
      assets = argv[++i];
    } else if (i + 1 < argc && arg == "--docs") {
      docs = argv[++i];
    } else if (i + 1 < argc && arg == "--closeups") {
      closeups = argv[++i];
    } else {
      return usage();
    }
  }
  if (assets.empty()) return usage();
  try {
    std::vector<std::string> problems;
    // Without --draft the null pointer makes a misfit throw here, before a directory is created or
    // a file written. With it, misfits are only listed and the files are still written.
    const art::Art art = art::generate_art(draft ? &problems : nullptr);
    for (const std::string& p : problems) std::cerr << "misfit: " << p << "\n";
    std::filesystem::create_directories(assets);
    for (const art::ArtFile& file : art.files) {
      std::ofstream out(assets / file.name, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(file.bytes.data()),
                static_cast<std::streamsize>(file.bytes.size()));
      if (!out) throw std::runtime_error("cannot write " + (assets / file.name).string());
    }
    // An empty path means the option wasn't given, so these views are optional, while assets was
    // required above.
    if (!docs.empty()) art::write_contact_sheets(art, docs);
    if (!closeups.empty()) art::write_frame_closeups(art, closeups, 6);
    if (report) {
      for (const art::RenderedSheet* s : {&art.rider, &art.wipeout_r, &art.walker}) {
        for (std::size_t f = 0; f < s->mappings.size(); ++f) {
          std::printf("%-10s %2zu  scale %.3f x %.3f\n", s->name.c_str(), f, s->mappings[f].sx,
                      s->mappings[f].sy);
        }
      }
    }
  } catch (const std::exception& e) {
    // Files written before the failure stay on disk.
    std::cerr << "nagiroo-art-generator: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
