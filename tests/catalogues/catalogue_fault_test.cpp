// nagiroo as installed (a link to the built program under /tmp, outside its build tree, with
// share/locale beside its bin folder) and the catalogues it might read. A sound German
// catalogue of root's there gives German; a broken one, a named pipe in its place, one that
// another user owns or anyone may change gives English, at once, never a crash or a wait; and
// a locale folder of anyone's above the program (beside a CMakeCache.txt, as in a package
// unpacked under /tmp) is never read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "catalogues/compiled_catalogue.h"
#include "reliability/child_process.h"

namespace nagiroo::catalogues {
namespace {

namespace fs = std::filesystem;
using catalogues::set_word;
using catalogues::word_at;
using reliability::ChildResult;
using reliability::Scratch;

constexpr uid_t kNobody = 65534;

std::vector<unsigned char> read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& file, const std::vector<unsigned char>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

fs::path german_catalogue() {
  return fs::path(NAGIROO_LOCALE_DIR) / "de" / "LC_MESSAGES" / "nagiroo.mo";
}

// nagiroo --mode 7 (a usage error, then the usage) with only HOME, LANG=de_DE.UTF-8 and
// LANGUAGE=de set (a real locale: glibc 2.41 ignores LANGUAGE under C.UTF-8 as under C).
ChildResult usage_error(const fs::path& program, const fs::path& home) {
  return reliability::collect(
      reliability::spawn({"env", "-i", "HOME=" + home.string(), "LANG=de_DE.UTF-8", "LANGUAGE=de",
                          program.string(), "--mode", "7"},
                         home),
      home, std::chrono::seconds(10));
}

// The built program at `place`: a hard link where the file system allows one, else a copy.
void install_program(const fs::path& place) {
  fs::create_directories(place.parent_path());
  std::error_code error;
  fs::create_hard_link(NAGIROO_BINARY, place, error);
  if (error) fs::copy_file(NAGIROO_BINARY, place);
}

class InstalledProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(fs::exists("/usr/share/locale/de/LC_MESSAGES/nagiroo.mo"))
        << "a nagiroo package is installed here, whose German these tests cannot tell apart";
    install_program(program());
    fs::create_directories(catalogue().parent_path());
    // What the program says in English and in German, from the build tree.
    english_ = reliability::run_child(
        {"env", "-i", "HOME=" + home_.path().string(), "LANG=C", NAGIROO_BINARY, "--mode", "7"},
        home_.path());
    german_ = usage_error(NAGIROO_BINARY, home_.path());
    ASSERT_EQ(english_.exit_code, 1) << english_.err;
    ASSERT_NE(german_.err, english_.err) << "the build tree's German catalogue was not read";
  }

  fs::path program() const { return root_.path() / "bin" / "nagiroo"; }
  fs::path catalogue() const {
    return root_.path() / "share" / "locale" / "de" / "LC_MESSAGES" / "nagiroo.mo";
  }
  const fs::path& root() const { return root_.path(); }
  ChildResult run(const fs::path& program) { return usage_error(program, home_.path()); }

  void expect_english(const ChildResult& run) const {
    EXPECT_EQ(run.exit_code, 1) << "(139: SIGSEGV; -2: still waiting after 10 s)";
    EXPECT_EQ(run.err, english_.err);
  }
  void expect_german(const ChildResult& run) const {
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, german_.err);
  }

 private:
  Scratch root_;
  Scratch home_;
  ChildResult english_;
  ChildResult german_;
};

struct BrokenCatalogue {
  std::string name;
  std::function<void(std::vector<unsigned char>&)> spoil;
};

void PrintTo(const BrokenCatalogue& broken, std::ostream* out) {
  *out << broken.name;
}

