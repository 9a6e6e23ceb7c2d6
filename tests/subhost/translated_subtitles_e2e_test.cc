// Files of real translated sentences in the code pages subtitles come in,
// with no byte-order mark and no code page given, read through the built
// module and through the same module built without ICU's charset detector:
// every entry's text comes out exactly. Plain ASCII and UTF-8 files of the
// same kind pass unchanged. make_translated_subtitles.py writes the files and
// their texts into data/translated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "exit_status.h"
#include "subhost_runner.h"

namespace Kelvo {
namespace {

using testing::readFile;
using testing::runSubhostWith;
using testing::SubhostRun;

const std::filesystem::path kTranslated = std::filesystem::path(SUB_PROJECT_DIR) / "tests/subhost/data/translated";

// The names of the files, without ".sub", in order.
std::vector<std::string> translatedFiles() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kTranslated)) {
    if (entry.path().extension() == ".sub") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The exact texts of a file's entries, one a line.
std::vector<std::string> expectedTexts(const std::string& name) {
  std::vector<std::string> texts;
  std::istringstream lines(readFile(kTranslated / (name + ".txt")));
  for (std::string line; std::getline(lines, line);) texts.push_back(line);
  return texts;
}

// The multi-byte code pages of the set, which the converter library of the
// Windows tests lacks.
constexpr const char* kMultiByteCodePages[] = {"shift_jis", "euc-jp", "gbk", "gb18030", "big5", "euc-kr"};

bool isMultiByte(const std::string& name) {
  return std::any_of(std::begin(kMultiByteCodePages), std::end(kMultiByteCodePages),
                     [&](const char* codePage) { return name.find(codePage) != std::string::npos; });
}

struct Module {
  const char* name;  // becomes part of the test name
  std::vector<std::string> options;
};

void PrintTo(const Module& module, std::ostream* out) { *out << module.name; }

const Module kModules[] = {
    {"ShippedModule", {}},
    {"WithoutDetector", {"--plugin", SUB_MODULE_WITHOUT_DETECTOR_PATH}},
};

class TranslatedSubtitles : public ::testing::TestWithParam<std::tuple<Module, std::string>> {};

TEST_P(TranslatedSubtitles, EveryEntryReadsAsWritten) {
  const auto& [module, name] = GetParam();
  if (SUB_SINGLE_BYTE_CONVERTERS_ONLY && isMultiByte(name)) GTEST_SKIP() << "no converter for " << name;
  const std::vector<std::string> expected = expectedTexts(name);
  ASSERT_FALSE(expected.empty());
  std::vector<std::string> arguments = module.options;
  arguments.insert(arguments.end(), {"dump", "--format", "json", (kTranslated / (name + ".sub")).string()});
  const SubhostRun run = runSubhostWith(arguments);
  ASSERT_EQ(run.status, subhost::kExitSuccess) << run.err;
  const auto document = nlohmann::json::parse(run.out);
  ASSERT_EQ(document["streams"].size(), 1u);
  std::vector<std::string> texts;
  for (const auto& chunk : document["streams"][0]["chunks"]) texts.push_back(chunk["text"].get<std::string>());
  EXPECT_EQ(texts, expected);
}

INSTANTIATE_TEST_SUITE_P(Files, TranslatedSubtitles,
                         ::testing::Combine(::testing::ValuesIn(kModules), ::testing::ValuesIn(translatedFiles())),
                         [](const auto& row) {
                           std::string name = std::get<0>(row.param).name + ("_" + std::get<1>(row.param));
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return name;
                         });

// Every code page of the set, and the files that need no detection, are there.
TEST(TranslatedSubtitlesSet, HoldsEveryCodePageAndTheFilesThatNeedNoDetection) {
  const std::vector<std::string> names = translatedFiles();
  for (const char* codePage :
       {"windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254", "windows-1255", "windows-1256",
        "windows-1257", "windows-1258", "windows-874",  "iso-8859-1",   "iso-8859-2",   "iso-8859-5",   "iso-8859-7",
        "iso-8859-9",   "iso-8859-13",  "iso-8859-15",  "koi8-r",       "koi8-u",       "shift_jis",    "euc-jp",
        "gbk",          "gb18030",      "big5",         "euc-kr",       "ascii",        "utf8"}) {
    SCOPED_TRACE(codePage);
    EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                            [&](const std::string& name) { return name.find(codePage) != std::string::npos; }));
  }
  EXPECT_GE(names.size(), 60u);
}

}  // namespace
}  // namespace Kelvo
