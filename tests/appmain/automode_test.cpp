#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef VT_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "foundation/CIniFile.h"
#include "platform/cp932.h"
#include "platform/namedmutex.h"
#include "platform/stringlist.h"
#include "tests/support/kit_fixture.h"
#include "tests/appmain/tool_world.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// A program folder with the tool, its settings and a kit; one installation
// beside it.
class AutoMode : public ::testing::Test {
 protected:
  vt_test::TempDir root;
  appmain::ToolWorld world{root};
  std::string target;

  void SetUp() override {
    kitfixture::Kit kit(world.kitFolder());
    kit.writeInformation("VT202604RA00000001", "試験キット 2026年04月版(01)");
    kitfixture::writeToolData(world.kitFolder());
    kitfixture::Database nsd;
    nsd.productID = "T-NSD";
    nsd.name = "試験基礎単価";
    kit.addDatabase(nsd);
    kitfixture::Database nsk;
    nsk.kind = "Syokeihi";
    nsk.productID = "T-NSK";
    nsk.name = "試験諸経費";
    kit.addDatabase(nsk);
    kit.addOtherFile("Forms", "form.ini", "[Info]\r\nName=x\r\n");
    target = root.file("Vantrel");
    kitfixture::Installation installation(target);
    kitfixture::writeSettings(world.settingsFile(), {"DefaultVantrelV2Path=" + target},
                              {{"Name=Forms", "Caption=様式", "ResourceDir=Forms"}});
    world.setTarget(target);
  }

  // Runs the tool; its exit status, stderr in `err`.
  int runTool(std::string& err) { return world.run(err); }

  // The notice program's start: it holds its mutex and has named the target.
  // Its stderr.
  std::string expectInstalledWithoutABox();

};

// A start as it meets a machine without a display: no platform chosen.
struct NoDisplay {
  vt_test::ScopedEnv qpa{"QT_QPA_PLATFORM", std::nullopt};
  vt_test::ScopedEnv x11{"DISPLAY", std::nullopt};
  vt_test::ScopedEnv wayland{"WAYLAND_DISPLAY", std::nullopt};
};

TEST_F(AutoMode, InstallsTheKitWithoutABoxAndEnds) { expectInstalledWithoutABox(); }

// Drawn offscreen, the run's output holds only the tool's own lines.
TEST_F(AutoMode, WithoutADisplayTheNoticeProgramsStartInstalls) {
  NoDisplay none;
  const std::string err = expectInstalledWithoutABox();
  for (std::size_t at = 0; at < err.size();) {
    const std::size_t end = std::min(err.find('\n', at), err.size());
    EXPECT_EQ(err.compare(at, 11, "Brellmark: "), 0) << err;
    at = end + 1;
  }
}

// Without a display anything but the automatic mode with its target ends at
// once with one line, before it takes the tool's lock.
TEST_F(AutoMode, WithoutADisplayEveryOtherStartEndsAtOnce) {
  NoDisplay none;
  plat::NamedMutex running("PelmoraVantrel");  // a start that took the lock would say so
  ASSERT_TRUE(running.owned());
  const std::string lists = root.file("tmp/vantrel-" + std::to_string(::getuid()) + "/Vantrel/DBInstallPath.txt");
  struct Case {
    const char* what;
    bool notice;
  } cases[] = {{"a normal start", false}, {"the automatic mode without a target file", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<plat::NamedMutex> notice;
    if (c.notice) {
      notice = std::make_unique<plat::NamedMutex>("MorvelinAutoNotice");
      fs::remove(lists);
    }
    std::string err;
    EXPECT_EQ(runTool(err), 2) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("Brellmark: ", 0), 0u) << err;
    EXPECT_NE(err.find("DISPLAY"), std::string::npos) << err;
    EXPECT_NE(err.find(plat::cp932::toUtf8("画面が必要です")), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(target + "/Brellmark.Log"));
  }
}

std::string AutoMode::expectInstalledWithoutABox() {
  plat::NamedMutex notice("MorvelinAutoNotice");
  EXPECT_TRUE(notice.owned());
  std::string err;
  EXPECT_EQ(runTool(err), 1) << err;
  EXPECT_EQ(err.find("\n["), std::string::npos) << err;  // no suppressed box
  EXPECT_NE(err.rfind("[", 0), 0u) << err;

  const auto kitLog = plat::loadLinesFromFile(target + "/Brellmark.Log");
  EXPECT_EQ(kitLog.size(), 1u);
  if (kitLog.size() != 1) return err;
  EXPECT_EQ(kitLog[0].rfind("試験キット 2026年04月版(01)", 0) == 0 || kitLog[0].rfind("\"試験キット", 0) == 0, true)
      << plat::cp932::toUtf8Lossy(kitLog[0]);
  std::string installed;
  for (const auto& e : fs::recursive_directory_iterator(target))
    if (e.path().filename() == "Installed.Log") installed += vt_test::readFile(e.path().string());
  EXPECT_NE(installed.find("試験基礎単価"), std::string::npos) << plat::cp932::toUtf8Lossy(installed);
  EXPECT_NE(installed.find("試験諸経費"), std::string::npos) << plat::cp932::toUtf8Lossy(installed);
  EXPECT_TRUE(fs::exists(target + "/Forms/form.ini"));
  CIniFile errors(world.errorList());
  errors.load();
  EXPECT_TRUE(errors.sectionNames().empty());
  return err;
}