// The German catalogue, spoilt: cut, its tables or a string past its end, a count of 2^29
// (without its hash table, as a binary search then goes through them), the magic in the other
// byte order (so every word reads byte-swapped).
std::vector<BrokenCatalogue> broken_catalogues() {
  return {
      {"CutInHalf", [](auto& bytes) { bytes.resize(bytes.size() / 2); }},
      {"CutInTheHeader", [](auto& bytes) { bytes.resize(10); }},
      {"OriginalsTablePastTheEnd", [](auto& bytes) { set_word(bytes, 12, 0x40000000); }},
      {"TranslationsTablePastTheEnd", [](auto& bytes) { set_word(bytes, 16, 0x40000000); }},
      {"AStringPastTheEnd",
       [](auto& bytes) { set_word(bytes, word_at(bytes, 16) + 4, 0x40000000); }},
      {"TwoToThe29Messages",
       [](auto& bytes) {
         set_word(bytes, 8, 1U << 29);
         set_word(bytes, 20, 0);
       }},
      {"HashTablePastTheEnd", [](auto& bytes) { set_word(bytes, 24, 0x40000000); }},
      {"ByteSwapped",
       [](auto& bytes) { std::swap(bytes[0], bytes[3]), std::swap(bytes[1], bytes[2]); }},
  };
}

class BrokenCatalogueBeside : public InstalledProgram,
                              public ::testing::WithParamInterface<BrokenCatalogue> {};

TEST_P(BrokenCatalogueBeside, MeansEnglish) {
  std::vector<unsigned char> bytes = read_bytes(german_catalogue());
  GetParam().spoil(bytes);
  write_bytes(catalogue(), bytes);
  expect_english(run(program()));
}

INSTANTIATE_TEST_SUITE_P(Catalogues, BrokenCatalogueBeside,
                         ::testing::ValuesIn(broken_catalogues()),
                         [](const auto& broken) { return broken.param.name; });

TEST_F(InstalledProgram, ASoundCatalogueBesideIsRead) {
  fs::copy_file(german_catalogue(), catalogue());
  expect_german(run(program()));
}

TEST_F(InstalledProgram, ASoundCatalogueInTheOtherByteOrderIsRead) {
  const ChildResult big_endian = reliability::run_child(
      {NAGIROO_MSGFMT, "--endianness=big", "-o", catalogue().string(), NAGIROO_PO_DIR "/de.po"},
      root());
  ASSERT_EQ(big_endian.exit_code, 0) << big_endian.err;
  expect_german(run(program()));
}

TEST_F(InstalledProgram, ANamedPipeForTheCatalogueMeansEnglishAtOnce) {
  ASSERT_EQ(mkfifo(catalogue().c_str(), 0644), 0);
  expect_english(run(program()));
}

TEST_F(InstalledProgram, ACatalogueFolderAnyoneMayWriteToMeansEnglish) {
  fs::copy_file(german_catalogue(), catalogue());
  fs::permissions(catalogue().parent_path(), fs::perms::others_write, fs::perm_options::add);
  expect_english(run(program()));
}

// As root, the files are given to user 65534 ("nobody"): another user than the one running.
class OtherUsersCatalogue : public InstalledProgram {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another user";
    InstalledProgram::SetUp();
    fs::copy_file(german_catalogue(), catalogue());
  }
};

TEST_F(OtherUsersCatalogue, AFolderOfAnotherUserIsPassedOver) {
  const fs::path share = root() / "share";
  for (const auto& entry : fs::recursive_directory_iterator(share)) {
    ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(lchown(share.c_str(), kNobody, kNobody), 0);
  expect_english(run(program()));
}

TEST_F(OtherUsersCatalogue, ACatalogueOfAnotherUserMeansEnglish) {
  ASSERT_EQ(lchown(catalogue().c_str(), kNobody, kNobody), 0);
  expect_english(run(program()));
}

// A package unpacked under a folder anyone may write to, as `dpkg-deb -x nagiroo.deb
// /tmp/unpacked`: whoever makes /tmp/CMakeCache.txt and /tmp/locale there must not decide what
// the program says (here the scratch folder stands for /tmp).
TEST_F(InstalledProgram, ALocaleFolderBesideACMakeCacheAboveTheProgramIsNeverRead) {
  const fs::path unpacked = root() / "unpacked" / "usr" / "bin" / "nagiroo";
  install_program(unpacked);
  std::ofstream(root() / "CMakeCache.txt") << "CMAKE_HOME_DIRECTORY:INTERNAL=/anywhere\n";
  const fs::path planted = root() / "locale" / "de" / "LC_MESSAGES" / "nagiroo.mo";
  fs::create_directories(planted.parent_path());
  fs::copy_file(german_catalogue(), planted);
  expect_english(run(unpacked));
}

}  // namespace
}  // namespace nagiroo::catalogues
