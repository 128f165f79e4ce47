/*
 * Starts headless Chromium and a local Python web server as child processes and turns protocol
 * messages into blocking calls for tests. Each command goes through call, which numbers it, writes
 * it to one pipe and reads the other until the reply with that number comes. Events that arrive
 * meanwhile are kept in events_, where wait_for_event and open_page look for them. The page
 * helpers, from loading and input to screenshots and canvas reads, are built on call or evaluate.
 * Nothing reads the pipe in the background, so events are gathered only while a call or a wait is
 * running.
 */
#include "web/chromium_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace nagiroo::webtest {

namespace {

using Clock = std::chrono::steady_clock;

// The child of a fork: dies with the test, in a process group of its own so that its end takes
// every process it started along.
void become_child() {
  // The kernel sends this signal when the parent ends, so a test that crashes before its
  // destructors run still takes this child along.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The group takes the child's own pid as its number, which is what lets end_group reach it with
  // kill(-pid).
  setpgid(0, 0);
}

// Runs in the forked child. execv does no PATH search, so argv[0] must be a full path. When it
// fails, _exit leaves without running the exit handlers or flushing the stdio buffers copied from
// the test.
[[noreturn]] void exec(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// Ends the process group of `pid`, which a test started, and reaps its leader.
void end_group(pid_t pid) {
  // A failed fork leaves -1 here, and kill(-pid) would then signal process 1; with 0 it would
  // signal the test's own group.
  if (pid <= 0) return;
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Gathers six bits per digit and gives out a byte whenever eight are there. For "TWFu", T (19) and
// W (22) make 1238 with 12 bits held; shifted right by 4 that is 77, and the 4 bits left over
// begin the next byte, 97. Bits still held at the end are dropped, as after "TQ==", which gives
// the single byte 77.
std::vector<std::uint8_t> from_base64(const std::string& text) {
  static const std::string kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() * 3 / 4);
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const std::size_t digit = kDigits.find(c);
    if (digit == std::string::npos) continue;  // padding
    bits = (bits << 6) | static_cast<std::uint32_t>(digit);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<std::uint8_t>((bits >> count) & 0xFF));
    }
  }
  return bytes;
}

}  // namespace

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "nagiroo-web-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so path_ may be taken from pattern only
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  // The overload with an error code reports a failed removal there instead of throwing out of the
  // destructor.
  std::filesystem::remove_all(path_, error);
}

