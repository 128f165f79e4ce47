// The page in the language the browser's settings put first among those of po/: every text it
// shows is its catalogue's text of one of the page's messages, filled in, and the document says
// its language so that the browser draws it in a face for that language.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "catalogue_file.h"
#include "platform/headless/png_writer.h"
#include "web/chromium_session.h"

namespace nagiroo::webtest {
namespace {

const std::filesystem::path kPoDir = NAGIROO_PO_DIR;
const std::string kPageWords = "src/platform/web/page_words.js";

struct LanguageCase {
  const char* name;
  const char* languages;  // the browser's, most wanted first
  const char* catalogue;  // the one the page speaks; "" for English
  const char* tag;        // the document's lang
};

void PrintTo(const LanguageCase& c, std::ostream* out) {
  *out << c.name;
}

// `text` as a pattern of the whole text: each {name} stands for a value.
std::regex pattern_of(const std::string& text) {
  static const std::regex kSpecial(R"([.^$|()\[\]{}*+?\\])");
  static const std::regex kPlaceholder(R"(\\\{[a-z_]+\\\})");
  const std::string escaped = std::regex_replace(text, kSpecial, R"(\$&)");
  return std::regex("^" + std::regex_replace(escaped, kPlaceholder, "(.+)") + "$");
}

// Every text node of the page and its title, trimmed.
std::vector<std::string> texts_of_page(Chromium& page) {
  const Json texts = page.evaluate(R"JS((() => {
    const texts = [document.title];
    const walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walk.nextNode(); node; node = walk.nextNode()) {
      // Code, and the line shown only without JavaScript, are no texts a reader sees here.
      if (node.parentElement.closest("script, noscript")) continue;
      const text = node.textContent.trim();
      if (text) texts.push(text);
    }
    return texts;
  })())JS");
  return texts.get<std::vector<std::string>>();
}

// A browser whose user's languages are the case's, and the page's server.
class PageLanguage : public ::testing::TestWithParam<LanguageCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(web_site_folder() / "nagiroo.js"))
        << "the page is not built: run `make web` first";
    server_ = std::make_unique<StaticServer>(web_site_folder());
    browser_ = std::make_unique<Chromium>(800, 600, GetParam().languages);
  }

  Chromium& browser() { return *browser_; }
  // Opens the page at `query` with the settings `stored` in localStorage (a JS object).
  void open_page(const std::string& query, const std::string& stored) {
    const std::string page = server_->origin() + "/index.html" + query;
    browser_->open_page(page);
    browser_->evaluate("localStorage.clear(), Object.entries(" + stored +
                       ").forEach(([k, v]) => localStorage.setItem(k, v)), true");
    browser_->open_page(page);
  }

 private:
  std::unique_ptr<StaticServer> server_;
  std::unique_ptr<Chromium> browser_;
};

void write_picture(const std::filesystem::path& path) {
  const Surface picture(64, 48);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  write_png(file, picture, path.string());
  std::fclose(file);
}

// What the page shows, in its states with the most texts: the form with a bad ?size=, the
// desktop options on and no picture, the line a run shows without a picture, then the form with
// a picture chosen.
TEST_P(PageLanguage, ShowsEveryTextInTheCataloguesLanguage) {
  const LanguageCase& c = GetParam();
  const CatalogueFile templ = read_catalogue_file(kPoDir / "nagiroo.pot");
  const std::vector<std::string> messages = templ.messages_of(kPageWords);
  ASSERT_FALSE(messages.empty()) << "po/nagiroo.pot names no message of " << kPageWords;
  const CatalogueFile catalogue =
      std::string(c.catalogue).empty()
          ? CatalogueFile{}
          : read_catalogue_file(kPoDir / (std::string(c.catalogue) + ".po"));
  std::vector<std::pair<std::string, std::regex>> shown_as;  // English, and as shown
  for (const std::string& english : messages) {
    shown_as.emplace_back(english, pattern_of(catalogue.text_of(english)));
  }

  ScratchFolder folder;
  const std::filesystem::path picture = folder.path() / "desktop.png";
  write_picture(picture);
  open_page("?size=0x0&ticks=manual", "{'kage mode': '1'}");
  EXPECT_EQ(browser().evaluate("document.documentElement.lang"), c.tag);
  ASSERT_EQ(browser().evaluate("nagiroo.start()"), true);
  browser().evaluate("nagiroo.stop(), true");
  std::vector<std::string> texts = texts_of_page(browser());
  browser().choose_file("#picture-file", picture);
  ASSERT_TRUE(browser().wait_until("nagiroo.picture() !== null"));
  for (const std::string& text : texts_of_page(browser())) texts.push_back(text);

  std::set<std::string> seen;
  for (const std::string& text : texts) {
    if (text == "Nagiroo") continue;  // the title, the same in every language
    const auto match = std::find_if(shown_as.begin(), shown_as.end(), [&](const auto& message) {
      return std::regex_match(text, message.second);
    });
    if (match == shown_as.end()) {
      ADD_FAILURE() << "\"" << text << "\" is no text of the page's messages in "
                    << (std::string(c.catalogue).empty() ? "English" : c.catalogue);
      continue;
    }
    seen.insert(match->first);
  }
  // The states above show these, each in its own line of the page.
  for (const char* english :
       {"?size= must be WIDTHxHEIGHT, each 1 to {most}; the canvas fills the window instead.",
        "The bear runs over black: there is no desktop picture. Choose a picture file or "
        "capture the screen.",
        "No desktop picture chosen.", "Desktop: {name}, {width} x {height} pixels.", "Show desktop",
        "Leave it as is", "Wipe it out", "Speed", "Fast", "Slow", "Mouse moves do not end it"}) {
    EXPECT_EQ(seen.count(english), 1u) << "the page did not show \"" << english << "\"";
  }
}

