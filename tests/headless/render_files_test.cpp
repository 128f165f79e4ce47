// The files nagiroo-render meets besides its own: a folder of frames used again, temporaries
// that killed runs left, outputs that are links, outputs that are the desktop picture itself,
// and PNG desktops in every storage form.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "headless/render_test_support.h"
#include "picture_files/picture_decoder.h"
#include "platform/headless/png_writer.h"

namespace nagiroo::test {
namespace {

namespace fs = std::filesystem;

// Pads the tick to six digits, so tick 7 gives frame_000007.png, and the names sort in tick order.
// Even an int of eleven characters needs 22 bytes with the ending null, well inside the 32 of the
// buffer.
std::string frame_name(int tick) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06d.png", tick);
  return name;
}

// Looks at direct entries alone: a folder counts as one name, and a link is listed whether or not
// its target exists. The set makes comparisons independent of the order the file system gives.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// Every name under `folder`, links as themselves (never followed).
std::set<std::string> all_names(const fs::path& folder) {
  std::set<std::string> names;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    // The path relative to the start keeps files of one name in different folders apart: real/out
    // and out are two entries.
    names.insert(it->path().lexically_relative(folder).string());
  }
  return names;
}

// ---- A folder of frames used again ----

TEST(RenderFrameFolder, ASecondRunLeavesOnlyItsOwnFramesAndEveryOtherFile) {
  ScratchFolder scratch;
  const fs::path folder = scratch.path() / "st";
  // Four ticks give five frames, 0 to 4, because tick 0 is drawn too. The second run writes just 0
  // and 1, so frames 2, 3 and 4 are the stale ones it has to clear.
  ASSERT_EQ(run_render({"--size", "64x48", "--ticks", "4", "--png-dir", folder}).status, 0);
  // Beside the frames: names that are not frame names this program writes, and a folder.
  const std::set<std::string> others{"notes.txt", "frame_0000002.png", "frame_000003.png.bak",
                                     "frame_1.png", "Frame_000004.png"};
  // The names miss the pattern by one digit too many, a suffix, too few digits or a capital
  // letter. Each file holds the one byte k, which shows later that it was neither replaced nor
  // emptied.
  for (const std::string& name : others) scratch.write("st/" + name, {'k'});
  fs::create_directory(folder / frame_name(7));  // a folder with a frame's name stays too
  // This name does match the frame pattern, and it is missing from the expected set: the link
  // itself must go, while the file it points to keeps its byte.
  fs::create_symlink(scratch.path() / "elsewhere.png", folder / frame_name(6));
  scratch.write("elsewhere.png", {'e'});

  const RunResult second = run_render({"--size", "64x48", "--ticks", "1", "--png-dir", folder});
  ASSERT_EQ(second.status, 0) << second.err;
  std::set<std::string> expected = others;
  // Frames 0 and 1 come from the second run and 7 is the folder made above. Frames 2 to 4 and the
  // link at 6 are left out on purpose.
  expected.insert({frame_name(0), frame_name(1), frame_name(7)});
  EXPECT_EQ(names_in(folder), expected);
  EXPECT_EQ(file_bytes(scratch.file("elsewhere.png")), std::vector<std::uint8_t>{'e'})
      << "the file behind a link was touched";
  for (const std::string& name : others) {
    EXPECT_EQ(file_bytes((folder / name).string()), std::vector<std::uint8_t>{'k'}) << name;
  }

  // A longer run again fills the folder with its own frames.
  ASSERT_EQ(run_render({"--size", "64x48", "--ticks", "3", "--png-dir", folder}).status, 0);
  // Three ticks write frames 0 to 3. The set is extended, not rebuilt, so the other files and the
  // folder named as frame 7 must have lived through this run as well.
  expected.insert({frame_name(2), frame_name(3)});
  EXPECT_EQ(names_in(folder), expected);
}

// ---- Temporaries that killed runs left ----

