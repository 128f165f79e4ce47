// Desktop pictures for nagiroo-render that claim far more pixels than their bytes can hold are
// refused as corrupt without first taking the memory the claim asks for.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "picture_files/picture_decoder.h"

namespace nagiroo::reliability {
namespace {

std::uint32_t crc32(const std::vector<std::uint8_t>& bytes, std::size_t from) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(std::vector<std::uint8_t>& out, const char* kind, std::vector<std::uint8_t> body) {
  put32(out, static_cast<std::uint32_t>(body.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), kind, kind + 4);
  out.insert(out.end(), body.begin(), body.end());
  put32(out, crc32(out, start));
}

// A PNG whose header claims `width` x `height` and whose image data is one tiny deflate block.
std::vector<std::uint8_t> claiming_png(std::uint32_t width, std::uint32_t height,
                                       std::uint8_t bit_depth, std::uint8_t colour_type) {
  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  put32(header, width);
  put32(header, height);
  header.insert(header.end(), {bit_depth, colour_type, 0, 0, 0});
  chunk(png, "IHDR", header);
  // zlib stream of 100 zero bytes.
  chunk(png, "IDAT", {0x78, 0x9C, 0x63, 0x60, 0x18, 0x05, 0x00, 0x00, 0x00, 0x64, 0x00, 0x01});
  chunk(png, "IEND", {});
  return png;
}

struct Claim {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

class HugeClaim : public ::testing::TestWithParam<Claim> {};

// In a child process, so its peak memory is its own.
TEST_P(HugeClaim, IsRefusedWithoutTakingTheMemory) {
  const std::vector<std::uint8_t>& bytes = GetParam().bytes;
  const pid_t pid = fork();
  if (pid == 0) {
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    int code = 3;  // decoded: a picture from a few bytes cannot be right
    try {
      decode_picture(bytes, "desktop");
    } catch (const BadInput&) {
      code = 0;
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    if (code == 0 && after.ru_maxrss - before.ru_maxrss > 64 * 1024) code = 4;
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 3) << "accepted as a picture";
  EXPECT_NE(WEXITSTATUS(status), 4) << "refused only after taking more than 64 MiB";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, HugeClaim,
    ::testing::Values(Claim{"rgb_16384_square", claiming_png(16384, 16384, 8, 2)},
                      Claim{"rgba_16bit_16384_square", claiming_png(16384, 16384, 16, 6)},
                      Claim{"grey_1bit_16384_square", claiming_png(16384, 16384, 1, 0)},
                      Claim{"palette_wide", claiming_png(16384, 4000, 8, 3)}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace nagiroo::reliability
