// Files in the stateful encodings (UTF-7, SCSU, BOCU-1) with the signature a
// standard encoder writes, read through the built module: every entry comes
// out as the UTF-8 file they were written from gives it, the first one at
// 1 s, and the probe, which decodes the first kilobyte alone, recognises them.
// data/stateful/README says how the files were made.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "exit_status.h"
#include "subhost_runner.h"

namespace Kelvo {
namespace {

using testing::runSubhostWith;
using testing::SubhostRun;

const std::filesystem::path kStateful = std::filesystem::path(SUB_PROJECT_DIR) / "tests/subhost/data/stateful";

// The chunks of the one stream that `dump --format json` printed for `name`.
nlohmann::json dumpedChunks(const std::string& name) {
  const SubhostRun run = runSubhostWith({"dump", "--format", "json", (kStateful / name).string()});
  EXPECT_EQ(run.status, subhost::kExitSuccess) << run.err;
  EXPECT_EQ(run.err, "");
  if (run.status != subhost::kExitSuccess) return nlohmann::json::array();
  return nlohmann::json::parse(run.out)["streams"][0]["chunks"];
}

TEST(StatefulSignatures, EveryEntryComesOutAsFromTheUtf8File) {
  const nlohmann::json expected = dumpedChunks("source.sub");
  ASSERT_EQ(expected.size(), 19u);
  EXPECT_EQ(expected[0]["timestamp"], 1000);
  EXPECT_EQ(expected[0]["duration"], 2200);
  EXPECT_EQ(expected[0]["text"],
            "\xC3\x87"
            "a commence \xC3\xA0 l'aube, pr\xC3\xA8s du lac.");
  for (const char* name : {"utf7.sub", "scsu.sub", "bocu1.sub"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(dumpedChunks(name), expected);
    const std::string file = (kStateful / name).string();
    EXPECT_GT(std::filesystem::file_size(file), 1024u);  // the probe reads a part
    const SubhostRun probed = runSubhostWith({"probe", file});
    EXPECT_EQ(probed.status, subhost::kExitSuccess);
    EXPECT_EQ(probed.out, file + ": SUB subtitles\n");
  }
}

}  // namespace
}  // namespace Kelvo