// A failure that neither the kit log nor the error list can tell (both
// names taken by folders, which no write replaces, whoever runs the test)
// is not silent: one line on standard error names them, the exit status
// says failure, and the version marker still goes. That line is the only
// one: the notes of the database scanner (here on an installed database
// of a version the tool does not know) go nowhere else.
TEST_F(AutoMode, AFailureNoFileCanTellEndsWithAFailureStatus) {
  {
    kitfixture::Installation installation(target);
    kitfixture::Database unknown;
    unknown.productID = "T-UNKNOWN";
    unknown.name = "未知の版";
    unknown.dbVersion = "9.99";
    installation.addDatabase(unknown);
  }
  kitfixture::Kit kit(world.kitFolder());
  kit.addOtherFile("TriskVersion", "VT20260401A", "version marker\r\n");
  kitfixture::writeSettings(world.settingsFile(), {"DefaultVantrelV2Path=" + target},
                            {{"Name=Forms", "Caption=様式", "ResourceDir=Forms"},
                             {"Name=TriskVersion", "Caption=バージョン", "ResourceDir=TriskVersion"}});
  const std::string marker = root.file("dravolin/morvelin_version/VT20260401A");
  fs::create_directories(root.file("dravolin/morvelin_version"));
  vt_test::writeFile(marker, "");
  fs::create_directories(target + "/Brellmark.Log");
  fs::create_directories(world.errorList());
  plat::NamedMutex notice("MorvelinAutoNotice");
  ASSERT_TRUE(notice.owned());
  std::string err;
  // The sanitizer build's leak check would add its own summary.
  vt_test::ScopedEnv quietLeakCheck{"LSAN_OPTIONS", "print_suppressions=0"};
  EXPECT_EQ(runTool(err), 3) << err;
  ASSERT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err.rfind("Brellmark: ", 0), 0u) << err;
  EXPECT_NE(err.find(plat::cp932::toUtf8(world.errorList())), std::string::npos) << err;
  EXPECT_NE(err.find(plat::cp932::toUtf8(target + "/Brellmark.Log")), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_TRUE(fs::exists(target + "/Forms/form.ini"));
}

// The window, opened for a user (no notice program), ended by SIGTERM,
// SIGINT or SIGHUP: as soon as the tool holds them, during its start-up,
// and once it waits for its user; it ends within seconds with the status
// that says why, having installed nothing.
class Window : public AutoMode {};

TEST_F(Window, ATerminationRequestEndsItWithinSeconds) {
  struct Case {
    int signal;
    double after;  // seconds after the tool holds the requests
  } cases[] = {{SIGTERM, 0}, {SIGINT, 0}, {SIGHUP, 0}, {SIGTERM, 2}, {SIGINT, 2}, {SIGHUP, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + " " + std::to_string(static_cast<int>(c.after)) +
                 " s after the tool held it");
    pid_t pid = 0;
    double held = 0;
    const double began = vt_test::monotonicSeconds();
    const auto r = world.runSignalledWhen(
        c.signal,
        [&] {
          const double now = vt_test::monotonicSeconds();
          if (held == 0 && (appmain::ToolWorld::holdsStopSignals(pid) || now - began > 5)) held = now;
          return held != 0 && now - held >= c.after;
        },
        &pid);
    ASSERT_TRUE(r.started);
    ASSERT_FALSE(r.endedFirst) << vt_test::readFile(root.file("stderr.txt"));
    EXPECT_EQ(r.exitStatus(), 128 + c.signal) << "wait status " << r.status;
    EXPECT_LT(r.secondsToEnd, 10.0);
    EXPECT_FALSE(fs::exists(target + "/Brellmark.Log"));
    EXPECT_FALSE(fs::exists(world.errorList()));
  }
}

// Started for a user while another instance runs, the tool says so in a
// box before any window; SIGTERM, SIGINT or SIGHUP closes that box as the
// window's boxes close, and the tool ends with the status that says why.
TEST_F(Window, ATerminationRequestClosesTheBoxBeforeTheWindow) {
  plat::NamedMutex first("PelmoraVantrel");
  ASSERT_TRUE(first.owned());
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    pid_t pid = 0;
    double held = 0;
    const double began = vt_test::monotonicSeconds();
    // The box is up a moment after the requests are held.
    const auto r = world.runSignalledWhen(
        signal,
        [&] {
          const double now = vt_test::monotonicSeconds();
          if (held == 0 && (appmain::ToolWorld::holdsStopSignals(pid) || now - began > 5)) held = now;
          return held != 0 && now - held >= 2;
        },
        &pid);
    ASSERT_TRUE(r.started);
    ASSERT_FALSE(r.endedFirst) << vt_test::readFile(root.file("stderr.txt"));
    EXPECT_EQ(r.exitStatus(), 128 + signal) << "wait status " << r.status;
    EXPECT_LT(r.secondsToEnd, 10.0);
  }
}

