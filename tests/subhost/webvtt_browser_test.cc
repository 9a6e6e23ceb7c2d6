// Chromium, headless, loads the WebVTT that `subhost dump --format vtt`
// writes of every example and corpus file and of a file of awkward texts
// through a <track> on a <video>, and finds every chunk of the JSON dump
// among the track's cues: the same number, their times, and their text
// without the markup. A screenshot of a cue over a plain video shows the
// colour of the file's style. Skipped where Chromium (or, for the
// screenshot, ffmpeg) is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

#include "reader_cues.h"
#include "reader_programs.h"
#include "temp_files.h"

namespace Kelvo::testing {
namespace {

// Runs Chromium once over the page `page` in `folder`, with a profile of its
// own there, and `extra` options. Without the options that keep it off the
// network it stalls on a machine that has none. Virtual time lets the page's
// loads and scripts finish before it dumps or shoots the page.
ProgramRun runChromium(const std::filesystem::path& chromium, const TempFolder& folder, const std::string& page,
                       const std::vector<std::string>& extra) {
  std::vector<std::string> arguments = {chromium.string(),
                                        "--headless",
                                        "--no-sandbox",
                                        "--disable-gpu",
                                        "--disable-quic",
                                        "--no-first-run",
                                        "--disable-background-networking",
                                        "--disable-component-update",
                                        "--disable-sync",
                                        "--allow-file-access-from-files",
                                        "--user-data-dir=" + (folder.path() / "profile").string(),
                                        "--virtual-time-budget=30000"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  arguments.push_back("file://" + (folder.path() / page).string());
  return runProgram(arguments, std::chrono::seconds(180));
}

// A page with a video per file, its track the file's WebVTT (fN.vtt), and a
// <pre id="fN"> into which a script writes the track's cues once it has
// loaded them: [[start ms, end ms, text as the browser shows it], ...] in
// JSON, with every character that the page's markup could change escaped.
std::string cuePage(std::size_t fileCount) {
  std::string page = "<!DOCTYPE html>\n<meta charset=\"utf-8\">\n<body>\n";
  for (std::size_t i = 0; i < fileCount; ++i) {
    const std::string name = "f" + std::to_string(i);
    page += "<video><track kind=\"subtitles\" default src=\"" + name + ".vtt\" data-out=\"" + name +
            "\"></video>\n<pre id=\"" + name + "\">not loaded</pre>\n";
  }
  page += R"(<script>
function escaped(text) {
  return text.replace(/[^\x20-\x7e]|[&<>]/g, c => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));
}
for (const element of document.querySelectorAll('track')) {
  const out = document.getElementById(element.dataset.out);
  const report = () => {
    const cues = Array.from(element.track.cues, cue => [Math.round(cue.startTime * 1000),
        Math.round(cue.endTime * 1000), cue.getCueAsHTML().textContent]);
    out.textContent = escaped(JSON.stringify(cues));
  };
  element.addEventListener('load', report);
  element.addEventListener('error', () => { out.textContent = '"the track did not load"'; });
  if (element.readyState === 2) report();
}
</script>
)";
  return page;
}

// The cues that the page's script wrote into <pre id="`name`"> of the DOM
// that Chromium dumped, or a cue that says what it found instead.
std::vector<Cue> pageCues(const std::string& dom, const std::string& name) {
  const std::string open = "<pre id=\"" + name + "\">";
  const std::size_t start = dom.find(open);
  const std::size_t end = dom.find("</pre>", start);
  if (start == std::string::npos || end == std::string::npos) return {Cue{0, 0, "no " + open + " in the page"}};
  const std::string written = dom.substr(start + open.size(), end - start - open.size());
  const auto document = nlohmann::json::parse(written, nullptr, false);
  if (!document.is_array()) return {Cue{0, 0, written}};
  std::vector<Cue> cues;
  for (const auto& cue : document) {
    cues.push_back(
        Cue{cue[0].get<std::uint32_t>(), cue[1].get<std::uint32_t>(), comparableText(cue[2].get<std::string>())});
  }
  return cues;
}

// Loads every file's WebVTT in one Chromium, and prints how many files'
// cues it took whole.
void checkWithChromium(const std::filesystem::path& chromium, const std::vector<ReadableFile>& files,
                       const char* what) {
  TempFolder folder;
  std::vector<std::vector<Cue>> expected;
  for (std::size_t i = 0; i < files.size(); ++i) {
    folder.write("f" + std::to_string(i) + ".vtt", dumpOf(files[i], "vtt"));
    expected.push_back(expectedCues(dumpOf(files[i], "json")));
  }
  folder.write("cues.html", cuePage(files.size()));
  const ProgramRun run = runChromium(chromium, folder, "cues.html", {"--dump-dom"});
  ASSERT_EQ(run.status, 0) << (run.timedOut ? "chromium ran out of time\n" : "") << run.err;
  std::size_t whole = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].name);
    const std::vector<Cue> cues = pageCues(run.out, "f" + std::to_string(i));
    EXPECT_EQ(cues, expected[i]);
    whole += cues == expected[i] ? 1 : 0;
  }
  std::cout << "chromium takes " << whole << " of " << files.size() << " " << what << " whole\n";
}