// The face fontconfig gives for `pattern`, such as "sans-serif:lang=ja": its family's name.
std::string fontconfig_family(const std::string& pattern) {
  std::unique_ptr<FILE, int (*)(FILE*)> said(
      popen(("fc-match --format '%{family[0]}' '" + pattern + "'").c_str(), "r"), pclose);
  if (!said) return "";
  std::string family;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, said.get()) != nullptr) family += buffer;
  return family;
}

// The texts are drawn in the sans-serif face the system has for the page's language (for
// Japanese a Japanese face, not a Chinese one that has kana too), or, for the letters and
// digits it takes from there, in the system's sans-serif face.
TEST_P(PageLanguage, DrawsItsTextsInTheSansSerifFaceOfItsLanguage) {
  const std::string wanted = fontconfig_family("sans-serif:lang=" + std::string(GetParam().tag));
  const std::string plain = fontconfig_family("sans-serif");
  ASSERT_FALSE(wanted.empty() || plain.empty()) << "fc-match named no face";
  open_page("", "{}");
  browser().call("DOM.enable");
  browser().call("CSS.enable");
  const Json document = browser().call("DOM.getDocument");
  for (const char* selector : {"#settings p.small", "#start", "legend", "#mouse + span",
                               "#speed-value", "#picture-state"}) {
    const Json node = browser().call(
        "DOM.querySelector", {{"nodeId", document["root"]["nodeId"]}, {"selector", selector}});
    // A text is shaped when the page is laid out, which can come after it has loaded: until
    // then its node has no fonts.
    Json fonts = Json::array();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (fonts.empty() && std::chrono::steady_clock::now() < deadline) {
      fonts = browser().call("CSS.getPlatformFontsForNode", {{"nodeId", node["nodeId"]}})["fonts"];
      if (fonts.empty()) std::this_thread::sleep_for(50ms);
    }
    std::set<std::string> used;
    for (const Json& font : fonts) used.insert(font["familyName"]);
    EXPECT_EQ(used.count(wanted), 1u) << selector << ": " << fonts.dump();
    used.erase(wanted);
    used.erase(plain);
    EXPECT_TRUE(used.empty()) << selector << ": " << fonts.dump();
  }
}

// In the window of the tests, no text of the form runs out of its box, and each list of
// choices is as wide as its longest choice needs.
TEST_P(PageLanguage, EveryTextFitsItsBox) {
  open_page("?size=0x0&ticks=manual", "{'kage mode': '1'}");
  const Json overflowing = browser().evaluate(R"JS((() => {
    const found = [];
    for (const element of document.querySelectorAll("#settings, #settings *")) {
      if (element.clientWidth > 0 && element.scrollWidth > element.clientWidth) {
        found.push(element.id || element.textContent.trim() || element.tagName);
      }
    }
    for (const list of document.querySelectorAll("#settings select")) {
      const room = list.offsetWidth;
      list.style.maxWidth = "none";
      if (list.offsetWidth > room) found.push(list.id + ": " + list.selectedOptions[0].text);
      list.style.maxWidth = "";
    }
    return found;
  })())JS");
  EXPECT_EQ(overflowing, Json::array()) << overflowing.dump();
}

// A valid PNG of width x height one-bit grey pixels, all black: some KB whatever its size.
void write_black_png(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height) {
  std::string png = "\x89PNG\r\n\x1a\n";
  const auto put32 = [](std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
  };
  const auto chunk = [&](const char* type, const std::string& data) {
    put32(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = type + data;
    png += typed;
    put32(png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                static_cast<uInt>(typed.size()))));
  };
  std::string header;
  put32(header, width);
  put32(header, height);
  header +=
      std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit, grey, deflate, no filter, no interlace
  chunk("IHDR", header);
  // Each row: filter 0 and its bits, all zero.
  const std::vector<Bytef> row((width + 7) / 8 + 1, 0);
  z_stream stream{};
  ASSERT_EQ(deflateInit(&stream, Z_BEST_COMPRESSION), Z_OK);
  std::string data;
  std::vector<Bytef> out(1 << 16);
  for (std::uint32_t y = 0; y <= height; ++y) {
    stream.next_in = const_cast<Bytef*>(row.data());
    stream.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
    const int flush = y < height ? Z_NO_FLUSH : Z_FINISH;
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, flush);
      data.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  chunk("IDAT", data);
  chunk("IEND", "");
  std::ofstream(path, std::ios::binary) << png;
}