TEST_F(AutoMode, ASecondStartWhileTheFirstRunsEnds) {
  plat::NamedMutex notice("MorvelinAutoNotice");
  plat::NamedMutex first("PelmoraVantrel");
  ASSERT_TRUE(first.owned());
  std::string err;
  EXPECT_EQ(runTool(err), 0);
  EXPECT_NE(err.find(plat::cp932::toUtf8("『Vantrel』に関連するプログラムが起動中です。")), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(target + "/Brellmark.Log"));
}

// ---- under a real X server -------------------------------------------------------

// A child process, stopped and reaped when the object dies.
struct Child {
  pid_t pid = -1;
  int stop = SIGKILL;  // the X server cleans up its socket on SIGTERM
  ~Child() {
    if (pid <= 0) return;
    ::kill(pid, stop);
    ::waitpid(pid, nullptr, 0);
  }
  bool running() const { return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0; }
};

std::string onPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', at), dirs.size());
    const std::string candidate = dirs.substr(at, end - at) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return {};
}

#ifdef VT_HAVE_XCB
// The titles (_NET_WM_NAME) of the mapped top-level windows.
std::vector<std::string> visibleTitles(xcb_connection_t* c) {
  auto atom = [&](const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return a;
  };
  const xcb_atom_t netWmName = atom("_NET_WM_NAME"), utf8 = atom("UTF8_STRING");
  const xcb_window_t rootWindow = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  std::vector<std::string> titles;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, rootWindow), nullptr);
  if (!tree) return titles;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
    const bool mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!mapped) continue;
    xcb_get_property_reply_t* name =
        xcb_get_property_reply(c, xcb_get_property(c, 0, children[i], netWmName, utf8, 0, 1024), nullptr);
    if (name && xcb_get_property_value_length(name) > 0)
      titles.emplace_back(static_cast<const char*>(xcb_get_property_value(name)), xcb_get_property_value_length(name));
    std::free(name);
  }
  std::free(tree);
  return titles;
}
#endif

// Under X11 a box's title, as the window system shows it, is its caption
// alone: here the outermost handler's box for the missing settings file.
TEST(UnderX11, ABoxIsTitledByItsCaptionAlone) {
#ifndef VT_HAVE_XCB
  GTEST_SKIP() << "built without libxcb";
#else
  const std::string xvfb = onPath("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
  vt_test::TempDir root;
  fs::create_directories(root.file("run"));
  fs::permissions(root.file("run"), fs::perms::owner_all, fs::perm_options::replace);
  vt_test::ScopedEnv run("XDG_RUNTIME_DIR", root.file("run"));
  vt_test::ScopedEnv tmp("TMPDIR", root.path());
  fs::copy_file(VT_PROGRAM, root.file("Brellmark"));  // no "Brellmark.ini" beside it

  // The server picks a free display and writes its number to the pipe.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  Child server;
  server.stop = SIGTERM;
  server.pid = ::fork();
  if (server.pid == 0) {
    ::close(ready[0]);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 2);
    const std::string fd = std::to_string(ready[1]);
    ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ready[1]);
  std::string number;
  for (pollfd p{ready[0], POLLIN, 0}; ::poll(&p, 1, 30000) > 0;) {
    char ch = 0;
    if (::read(ready[0], &ch, 1) != 1 || ch == '\n') break;
    number += ch;
  }
  ::close(ready[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  const std::string display = ":" + number;

  vt_test::ScopedEnv x11("DISPLAY", display);
  vt_test::ScopedEnv qpa("QT_QPA_PLATFORM", std::nullopt);
  vt_test::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  Child tool;
  tool.pid = ::fork();
  if (tool.pid == 0) {
    const int log = ::open(root.file("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(log, 2);
    const std::string program = root.file("Brellmark");
    ::execl(program.c_str(), "Brellmark", static_cast<char*>(nullptr));
    ::_exit(127);
  }

  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  ASSERT_EQ(xcb_connection_has_error(c), 0);
  std::vector<std::string> titles;
  for (int tries = 0; tries < 1200 && titles.empty() && tool.running(); ++tries) {
    ::usleep(50000);
    titles = visibleTitles(c);
  }
  xcb_disconnect(c);
  EXPECT_EQ(titles, std::vector<std::string>{plat::cp932::toUtf8("C++例外")})
      << vt_test::readFile(root.file("stderr.txt"));
#endif
}

}  // namespace