// What a run finds where it writes: the hidden temporaries of runs killed outright (removed),
// the same held by a run still writing (kept), and names a user could have chosen, links and
// other users' files (kept).
TEST(RenderLeftovers, ARunRemovesOnlyTheTemporariesOfKilledRuns) {
  // The kind matters as much as the name: a file temporary has to be a regular file and a frames
  // temporary a real folder before a run may remove it.
  enum class Kind { file, folder, link_to_file, link_to_folder };
  // One thing lying in the output folder before the run. The flags default to false, so a row that
  // gives just a name and a kind describes something that must be kept.
  struct Entry {
    const char* name;
    Kind kind;
    bool held = false;        // locked (flock), as by the run that writes it
    bool other_user = false;  // owned by another user (made only when running as root)
    bool removed = false;
  };
  // A removable name is a dot, the output's name, ".nagiroo-render-" and six letters or digits, or
  // ".nagiroo-render-frames-" and six such characters for a folder. The second row belongs to an
  // output other than k.gif and still goes. Near the end, abc12 is one character short, abc1234
  // one too long, and ab-123 has six characters but one is a hyphen.
  const std::vector<Entry> entries{
      {".k.gif.nagiroo-render-a1B2c3", Kind::file, false, false, true},
      {".other.png.nagiroo-render-Zz9Zz9", Kind::file, false, false, true},
      {".nagiroo-render-frames-Q1w2E3", Kind::folder, false, false, true},
      {".k.gif.nagiroo-render-L1ve00", Kind::file, true},
      {".nagiroo-render-frames-L1ve00", Kind::folder, true},
      {".k.gif.nagiroo-render-N0b0dy", Kind::file, false, true},
      {".nagiroo-render-frames-N0b0dy", Kind::folder, false, true},
      // Named like a temporary, of the wrong kind or a link.
      {".k.gif.nagiroo-render-D1r000", Kind::folder},
      {".nagiroo-render-frames-F1le00", Kind::file},
      {".k.gif.nagiroo-render-L1nk00", Kind::link_to_file},
      {".nagiroo-render-frames-L1nk00", Kind::link_to_folder},
      // Names a user might choose.
      {".k.gif.a1B2c3", Kind::file},
      {".frames.a1B2c3", Kind::folder},
      {"k.gif.201224", Kind::file},
      {".k.gif.backup", Kind::file},
      {"k.gif.nagiroo-render-a1B2c3", Kind::file},
      {".nagiroo-render-a1B2c3", Kind::file},
      {".k.gif.nagiroo-render-abc12", Kind::file},
      {".k.gif.nagiroo-render-abc1234", Kind::file},
      {".k.gif.nagiroo-render-ab-123", Kind::file},
      {".nagiroo-render-frames-abc1234", Kind::folder},
      {"nagiroo-render-frames-a1B2c3", Kind::folder},
  };
  ScratchFolder scratch;
  const fs::path out = scratch.path() / "out";
  // The link targets lie outside the output folder, so damage done by following a link shows up
  // separately from changes in the folder itself.
  fs::create_directories(scratch.path() / "elsewhere" / "folder");
  scratch.write("elsewhere/file", {'e'});
  scratch.write("elsewhere/folder/inside", {'e'});
  fs::create_directory(out);
  // Giving a file to another user needs root. Without it those rows are not made, and the checks
  // below must leave them out too.
  const bool as_root = ::geteuid() == 0;
  std::vector<int> locks;
  std::set<std::string> kept;
  for (const Entry& e : entries) {
    if (e.other_user && !as_root) continue;
    const fs::path path = out / e.name;
    switch (e.kind) {
      case Kind::file:
        scratch.write(std::string("out/") + e.name, {'u'});
        break;
      case Kind::folder:
        fs::create_directory(path);
        // A file inside means that removing a leftover folder takes a recursive delete. For
        // folders that stay, it shows afterwards that their content was left alone.
        scratch.write(std::string("out/") + e.name + "/frame_000000.png", {'u'});
        break;
      case Kind::link_to_file:
        fs::create_symlink(scratch.path() / "elsewhere" / "file", path);
        break;
      case Kind::link_to_folder:
        fs::create_symlink(scratch.path() / "elsewhere" / "folder", path);
        break;
    }
    // The owner changes before any lock is taken. The rows with this flag are plain files and
    // folders, never links, so chown acts on the entry itself.
    if (e.other_user) {
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0) << e.name;
    }
    if (e.held) {
      // Opening for reading is enough for flock and works for folders as well as files, so both
      // kinds of temporary can be held the same way.
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0) << e.name;
      // A flock belongs to the open file description, not to the process, so it blocks a second
      // open of the same path even when the renderer runs inside this test. LOCK_NB turns a lock
      // that is already taken into a failure instead of a hang.
      ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << e.name;
      // The descriptors are collected because closing one would release its lock; they have to
      // stay open until the run has ended.
      locks.push_back(fd);
    }
    // Filled while the entries are made, so a row skipped for lack of root is never expected in
    // the folder.
    if (!e.removed) kept.insert(e.name);
  }
  const std::set<std::string> elsewhere_before = all_names(scratch.path() / "elsewhere");

  // The GIF and the frames go to the same folder, so one run meets both forms of leftover: those
  // beside a file and those of a frames folder.
  const RunResult r = run_render({"--size", "64x48", "--ticks", "1", "--gif",
                                  (out / "k.gif").string(), "--png-dir", out.string()});
  // Closed before the status check, because a failed ASSERT returns at once and would leave the
  // descriptors open for the tests that follow.
  for (const int fd : locks) ::close(fd);
  ASSERT_EQ(r.status, 0) << r.err;

  std::set<std::string> expected = kept;
  // One tick gives frames 0 and 1. An exact comparison also catches temporaries of this very run
  // that were not cleaned up.
  expected.insert({"k.gif", frame_name(0), frame_name(1)});
  EXPECT_EQ(names_in(out), expected);
  // A folder that was emptied but not deleted would pass the comparison of names, so each kept
  // folder is also checked for its frame.
  for (const Entry& e : entries) {
    if (e.kind != Kind::folder || e.removed || (e.other_user && !as_root)) continue;
    EXPECT_TRUE(fs::exists(out / e.name / "frame_000000.png")) << e.name;
  }
  // Neither the file nor the folder behind the two links may lose or gain anything, which a delete
  // that follows links would cause.
  EXPECT_EQ(all_names(scratch.path() / "elsewhere"), elsewhere_before);
  EXPECT_EQ(file_bytes(scratch.file("elsewhere/file")), std::vector<std::uint8_t>{'e'});
}

