// The manifest of the corpus of real SUB files: how its lines are read, what
// it refuses, and how it is held against a folder. The repository's own
// manifest is read here too, so a broken line fails even where the corpus is
// absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "corpus.h"
#include "temp_files.h"

namespace Kelvo::testing {
namespace {

// Puts the literal in a stream so that each case can use the stream overload of
// readCorpusManifest; `why` is read only when it refuses.
std::optional<std::vector<CorpusFile>> manifestOf(const std::string& text, std::string& why) {
  std::istringstream in(text);
  return readCorpusManifest(in, why);
}

TEST(CorpusManifest, ReadsEveryColumnOfAFileThatOpensAndOfOneThatDoesNot) {
  std::string why;
  // Columns are name, opens, parsed, delivered, and the first and last chunk as start+duration.
  // The heading note, the empty line, the line of spaces and the indented note are all skipped.
  // The CRLF ending of the a.sub line is accepted, and the last line is read even without a
  // newline.
  const auto files = manifestOf(
      "# file opens parsed delivered first last\n"
      "\n"
      "   \n"
      "  # an indented note\n"
      "a.sub  yes 10 8 950+2410 32560+3340\r\n"
      "negative/b.sbv no - - - -\n"
      "c.sub yes 4294967295 1 0+0 4294967295+4294967295",
      why);
  ASSERT_TRUE(files.has_value()) << why;
  ASSERT_EQ(files->size(), 3u);
  const CorpusFile& a = (*files)[0];
  EXPECT_EQ(a.name, "a.sub");
  EXPECT_TRUE(a.opens);
  EXPECT_EQ(a.parsed, 10u);
  EXPECT_EQ(a.delivered, 8u);
  EXPECT_EQ(a.first, (CorpusFile::Chunk{950, 2410}));
  EXPECT_EQ(a.last, (CorpusFile::Chunk{32560, 3340}));
  // A refused file gives "-" for all four counts and reads as zero parsed and zero delivered.
  const CorpusFile& b = (*files)[1];
  EXPECT_EQ(b.name, "negative/b.sbv");
  EXPECT_FALSE(b.opens);
  EXPECT_EQ(b.parsed, 0u);
  EXPECT_EQ(b.delivered, 0u);
  // 4294967295 is the largest 32-bit value and is accepted for counts and for both halves of a
  // chunk; 4294967296 is refused below.
  const CorpusFile& c = (*files)[2];
  EXPECT_EQ(c.parsed, 4294967295u);
  EXPECT_EQ(c.first, (CorpusFile::Chunk{0, 0}));
  EXPECT_EQ(c.last, (CorpusFile::Chunk{4294967295u, 4294967295u}));
}

TEST(CorpusManifest, RefusesWhatIsNotAFileLineSayingWhichLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string why;
  };
  const Case cases[] = {
      {"too few columns", "a.sub yes 1 1 0+1\n", "corpus manifest line 1 is not a file's line: a.sub yes 1 1 0+1"},
      {"too many columns", "# note\na.sub yes 1 1 0+1 0+1 x\n",
       "corpus manifest line 2 is not a file's line: a.sub yes 1 1 0+1 0+1 x"},
      {"opens neither yes nor no", "a.sub maybe 1 1 0+1 0+1\n",
       "corpus manifest line 1 is not a file's line: a.sub maybe 1 1 0+1 0+1"},
      {"a refused file with counts", "a.sub no 1 - - -\n",
       "corpus manifest line 1 is not a file's line: a.sub no 1 - - -"},
      {"an opened file without counts", "a.sub yes - - - -\n",
       "corpus manifest line 1 is not a file's line: a.sub yes - - - -"},
      {"a signed count", "a.sub yes +1 1 0+1 0+1\n",
       "corpus manifest line 1 is not a file's line: a.sub yes +1 1 0+1 0+1"},
      {"a count in hex", "a.sub yes 0x1 1 0+1 0+1\n",
       "corpus manifest line 1 is not a file's line: a.sub yes 0x1 1 0+1 0+1"},
      {"more delivered than parsed", "a.sub yes 1 2 0+1 0+1\n",
       "corpus manifest line 1 is not a file's line: a.sub yes 1 2 0+1 0+1"},
      {"none delivered", "a.sub yes 1 0 0+1 0+1\n",
       "corpus manifest line 1 is not a file's line: a.sub yes 1 0 0+1 0+1"},
      {"a chunk without its duration", "a.sub yes 1 1 5 0+1\n",
       "corpus manifest line 1 is not a file's line: a.sub yes 1 1 5 0+1"},
      {"a chunk with an empty start", "a.sub yes 1 1 0+1 +1\n",
       "corpus manifest line 1 is not a file's line: a.sub yes 1 1 0+1 +1"},
      {"a time past 32 bits", "a.sub yes 1 1 4294967296+1 0+1\n",
       "corpus manifest line 1 is not a file's line: a.sub yes 1 1 4294967296+1 0+1"},
      {"a duration past 32 bits", "a.sub yes 1 1 0+99999999999 0+1\n",
       "corpus manifest line 1 is not a file's line: a.sub yes 1 1 0+99999999999 0+1"},
      {"a file listed twice", "a.sub yes 1 1 0+1 0+1\nb.sub no - - - -\na.sub no - - - -\n",
       "corpus manifest line 3 lists a.sub again"},
      {"no file", "# only a note\n\n", "the corpus manifest lists no file"},
      {"nothing at all", "", "the corpus manifest lists no file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(manifestOf(c.text, why).has_value());
    EXPECT_EQ(why, c.why);
  }
}

TEST(CorpusManifest, AManifestThatCannotBeReadSaysWhere) {
  TempFolder folder;
  const std::filesystem::path missing = folder.path() / "none.txt";
  std::string why;
  // Both path overloads refuse an unreadable manifest with the same message, which names its path.
  EXPECT_FALSE(readCorpusManifest(missing, why).has_value());
  EXPECT_EQ(why, "cannot read the corpus manifest " + missing.string());
  why.clear();
  EXPECT_FALSE(corpusFiles(folder.path(), missing, why).has_value());
  EXPECT_EQ(why, "cannot read the corpus manifest " + missing.string());
}

// A small corpus in folder/corpus: a file at the top, one in a subfolder, a
// note.
class CorpusFolder : public ::testing::Test {
 protected:
  // SOURCES.md is in no manifest, yet the "every file listed" case expects no difference, so the
  // comparison leaves that note out.
  void SetUp() override {
    std::filesystem::create_directories(corpus / "negative");
    folder.write("corpus/a.sub", "00:00:01.00,00:00:02.00\nA\n");
    folder.write("corpus/negative/b.sbv", "0:00:01.000,0:00:02.000\nB\n");
    folder.write("corpus/SOURCES.md", "# where the files come from\n");
  }

