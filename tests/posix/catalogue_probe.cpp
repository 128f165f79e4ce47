// nagiroo_catalogue_probe FOLDER: prints, one a line, the catalogue files under FOLDER that
// nagiroo checks for this environment's languages, then looks a text up with glibc's gettext
// in FOLDER, so that a trace of the probe's opens shows the files glibc itself tries.
#include <libintl.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "platform/posix/catalogue_check.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nagiroo_catalogue_probe FOLDER\n");
    return 2;
  }
  std::setlocale(LC_MESSAGES, "");
  std::setlocale(LC_CTYPE, "");
  const char* locale = std::setlocale(LC_MESSAGES, nullptr);
  const std::string languages =
      nagiroo::posix::messages_languages(locale != nullptr ? locale : "C", std::getenv("LANGUAGE"));
  for (const std::string& name :
       nagiroo::posix::catalogue_locale_names(languages, nagiroo::posix::locale_aliases())) {
    std::printf("%s\n", nagiroo::posix::catalogue_file(argv[1], name).c_str());
  }
  std::fflush(stdout);
  bindtextdomain("nagiroo", argv[1]);
  dgettext("nagiroo", "a text no catalogue holds");
  return 0;
}