// `text` with each {name} replaced by its value.
std::string filled_in(std::string text,
                      const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [name, value] : values) {
    const std::string key = "{" + name + "}";
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
      text.replace(at, key.size(), value);
  }
  return text;
}

// A canvas or a picture of more pixels than the page holds (8192 x 8192 in all) is refused
// before it takes memory, in the page's language, and the page goes on: the run starts in the
// window, the picture chosen before stays, and the page's memory stays as it was.
TEST(PageLimits, ACanvasOrAPictureTooLargeIsSaidAndThePageGoesOn) {
  ASSERT_TRUE(std::filesystem::exists(web_site_folder() / "nagiroo.js"))
      << "the page is not built: run `make web` first";
  const CatalogueFile german = read_catalogue_file(kPoDir / "de.po");
  StaticServer server(web_site_folder());
  Chromium browser(800, 600, "de-DE,de");
  ScratchFolder folder;
  const std::string most = std::to_string(8192 * 8192);
  const auto memory = [&] { return browser.evaluate("HEAPU8.length").get<double>(); };

  browser.open_page(server.origin() + "/index.html?size=20000x20000&ticks=manual");
  double memory_at_first = memory();
  EXPECT_EQ(browser.evaluate("document.getElementById('status').textContent"),
            filled_in(german.text_of("?size= asks for {width} x {height} pixels, more than the "
                                     "{most} the page holds; the canvas fills the window instead."),
                      {{"width", "20000"}, {"height", "20000"}, {"most", most}}));
  EXPECT_EQ(browser.evaluate("nagiroo.start()"), true);
  EXPECT_EQ(browser.evaluate("nagiroo.canvas.width === Math.round(innerWidth * devicePixelRatio)"),
            true);
  EXPECT_EQ(browser.evaluate("nagiroo.step(20)"), true);
  EXPECT_LT(memory(), memory_at_first + 64.0 * 1024 * 1024) << "from " << memory_at_first;

  const std::filesystem::path small = folder.path() / "small.png";
  const std::filesystem::path huge = folder.path() / "huge.png";
  write_black_png(small, 64, 48);
  write_black_png(huge, 16384, 16384);
  browser.open_page(server.origin() + "/index.html?ticks=manual");
  memory_at_first = memory();
  browser.choose_file("#picture-file", small);
  ASSERT_TRUE(browser.wait_until("nagiroo.picture() !== null"));
  browser.choose_file("#picture-file", huge);
  ASSERT_TRUE(browser.wait_until("document.getElementById('status').textContent !== ''", 30s));
  EXPECT_EQ(
      browser.evaluate("document.getElementById('status').textContent"),
      filled_in(german.text_of("{name} is too large ({width} x {height} pixels); the page "
                               "holds at most {most} pixels in all."),
                {{"name", "huge.png"}, {"width", "16384"}, {"height", "16384"}, {"most", most}}));
  EXPECT_EQ(browser.evaluate("nagiroo.picture()"), (Json{{"width", 64}, {"height", 48}}));
  EXPECT_EQ(browser.evaluate("document.getElementById('picture-state').textContent"),
            filled_in(german.text_of("Desktop: {name}, {width} x {height} pixels."),
                      {{"name", "small.png"}, {"width", "64"}, {"height", "48"}}));
  ASSERT_EQ(browser.evaluate("nagiroo.start()"), true);
  EXPECT_EQ(browser.evaluate("nagiroo.step(20)"), true);
  EXPECT_LT(memory(), memory_at_first + 64.0 * 1024 * 1024) << "from " << memory_at_first;
}

INSTANTIATE_TEST_SUITE_P(
    Languages, PageLanguage,
    ::testing::Values(LanguageCase{"GermanDesktop", "de-DE,de,en-US,en", "de", "de"},
                      LanguageCase{"AustrianGermanIsGerman", "de-AT", "de", "de"},
                      LanguageCase{"Japanese", "ja", "ja", "ja"},
                      LanguageCase{"CanadianFrenchIsFrench", "fr-CA,fr", "fr", "fr"},
                      LanguageCase{"LatinAmericanSpanishIsSpanish", "es-419", "es", "es"},
                      LanguageCase{"BrazilianPortuguese", "pt-BR,pt", "pt_BR", "pt-BR"},
                      LanguageCase{"SimplifiedChinese", "zh-CN,zh", "zh_CN", "zh-CN"},
                      LanguageCase{"UnknownLanguageIsEnglish", "sv-SE,sv", "", "en"},
                      LanguageCase{"ALaterLanguageWhenTheFirstHasNoCatalogue", "sv,fr", "fr", "fr"},
                      LanguageCase{"EnglishFirstIsEnglish", "en-GB,de", "", "en"}),
    [](const ::testing::TestParamInfo<LanguageCase>& param_info) {
      return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace nagiroo::webtest