  std::vector<CorpusFile> listing(const std::string& text) {
    std::string why;
    std::istringstream in(text);
    auto files = readCorpusManifest(in, why);
    // A refusal fails the test here and gives an empty listing, so the caller's comparison still
    // runs.
    EXPECT_TRUE(files.has_value()) << why;
    return files ? *files : std::vector<CorpusFile>();
  }

  TempFolder folder;
  const std::filesystem::path corpus = folder.path() / "corpus";
};

TEST_F(CorpusFolder, TheManifestMustListExactlyTheFilesThere) {
  struct Case {
    const char* name;
    std::string manifest;
    std::string differences;
  };
  // Each difference is one line. Files only in the folder come first as "not in the manifest",
  // then names only in the manifest as "not in the corpus". Agreement gives an empty string.
  const Case cases[] = {
      {"every file listed", "a.sub yes 1 1 1000+1000 1000+1000\nnegative/b.sbv no - - - -\n", ""},
      {"a file left out", "a.sub yes 1 1 1000+1000 1000+1000\n", "not in the manifest: negative/b.sbv\n"},
      {"a file not there", "a.sub yes 1 1 1000+1000 1000+1000\nnegative/b.sbv no - - - -\nc.sub no - - - -\n",
       "not in the corpus: c.sub\n"},
      {"a subfolder's file named as if at the top", "a.sub yes 1 1 1000+1000 1000+1000\nb.sbv no - - - -\n",
       "not in the manifest: negative/b.sbv\nnot in the corpus: b.sbv\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(corpusDifferences(corpus, listing(c.manifest)), c.differences);
  }
}

TEST_F(CorpusFolder, AFolderThatCannotBeListedHasNoneOfTheFiles) {
  const std::filesystem::path missing = corpus / "elsewhere";
  const std::string differences =
      corpusDifferences(missing, listing("a.sub yes 1 1 1000+1000 1000+1000\nnegative/b.sbv no - - - -\n"));
  // An unlistable folder gives "cannot list <path>: " and the error first, then counts as empty.
  EXPECT_EQ(differences.rfind("cannot list " + missing.string() + ": ", 0), 0u) << differences;
  // Every manifest name then shows as missing from the corpus, in manifest order.
  EXPECT_NE(differences.find("\nnot in the corpus: a.sub\nnot in the corpus: negative/b.sbv\n"), std::string::npos)
      << differences;
}

TEST_F(CorpusFolder, CorpusFilesAreTheManifestsWhenItAgreesWithTheFolder) {
  const std::filesystem::path agreeing =
      folder.write("agreeing.txt", "a.sub yes 1 1 1000+1000 1000+1000\nnegative/b.sbv no - - - -\n");
  const std::filesystem::path lacking = folder.write("lacking.txt", "a.sub yes 1 1 1000+1000 1000+1000\n");

  std::string why;
  const auto files = corpusFiles(corpus, agreeing, why);
  ASSERT_TRUE(files.has_value()) << why;
  // Agreeing manifests give their entries in manifest order.
  ASSERT_EQ(files->size(), 2u);
  EXPECT_EQ((*files)[1].name, "negative/b.sbv");

  EXPECT_FALSE(corpusFiles(corpus, lacking, why).has_value());
  // On disagreement `why` holds a heading followed by the same lines as corpusDifferences.
  EXPECT_EQ(why, "the corpus and its manifest differ:\nnot in the manifest: negative/b.sbv\n");
}

// The repository's manifest reads whole, with or without the corpus beside it.
TEST(CorpusManifest, TheRepositorysManifestReads) {
  std::string why;
  // Only the manifest is read, not the folder, so a malformed line fails even where the corpus is
  // absent.
  const auto files = readCorpusManifest(std::filesystem::path(SUB_CORPUS_MANIFEST), why);
  ASSERT_TRUE(files.has_value()) << why;
  // Names are paths in the corpus folder with '/' between folders.
  for (const CorpusFile& file : *files) {
    SCOPED_TRACE(file.name);
    // A name must be relative and use '/' only. Equality with generic_string shows that the name
    // is already in generic form.
    EXPECT_NE(file.name.front(), '/');
    EXPECT_EQ(file.name.find('\\'), std::string::npos);
    EXPECT_EQ(std::filesystem::path(file.name).generic_string(), file.name);
  }
}

}  // namespace
}  // namespace Kelvo::testing