// log_ is built from log_folder_, so the folder must stay declared before it. Python's server
// announces itself on standard output, which goes to the pipe, and logs requests on standard
// error, which goes to the file.
StaticServer::StaticServer(const std::filesystem::path& folder, int port)
    : log_(log_folder_.path() / "requests.log") {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ == 0) {
    become_child();
    dup2(out[1], 1);
    const int log = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log, 2);
    exec({"/usr/bin/python3", "-u", "-m", "http.server", std::to_string(port), "--bind",
          "127.0.0.1", "--directory", folder.string()});
  }
  // With the test's copy of the write end closed, a server that ends early shows as end of file in
  // the loop below instead of using up the ten seconds.
  close(out[1]);
  // "Serving HTTP on 127.0.0.1 port 41234 (http://127.0.0.1:41234/) ..."
  std::string said;
  const auto deadline = Clock::now() + 10s;
  // Reads until the end of the announcement, since a single read may stop in the middle of the
  // port number.
  while (said.find(") ...") == std::string::npos && Clock::now() < deadline) {
    pollfd wait{out[0], POLLIN, 0};
    if (poll(&wait, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    said.append(buffer, static_cast<std::size_t>(got));
  }
  // The pipe stays open: the server says nothing more on it.
  said_ = out[0];
  // With port 0 the system picks the port, and the announcement is where the test learns it. "
  // port " is six characters long, and atoi stops at the space after the digits.
  const std::size_t port_at = said.find(" port ");
  if (port_at == std::string::npos) throw std::runtime_error("the static server said: " + said);
  origin_ = "http://127.0.0.1:" + std::to_string(std::atoi(said.c_str() + port_at + 6));
}

StaticServer::~StaticServer() {
  end_group(pid_);
  close(said_);
}

std::string StaticServer::request_log() const {
  std::ifstream in(log_);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Chromium::Chromium(int width, int height, const std::string& languages) {
  int commands[2];
  int replies[2];
  if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(replies, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const std::string log = (profile_.path() / "chromium.log").string();
  // Headless Chromium gives pages the languages of --accept-lang.
  const std::string accept_languages = "--accept-lang=" + languages;
  pid_ = fork();
  if (pid_ == 0) {
    become_child();
    // The protocol's descriptors: commands in on 3, replies out on 4.
    const int in = fcntl(commands[0], F_DUPFD, 10);
    // Both ends move to 10 or above first, because a pipe end may itself be number 3 or 4: were
    // replies[1] 3, dup2(in, 3) would replace it before it was copied to 4. Descriptors made by
    // dup2 are not close-on-exec, so 3 and 4 outlive the exec.
    const int out = fcntl(replies[1], F_DUPFD, 10);
    dup2(in, 3);
    dup2(out, 4);
    const int log_fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log_fd, 1);
    dup2(log_fd, 2);
    exec({"/usr/bin/chromium",
          "--headless=new",
          "--remote-debugging-pipe",
          "--no-sandbox",
          "--user-data-dir=" + (profile_.path() / "profile").string(),
          "--window-size=" + std::to_string(width) + "," + std::to_string(height),
          "--force-device-scale-factor=1",
          "--no-first-run",
          "--no-default-browser-check",
          "--disable-background-networking",
          "--disable-component-update",
          "--disable-sync",
          "--disable-default-apps",
          "--disable-extensions",
          "--no-proxy-server",
          "--mute-audio",
          "--hide-scrollbars",
          "--disable-features=Translate,MediaRouter,OptimizationHints",
          accept_languages,
          "about:blank"});
  }
  close(commands[0]);
  // A copy kept here would hold the reply pipe open after Chromium ended, and read_message would
  // wait out its timeout instead of seeing end of file.
  close(replies[1]);
  to_browser_ = commands[1];
  from_browser_ = replies[0];

  // While session_ is empty, commands go to the browser as a whole, which is where targets are
  // listed and created.
  const Json targets = call("Target.getTargets");
  std::string target;
  for (const Json& info : targets["targetInfos"]) {
    if (info["type"] == "page") target = info["targetId"];
  }
  if (target.empty()) target = call("Target.createTarget", {{"url", "about:blank"}})["targetId"];
  // With flatten, page commands travel over the same pipe and are told apart by a sessionId, which
  // call adds from here on. The enable commands below therefore reach the page, and only then do
  // its events start to come.
  session_ = call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}})["sessionId"];
  call("Page.enable");
  call("Runtime.enable");
  call("Network.enable");
}

Chromium::~Chromium() {
  if (to_browser_ >= 0) close(to_browser_);
  if (from_browser_ >= 0) close(from_browser_);
  // The processes must end before profile_ is removed, which happens when the members are
  // destroyed after this body.
  end_group(pid_);
}

void Chromium::send(const Json& message) {
  // dump escapes control characters inside strings, so the one NUL byte in the text is the one
  // that ends the message.
  const std::string text = message.dump() + '\0';
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t wrote = write(to_browser_, text.data() + sent, text.size() - sent);
    if (wrote <= 0) throw std::runtime_error("Chromium is gone (writing to its pipe failed)");
    sent += static_cast<std::size_t>(wrote);
  }
}