// ---- Outputs that are links ----

struct LinkedOutput {
  const char* name;
  // Must end with the option that takes a path, since the test appends the link's path directly
  // after it.
  std::vector<std::string> arguments;  // the output name follows
};

// An empty fixture that only carries the parameter. Its instances run under the suite name
// Outputs/RenderThroughLink, so the plain TEST of the same name further down forms a suite of its
// own.
class RenderThroughLink : public ::testing::TestWithParam<LinkedOutput> {};

TEST_P(RenderThroughLink, WritesTheFileTheLinkNamesAndKeepsTheLink) {
  struct Link {
    const char* name;
    // Sets up the link and whatever it points to, always under the name "link". The folder "real"
    // must exist before the call.
    std::function<fs::path(const ScratchFolder&)> make;  // gives the file written
  };
  const std::vector<Link> links{
      {"to_an_existing_file",
       [](const ScratchFolder& s) {
         // The old content is three bytes long, so the size check further down fails if the file
         // was never rewritten.
         s.write("real/out", {'o', 'l', 'd'});
         fs::create_symlink(s.path() / "real" / "out", s.path() / "link");
         return s.path() / "real" / "out";
       }},
      {"relative_to_a_missing_file",
       [](const ScratchFolder& s) {
         // A relative target is resolved from the folder that holds the link, not from the working
         // directory. The folder exists but the file does not, so the renderer has to create it
         // there.
         fs::create_symlink("real/new", s.path() / "link");
         return s.path() / "real" / "new";
       }},
      {"through_two_links",
       [](const ScratchFolder& s) {
         // The chain is link, middle, real/out. Resolving one step would end at "middle", which is
         // a link again and must not be replaced by a file.
         fs::create_symlink("real/out", s.path() / "middle");
         fs::create_symlink("middle", s.path() / "link");
         s.write("real/out", {'o'});
         return s.path() / "real" / "out";
       }},
  };
  for (const Link& link : links) {
    SCOPED_TRACE(link.name);
    ScratchFolder scratch;
    fs::create_directory(scratch.path() / "real");
    const fs::path written = link.make(scratch);
    // Taken after the links are made, so they count as being there from the start.
    const std::set<std::string> before = all_names(scratch.path());
    std::vector<std::string> args{"--size", "64x48"};
    for (const std::string& a : GetParam().arguments) args.push_back(a);
    args.push_back(scratch.file("link"));
    const RunResult r = run_render(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Renaming a finished file onto the given path would replace the link itself; this check
    // catches that.
    EXPECT_TRUE(fs::is_symlink(scratch.path() / "link"));
    const std::vector<std::uint8_t> bytes = file_bytes(written.string());
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], GetParam().arguments[0] == std::string("--preview") ? 'P' : 'I');
    const std::string target = written.lexically_relative(scratch.path()).string();
    std::set<std::string> after = all_names(scratch.path());
    // The target is dropped from both sets because it may be new or old. With a missing file,
    // before is {link, real} and after is {link, real, real/new}; without real/new they match, and
    // a forgotten temporary would still stand out.
    after.erase(target);
    std::set<std::string> before_without = before;
    before_without.erase(target);
    EXPECT_EQ(after, before_without) << "a file was added or removed besides the target";
  }
}

