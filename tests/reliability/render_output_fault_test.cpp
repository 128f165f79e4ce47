// nagiroo-render writing to a name that is a device (as in `--gif /dev/null`): the output goes
// into the device, which stays what it is. A copy of /dev/null's node in a scratch folder
// stands in for the real one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reliability/child_process.h"

namespace nagiroo::reliability {
namespace {

namespace fs = std::filesystem;

struct DeviceOutput {
  const char* name;
  std::vector<std::string> arguments;  // the output name is appended
};

class RenderToDevice : public ::testing::TestWithParam<DeviceOutput> {};

TEST_P(RenderToDevice, WritesIntoItAndLeavesTheDevice) {
  Scratch scratch;
  const fs::path node = scratch.path() / "null-node";
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here";
  std::vector<std::string> argv{NAGIROO_RENDER_BINARY, "--size", "64x48"};
  for (const std::string& a : GetParam().arguments) argv.push_back(a);
  argv.push_back(node.string());
  const ChildResult result = run_child(argv, scratch.path());
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(fs::is_character_file(node)) << "the device node was replaced";
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(scratch.path())) {
    const std::string name = entry.path().filename();
    if (name != "null-node" && name != "child.out" && name != "child.err") left.push_back(name);
  }
  EXPECT_EQ(left, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Outputs, RenderToDevice,
                         ::testing::Values(DeviceOutput{"gif", {"--ticks", "2", "--gif"}},
                                           DeviceOutput{"preview_png", {"--preview", "--png"}}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace nagiroo::reliability