// pending_ holds bytes that were read but not yet handed out. One read may bring several messages
// or part of one, so the buffer is searched before polling; otherwise a message already here would
// wait for more output. On a timeout the partial message stays for the next call.
bool Chromium::read_message(Json& message, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const std::size_t end = pending_.find('\0');
    if (end != std::string::npos) {
      message = Json::parse(pending_.substr(0, end));
      pending_.erase(0, end + 1);
      return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd wait{from_browser_, POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[1 << 16];
    const ssize_t got = read(from_browser_, buffer, sizeof buffer);
    if (got <= 0) throw std::runtime_error("Chromium is gone (its pipe closed)");
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

// Events met on the way are stored in order for wait_for_event. A reply with another number, such
// as a late one to a command that timed out, is dropped.
Json Chromium::receive(int id, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  Json message;
  while (Clock::now() < deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (!read_message(message, left)) break;
    if (message.contains("id") && message["id"] == id) {
      if (message.contains("error")) throw std::runtime_error(message["error"].dump());
      return message.value("result", Json::object());
    }
    if (message.contains("method")) events_.push_back(message);
  }
  throw std::runtime_error("Chromium did not answer command " + std::to_string(id));
}

Json Chromium::call(const std::string& method, const Json& params) {
  const int id = next_id_++;
  Json message{{"id", id}, {"method", method}, {"params", params}};
  if (!session_.empty()) message["sessionId"] = session_;
  send(message);
  return receive(id, 60s);
}

// Looks through the stored events first, since the one wanted may have come while call waited for
// its reply. The event stays in events_, so a second wait for the same name returns the same event
// until clear_events. The seen index spares looking at earlier events again.
Json Chromium::wait_for_event(const std::string& method, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::size_t seen = 0;
  for (;;) {
    for (; seen < events_.size(); ++seen) {
      if (events_[seen]["method"] == method) return events_[seen];
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) throw std::runtime_error("no " + method + " event came");
    Json message;
    if (read_message(message, left) && message.contains("method")) events_.push_back(message);
  }
}

void Chromium::load(const std::string& url) {
  // Must come before the navigation: a load event kept from the previous page would end the wait
  // at once, and clearing later could discard the new one.
  clear_events();
  call("Page.navigate", {{"url", url}});
  wait_for_event("Page.loadEventFired");
}

void Chromium::open_page(const std::string& url) {
  load(url);
  if (!wait_until("window.nagiroo !== undefined")) {
    std::string said;
    for (const Json& event : events_) {
      if (event["method"] == "Runtime.exceptionThrown" ||
          event["method"] == "Runtime.consoleAPICalled") {
        // Each message is cut to 400 characters to keep the exception readable.
        said += "\n" + event["params"].dump().substr(0, 400);
      }
    }
    throw std::runtime_error("the page at " + url + " never became ready" + said);
  }
  // The object can exist before its ready promise resolves, so this awaits the promise; a
  // rejection makes evaluate throw. Mapping the result to true keeps the reply small.
  evaluate("nagiroo.ready.then(() => true)");
}

Json Chromium::evaluate(const std::string& expression) {
  const Json reply = call("Runtime.evaluate", {{"expression", expression},
                                               {"awaitPromise", true},
                                               {"returnByValue", true},
                                               {"userGesture", true}});
  // A script that throws still counts as an answered command, so receive does not throw for it and
  // the details must be looked for here.
  if (reply.contains("exceptionDetails")) {
    throw std::runtime_error("the page threw: " + reply["exceptionDetails"].dump());
  }
  // The reply has no value for undefined, which therefore becomes a null Json.
  return reply["result"].value("value", Json());
}

// The time is checked between evaluations, so a slow one can run past the timeout, and a timeout
// of zero returns false without evaluating. An expression that throws ends the wait with
// evaluate's exception.
bool Chromium::wait_until(const std::string& expression, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    // A promise is awaited: Boolean() of the promise itself would be true at once.
    if (evaluate("Promise.resolve(" + expression + ").then(Boolean)") == true) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

void Chromium::press_key(const std::string& key, const std::string& code, int key_code,
                         const std::string& text) {
  for (const char* type : {"keyDown", "keyUp"}) {
    Json event{{"type", type}, {"key", key}, {"code", code}, {"windowsVirtualKeyCode", key_code}};
    if (!text.empty() && std::string(type) == "keyDown") event["text"] = text;
    call("Input.dispatchKeyEvent", event);
  }
}

void Chromium::click(double x, double y) {
  for (const char* type : {"mousePressed", "mouseReleased"}) {
    call("Input.dispatchMouseEvent",
         {{"type", type}, {"x", x}, {"y", y}, {"button", "left"}, {"clickCount", 1}});
  }
}

void Chromium::move_pointer(double x, double y) {
  call("Input.dispatchMouseEvent", {{"type", "mouseMoved"}, {"x", x}, {"y", y}});
}

void Chromium::turn_wheel(double x, double y) {
  call("Input.dispatchMouseEvent",
       {{"type", "mouseWheel"}, {"x", x}, {"y", y}, {"deltaX", 0}, {"deltaY", 120}});
}

void Chromium::choose_file(const std::string& selector, const std::filesystem::path& file) {
  // Node numbers belong to the document now loaded, so the root is asked for afresh on each call.
  const Json document = call("DOM.getDocument");
  const Json node =
      call("DOM.querySelector", {{"nodeId", document["root"]["nodeId"]}, {"selector", selector}});
  call("DOM.setFileInputFiles", {{"files", {file.string()}}, {"nodeId", node["nodeId"]}});
}

std::string Chromium::screenshot_png() {
  const Json shot = call("Page.captureScreenshot", {{"format", "png"}});
  const std::vector<std::uint8_t> bytes = from_base64(shot["data"].get<std::string>());
  return std::string(bytes.begin(), bytes.end());
}

// Sums user and system time over the living processes whose chain of parents leads to pid_, itself
// included. The time of a process that has ended is no longer counted, so the total can fall
// between two calls.
double Chromium::cpu_seconds() const {
  // Every process below Chromium's, by the parent each /proc/PID/stat names.
  std::map<pid_t, pid_t> parent_of;
  std::map<pid_t, double> seconds_of;
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string line;
    // A process may end between the listing and this read; it is then left out.
    if (!std::getline(in, line)) continue;
    // The process name stands in parentheses and may itself hold spaces or ')', so fields are
    // counted from the last one. After it, field[0] is the state and field[1] the parent.
    const std::size_t close_paren = line.rfind(')');
    if (close_paren == std::string::npos) continue;
    std::istringstream fields(line.substr(close_paren + 2));
    std::vector<std::string> field;
    for (std::string f; fields >> f;) field.push_back(f);
    if (field.size() < 13) continue;
    const auto pid = static_cast<pid_t>(std::stol(name));
    parent_of[pid] = static_cast<pid_t>(std::stol(field[1]));
    seconds_of[pid] = (std::stod(field[11]) + std::stod(field[12])) / ticks;  // utime, stime
  }
  double total = 0;
  for (const auto& [pid, seconds] : seconds_of) {
    // Climbs until pid_, process 1 or a parent that was not listed. If pid_ is 500, a process 520
    // whose parent is 510, a child of 500, is counted after two steps.
    for (pid_t up = pid; up > 1; up = parent_of.count(up) != 0 ? parent_of[up] : 0) {
      if (up == pid_) {
        total += seconds;
        break;
      }
    }
  }
  return total;
}

Surface Chromium::canvas_pixels() {
  // The bytes cross the protocol as base64 inside JSON. They become a string in pieces of 32768,
  // because apply passes each byte as an argument and engines limit how many a call may take.
  const Json read = evaluate(R"JS((() => {
    const canvas = nagiroo.canvas;
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let text = "";
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return { width: canvas.width, height: canvas.height, rgba: btoa(text) };
  })())JS");
  const int width = read["width"];
  const int height = read["height"];
  const std::vector<std::uint8_t> rgba = from_base64(read["rgba"].get<std::string>());
  Surface picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Four bytes per pixel, row by row: in a canvas 640 wide, pixel (2, 1) starts at byte (640 +
      // 2) * 4 = 2568.
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                             static_cast<std::size_t>(x)) *
                            4;
      if (i + 3 >= rgba.size()) continue;
      picture.set_pixel(x, y,
                        rgba[i + 3] == 255 ? (std::uint32_t{rgba[i]} << 16 |
                                              std::uint32_t{rgba[i + 1]} << 8 | rgba[i + 2])
                                           : 0xFF00FFu);
    }
  }
  return picture;
}