// The preview takes no tick count, so the two sets of arguments differ in more than the format.
// The names become the last part of the test names and must be valid there.
INSTANTIATE_TEST_SUITE_P(Outputs, RenderThroughLink,
                         ::testing::Values(LinkedOutput{"gif", {"--ticks", "2", "--gif"}},
                                           LinkedOutput{"preview_png", {"--preview", "--png"}}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(RenderThroughLink, ALoopOrALinkIntoAMissingFolderIsRefused) {
  ScratchFolder scratch;
  // A link to itself can never be resolved, so following links needs an end.
  fs::create_symlink("loop", scratch.path() / "loop");
  // Unlike the missing file in the test above, the folder is missing here too, so there is no
  // place where the output could be created.
  fs::create_symlink(scratch.path() / "no" / "such" / "a.gif", scratch.path() / "dangling");
  for (const char* name : {"loop", "dangling"}) {
    SCOPED_TRACE(name);
    const RunResult r = run_render({"--ticks", "1", "--gif", scratch.file(name)});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_TRUE(fs::is_symlink(scratch.path() / name));
  }
  // Nothing may be left beside the two links, neither an output nor a temporary.
  EXPECT_EQ(names_in(scratch.path()), (std::set<std::string>{"loop", "dangling"}));
}

// ---- Outputs that are the desktop picture ----

TEST(RenderOntoTheDesktop, EveryOutputThatIsTheDesktopPictureIsRefused) {
  // The args function both prepares the folder and gives the options. It relies on d.png being
  // there already, because a hard link needs an existing file.
  struct Case {
    const char* name;
    std::function<std::vector<std::string>(const ScratchFolder&)> args;
  };
  // The cases reach the same picture by its own path, by a symbolic link, by a hard link and
  // through a folder of frames, so comparing path texts is not enough to refuse them all.
  const std::vector<Case> cases{
      {"gif_same_name",
       [](const ScratchFolder& s) {
         return std::vector<std::string>{"--gif", s.file("d.png")};
       }},
      {"gif_through_a_link",
       [](const ScratchFolder& s) {
         fs::create_symlink("d.png", s.path() / "link.gif");
         return std::vector<std::string>{"--gif", s.file("link.gif")};
       }},
      {"gif_a_hard_link",
       [](const ScratchFolder& s) {
         // A hard link is a second name for the same file. Resolving the path gives a different
         // name, so just the identity of the file shows that both are one.
         fs::create_hard_link(s.path() / "d.png", s.path() / "hard.gif");
         return std::vector<std::string>{"--gif", s.file("hard.gif")};
       }},
      {"desktop_among_the_frames",
       [](const ScratchFolder& s) {
         fs::create_directory(s.path() / "f");
         // With one tick the run would write frames 0 and 1, never 3. It must be refused all the
         // same, because a run clears older frames from its folder and would delete this name of
         // the desktop.
         fs::create_hard_link(s.path() / "d.png", s.path() / "f" / frame_name(3));
         return std::vector<std::string>{"--png-dir", s.file("f")};
       }},
      {"preview_png_same_name",
       [](const ScratchFolder& s) {
         return std::vector<std::string>{"--preview", "--png", s.file("d.png")};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder scratch;
    const Surface desktop = corner_picture(64, 48);
    {
      // The inner block closes the file before it is read back; until then part of the picture
      // could still sit in the stream's buffer.
      std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
          std::fopen(scratch.file("d.png").c_str(), "wb"), &std::fclose);
      write_png(file.get(), desktop, "d.png");
    }
    const std::vector<std::uint8_t> before = file_bytes(scratch.file("d.png"));
    // These six entries take positions 0 to 5, so the first option of the case lands at position
    // 6, which is tested below. Adding or removing an entry here moves that position.
    std::vector<std::string> args{"--size", "64x48",     "--mode",
                                  "1",      "--desktop", scratch.file("d.png")};
    for (const std::string& a : c.args(scratch)) args.push_back(a);
    // A preview is a single still picture, so it gets no tick count.
    if (args[6] != "--preview") args.insert(args.end(), {"--ticks", "1"});
    // Taken after the case has made its links and folders, so just what the run itself adds or
    // removes can make a difference.
    const std::set<std::string> names = all_names(scratch.path());
    const RunResult r = run_render(args);
    EXPECT_EQ(r.status, 2);
    ASSERT_EQ(lines_of(r.err).size(), 1u) << r.err;
    // The message has to name the option in conflict, which tells this refusal from one about an
    // output that cannot be written.
    EXPECT_NE(r.err.find("--desktop"), std::string::npos) << r.err;
    EXPECT_EQ(file_bytes(scratch.file("d.png")), before);
    EXPECT_EQ(all_names(scratch.path()), names);
  }
}

// ---- PNG desktops in every storage form ----

struct PngForm {
  const char* name;
  int colour_type;
  int bit_depth;
  // libpng takes 16-bit samples without a gamma chunk for linear light and brightens them, in
  // either storage form; the 8-bit forms give back the very colours.
  bool same_colours = true;
};

// Writes `picture` through libpng's full interface in the given form, interlaced or not. The
// samples of a 16-bit form repeat the 8-bit value in both bytes, so they stand for exactly the
// 8-bit colours.
std::vector<std::uint8_t> png_in_form(const Surface& picture, const PngForm& form,
                                      bool interlaced) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler given, libpng reports a fatal error by jumping back here. The jump point
  // must be set before the first call that can fail, and a failure gives back an empty vector.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not write the test picture";
    return {};
  }
  // Sends the file's bytes to the vector instead of a stream: libpng hands back the pointer to it
  // through png_get_io_ptr. The flush function is empty because memory needs no flushing.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + length);
      },
      [](png_structp) {});
  const auto width = static_cast<png_uint_32>(picture.width());
  const auto height = static_cast<png_uint_32>(picture.height());
  png_set_IHDR(png, info, width, height, form.bit_depth, form.colour_type,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The colour type is a set of bits: RGB is 2, the alpha bit 4, RGB with alpha 6 and plain grey
  // 0. Two tests of bits therefore cover the four types used here.
  const bool colour = (form.colour_type & PNG_COLOR_MASK_COLOR) != 0;
  const bool alpha = (form.colour_type & PNG_COLOR_MASK_ALPHA) != 0;
  const int sample_bytes = form.bit_depth / 8;
  // Holds the pixel data until libpng has read it. Each row's pointer is taken once the row is
  // complete, since growing the vector could move its bytes.
  std::vector<std::vector<std::uint8_t>> rows(height);
  std::vector<png_bytep> row_pointers;
  for (png_uint_32 y = 0; y < height; ++y) {
    std::vector<std::uint8_t>& row = rows[y];
    for (png_uint_32 x = 0; x < width; ++x) {
      const std::uint32_t c = picture.pixel(static_cast<int>(x), static_cast<int>(y));
      std::vector<std::uint8_t> samples;
      if (colour) {
        samples = {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                   static_cast<std::uint8_t>(c)};
      } else {
        samples = {static_cast<std::uint8_t>(c)};  // grey pictures: the blue channel
      }
      // Full opacity, so that laying the picture over a background leaves the colours as they are.
      if (alpha) samples.push_back(255);
      for (const std::uint8_t s : samples) {
        // Sample 200 becomes the bytes C8 C8, which is 51400, and 51400 of 65535 is exactly 200 of
        // 255. With equal bytes the byte order makes no difference either.
        for (int b = 0; b < sample_bytes; ++b) row.push_back(s);
      }
    }
    row_pointers.push_back(row.data());
  }
  // Takes all rows at once and goes through the seven Adam7 passes itself, so interlaced and plain
  // files need no different code here.
  png_write_image(png, row_pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A picture of many colours, so every pass of the interlacing carries different pixels.
Surface busy_picture(int w, int h, bool grey) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // For x 2 and y 3 this is 14 + 39 + 6 = 59. The product term breaks up the even slope, so a
      // pixel put in the wrong place is likely to show.
      const auto v = static_cast<std::uint32_t>((x * 7 + y * 13 + (x * y) % 31) & 0xFF);
      // A grey picture has the same value in all three channels, so the writer loses nothing when
      // it stores just the blue one.
      s.set_pixel(x, y,
                  grey ? (v << 16 | v << 8 | v)
                       : (v << 16 | static_cast<std::uint32_t>((x * 3) & 0xFF) << 8 |
                          static_cast<std::uint32_t>((y * 5) & 0xFF)));
    }
  }
  return s;
}