TEST(WebVttInABrowser, ChromiumTakesTheProjectsFilesWhole) {
  const auto chromium = findOnPath("chromium");
  if (!chromium) GTEST_SKIP() << kNoChromium;
  checkWithChromium(*chromium, projectFiles(), "project files");
}

TEST(WebVttInABrowser, ChromiumTakesEveryCorpusFileWhole) {
  const auto chromium = findOnPath("chromium");
  if (!chromium) GTEST_SKIP() << kNoChromium;
  std::filesystem::path corpus;
  std::vector<CorpusFile> manifest;
  SUB_REQUIRE_CORPUS_FILES(corpus, manifest);
  checkWithChromium(*chromium, readableCorpusFiles(corpus, manifest), "corpus files");
}

// multiline-utf8.sub's style is cyan ("[COLF]&H00FFFF"); its first cue runs
// from 0.5 s to 2 s. The video is dark grey, which no cue draws; the cue's box
// is Chromium's 80 % black over it.
TEST(WebVttInABrowser, ChromiumDrawsACueInItsStylesColour) {
  const auto chromium = findOnPath("chromium");
  if (!chromium) GTEST_SKIP() << kNoChromium;
  const auto ffmpeg = findOnPath("ffmpeg");
  if (!ffmpeg) GTEST_SKIP() << kNoFfmpeg;
  TempFolder folder;
  const ReadableFile example{
      "multiline-utf8", std::filesystem::path(SUB_PROJECT_DIR) / "examples/multiline-utf8.sub", {}};
  folder.write("cue.vtt", dumpOf(example, "vtt"));
  const ProgramRun video = runProgram(
      {ffmpeg->string(), "-nostdin", "-v", "error", "-f", "lavfi", "-i", "color=c=0x404040:s=320x180:r=10:d=4", "-c:v",
       "libvpx", "-pix_fmt", "yuv420p", (folder.path() / "plain.webm").string()},
      std::chrono::seconds(120));
  ASSERT_EQ(video.status, 0) << video.err;
  folder.write("shot.html", R"(<!DOCTYPE html>
<style>body { margin: 0; overflow: hidden; background: #000 } video { width: 640px; height: 360px }</style>
<video src="plain.webm" muted><track kind="subtitles" default src="cue.vtt"></video>
<script>
const video = document.querySelector('video');
video.addEventListener('loadedmetadata', () => { video.currentTime = 1; });
</script>
)");
  // On a busy machine Chromium may shoot the page before it has drawn the
  // video's frame and the cue: a shot without them is taken again.
  const std::string shot = (folder.path() / "shot.png").string();
  constexpr std::size_t kHalf = 640 * 360 / 2;
  constexpr std::size_t kBox = 1000;  // pixels at least, for two lines of text
  std::size_t grey = 0;
  std::size_t box = 0;
  std::size_t cyan = 0;
  for (int attempt = 1; attempt <= 3 && (grey <= kHalf || box < kBox); ++attempt) {
    SCOPED_TRACE(attempt);
    const ProgramRun run = runChromium(*chromium, folder, "shot.html",
                                       {"--window-size=640,360", "--hide-scrollbars", "--screenshot=" + shot});
    ASSERT_EQ(run.status, 0) << (run.timedOut ? "chromium ran out of time\n" : "") << run.err;
    const ProgramRun pixels = runProgram(
        {ffmpeg->string(), "-nostdin", "-v", "error", "-y", "-i", shot, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
        std::chrono::seconds(60));
    ASSERT_EQ(pixels.status, 0) << pixels.err;
    ASSERT_EQ(pixels.out.size(), 640u * 360u * 3u);
    grey = box = cyan = 0;
    for (std::size_t at = 0; at < pixels.out.size(); at += 3) {
      const std::string_view pixel(pixels.out.data() + at, 3);
      grey += pixel == "\x40\x40\x40" ? 1 : 0;
      box += pixel == "\x0D\x0D\x0D" ? 1 : 0;
      cyan += pixel == std::string_view("\x00\xFF\xFF", 3) ? 1 : 0;
    }
    std::filesystem::remove(shot);
  }
  EXPECT_GT(grey, kHalf) << "the video is not on the page";
  EXPECT_GE(box, kBox) << "no cue on the video";
  EXPECT_GE(cyan, 50u) << "the cue is not drawn in its style's colour";
}

}  // namespace
}  // namespace Kelvo::testing