// The hash runs in the page, so only four numbers cross the pipe. lo * 0x1b3 stays below 2^41,
// which a double holds exactly, so its part above 32 bits carries into hi; lo << 8 is the 2^40
// term's share of the upper half. Width and height are mixed in last, so equal pixels in a 2x3 and
// a 3x2 canvas hash differently.
Chromium::CanvasHash Chromium::canvas_hash(const std::string& canvas) {
  // FNV-1a over 64 bits in two 32-bit halves: h = (h ^ pixel) * (2^40 + 0x1b3), modulo 2^64.
  const Json read = evaluate(R"JS(((canvas) => {
    const width = canvas.width, height = canvas.height;
    const data = canvas.getContext("2d").getImageData(0, 0, width, height).data;
    let lo = 0x84222325, hi = 0xcbf29ce4;
    for (let i = 0; i < data.length; i += 4) {
      const pixel = data[i + 3] === 255 ? (data[i] << 16) | (data[i + 1] << 8) | data[i + 2]
                                        : 0xff000000;
      lo = (lo ^ pixel) >>> 0;
      const low = lo * 0x1b3;
      hi = (Math.imul(hi, 0x1b3) + Math.floor(low / 4294967296) + (lo << 8)) >>> 0;
      lo = low >>> 0;
    }
    return { width, height, hi: (hi ^ width) >>> 0, lo: (lo ^ height) >>> 0 };
  })()JS" + canvas + ")");
  // The halves are joined only here, since a JavaScript number holds whole numbers exactly only up
  // to 2^53.
  return {read["width"], read["height"],
          (read["hi"].get<std::uint64_t>() << 32) | read["lo"].get<std::uint64_t>()};
}

std::filesystem::path web_site_folder() {
  return NAGIROO_WEB_SITE_DIR;
}

}  // namespace nagiroo::webtest