class PngDesktopForms : public ::testing::TestWithParam<PngForm> {};

TEST_P(PngDesktopForms, InterlacedDecodesAsNotInterlacedAndAsThePicture) {
  const PngForm& form = GetParam();
  const bool grey = (form.colour_type & PNG_COLOR_MASK_COLOR) == 0;
  // Odd sizes leave the last passes of the interlacing partly empty.
  for (const auto& [w, h] :
       {std::pair{320, 240}, std::pair{37, 23}, std::pair{1, 1}, std::pair{5, 3}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const Surface picture = busy_picture(w, h, grey);
    const Surface plain = decode_picture(png_in_form(picture, form, false), "plain.png");
    const Surface interlaced = decode_picture(png_in_form(picture, form, true), "interlaced.png");
    // Holds for each form, even where decoding brightens the samples, because both files then go
    // through the same change. The comparison with the source picture is left to the forms that
    // keep the colours.
    EXPECT_TRUE(interlaced == plain);
    if (form.same_colours) {
      EXPECT_TRUE(plain == picture);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PngDesktopForms,
                         ::testing::Values(PngForm{"rgb_8", PNG_COLOR_TYPE_RGB, 8},
                                           PngForm{"rgb_16", PNG_COLOR_TYPE_RGB, 16, false},
                                           PngForm{"rgba_16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
                                           PngForm{"grey_8", PNG_COLOR_TYPE_GRAY, 8},
                                           PngForm{"grey_16", PNG_COLOR_TYPE_GRAY, 16, false},
                                           PngForm{"grey_alpha_16", PNG_COLOR_TYPE_GRAY_ALPHA, 16,
                                                   false}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// The case as it was found: ImageMagick's 16-bit interlaced copy of a picture against its
// copy without interlacing, both with ImageMagick's gamma and chromaticity chunks.
TEST(PngDesktopForms, ImageMagicksInterlacedSixteenBitCopyMatchesThePlainOne) {
  // Asks the shell whether the tool can be run at all; a machine without it skips the test instead
  // of failing it.
  if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
  ScratchFolder scratch;
  {
    // The block ends before the conversions start, so the other process finds a closed and
    // complete file.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        std::fopen(scratch.file("pat.png").c_str(), "wb"), &std::fclose);
    write_png(file.get(), busy_picture(320, 240, false), "pat.png");
  }
  // The interlace option is left without its value, which each of the two commands adds. TrueColor
  // keeps the tool from storing the picture as grey or with a palette.
  const std::string convert =
      "convert '" + scratch.file("pat.png") + "' -depth 16 -type TrueColor -interlace ";
  // PNG48: keeps 16 bits, which ImageMagick would otherwise drop for colours that 8 bits hold.
  ASSERT_EQ(std::system((convert + "PNG 'PNG48:" + scratch.file("pi.png") + "'").c_str()), 0);
  ASSERT_EQ(std::system((convert + "none 'PNG48:" + scratch.file("pn.png") + "'").c_str()), 0);
  const std::vector<std::uint8_t> interlaced = file_bytes(scratch.file("pi.png"));
  // After 8 bytes of signature and 8 of chunk header, the width is at 16, the height at 20, the
  // bit depth at 24 and the interlace method at 28. Checking them proves that the tool made the
  // form this test is about.
  ASSERT_GT(interlaced.size(), 28u);
  ASSERT_EQ(interlaced[28], 1) << "ImageMagick did not interlace it";
  ASSERT_EQ(interlaced[24], 16);
  const Surface a = decode_picture(interlaced, "pi.png");
  const Surface b = decode_picture(file_bytes(scratch.file("pn.png")), "pn.png");
  std::size_t different = 0;
  // Counting the differing pixels makes a failure say how far apart the two pictures are.
  for (std::size_t i = 0; i < a.pixels().size(); ++i) different += a.pixels()[i] != b.pixels()[i];
  EXPECT_EQ(different, 0u);
}

TEST(PngDesktopForms, ABrokenInterlacedSixteenBitFileIsRefused) {
  const PngForm form{"rgb_16", PNG_COLOR_TYPE_RGB, 16};
  const std::vector<std::uint8_t> whole = png_in_form(busy_picture(64, 48, false), form, true);
  // The closing chunk takes just 12 bytes, so dropping 200 also cuts off the end of the image
  // data.
  std::vector<std::uint8_t> cut(whole.begin(), whole.end() - 200);
  std::vector<std::uint8_t> corrupt = whole;
  // XOR with a value other than zero changes each of the 32 bytes. The length stays the same, so
  // the damage has to be noticed in the data and its checksum, not by the file ending early.
  for (std::size_t i = whole.size() / 2; i < whole.size() / 2 + 32; ++i) corrupt[i] ^= 0x5A;
  EXPECT_THROW(decode_picture(cut, "cut.png"), BadInput);
  EXPECT_THROW(decode_picture(corrupt, "corrupt.png"), BadInput);
}

}  // namespace
}  // namespace nagiroo::test
