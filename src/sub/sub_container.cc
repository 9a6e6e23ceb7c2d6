#include "sub/sub_container.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/boundary_operation.h"
#include "base/setting_question.h"
#include "log/log_statements.h"
#include "sub/sub_parser.h"
#include "sub/sub_time_line.h"
#include "text/file.h"
#include "text/parser_utilities.h"
#include "text/text_block_allocator.h"
#include "text/url_path.h"
#include <subcontainer/plugin/wire_values.h>

namespace Kelvo {
namespace {

// The owner's kSettingFrameRatio, or the default ratio.
FrameRatio askFrameRatio(ContainerOwner* owner) {
  SettingQuestion question(kSettingKindValue, String<char>::fromView(kSettingFrameRatio.group),
                           String<char>::fromView(kSettingFrameRatio.name));
  SettingValue answer{};
  owner->getSetting(question, &answer);
  if (answer.type != kSettingTypeRatio) return kDefaultFrameRatio;
  return frameRatioOrDefault(static_cast<std::uint32_t>(answer.payload.ratio.first),
                             static_cast<std::uint32_t>(answer.payload.ratio.second));
}

}  // namespace

// The part of `url` after its last "/", or "" when it has none.
String<unsigned char> streamNameOf(const String<unsigned char>& url) {
  const std::string_view text = url.view();
  const std::size_t slash = text.rfind('/');
  return String<unsigned char>::fromView(slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1));
}

SUBContainer::SUBContainer(PluginHost* pluginHost) : PluginObject(pluginHost) {
  mimeTypes.emplace(String<unsigned char>::fromView("text/plain"), kMimeTypePriority);
  mimeTypes.emplace(String<unsigned char>::fromView("text/x-sub"), kMimeTypePriority);
}

SUBContainer::~SUBContainer() { mimeTypes.clear(); }

void* SUBContainer::destruct(std::uint32_t flags) { return SUB_DESTRUCT_THIS(flags); }

Status SUBContainer::queryInterface(String<char>& id, void** interfaceOut) {
  if (interfaceOut == nullptr) return kStatusNoInterface;
  *interfaceOut = nullptr;
  // A comparison with a constant: answering a query allocates nothing.
  if (id.view() != kContainerInterfaceName) return kStatusNoInterface;
  *interfaceOut = static_cast<ContainerInterface*>(this);
  return kStatusOk;
}

bool SUBContainer::probe(SourceDescriptor* source, std::uint32_t, std::uint32_t, FormatList* formats) {
  return guarded(false, [&] {
    if (source == nullptr || source->url == nullptr) return false;
    String<unsigned char> path;
    if (urlToPath(*source->url, &path) != kStatusOk) return false;
    // A file shorter than the sample is looked at whole.
    const std::optional<std::uint64_t> size = sizeOfFile(path);
    if (!size) return false;
    const std::int32_t sample =
        *size < kProbeWindowBytes ? ParserUtilities::kWholeFile : static_cast<std::int32_t>(kProbeWindowBytes);
    String<unsigned char> text;
    if (!ParserUtilities::readTextFile(path, owner, &text, sample)) return false;
    if (!containsTimeLine(text.view())) return false;
    String<char> format = String<char>::fromView(kFormatCodeUtf8);
    const bool supported = host != nullptr && host->isFormatSupported(format);
    if (!supported && formats != nullptr) {
      StreamFormat missing{};
      getFormatCode(missing.code);
      missing.recordSize = kStreamFormatRecordSize;
      missing.unitSize = kStreamFormatUnitSize;
      formats->append(missing);
    }
    return supported;
  });
}

void SUBContainer::parserHookA(std::uint32_t /*value*/) {}

Status SUBContainer::parserHookB(std::uint32_t /*value*/) { return kStatusFailure; }

Status SUBContainer::open(SourceDescriptor* source) {
  return guarded(kStatusFailure, [&] {
    const std::lock_guard<std::recursive_mutex> hold(mutex);
    // Without an owner there is no one to name the stream or announce it to.
    if (owner == nullptr || source == nullptr || source->url == nullptr) return kStatusFailure;
    const String<unsigned char>& sourceUrl = *source->url;
    if (sourceUrl.chars == nullptr || sourceUrl.length == 0 || !hasOpenableExtension(sourceUrl.view())) {
      return kStatusFailure;
    }
    String<unsigned char> path;
    if (urlToPath(sourceUrl, &path) != kStatusOk) return kStatusFailure;
    // The whole file is read into one block that becomes the store's.
    String<unsigned char> text(static_cast<const unsigned char*>(nullptr), TextBlockAllocator::instance());
    // The text ends at its first zero byte: one at the start (binary data,
    // such as a VobSub .sub) leaves no text at all, which is no SUB file.
    if (!ParserUtilities::readTextFile(path, owner, &text, ParserUtilities::kWholeFile) || text.chars == nullptr ||
        text.chars[0] == 0) {
      return kStatusFailure;
    }
    // The decoded text becomes the stream's store: the entries' bodies are
    // cut out of it in place, so nothing of the file is held twice.
    auto entries = std::make_shared<EntryStore>();
    entries->adoptText(text);
    if (!parseSubText(*entries, askFrameRatio(owner))) return kStatusFailure;

    // Each entry is logged, in file order, with the duration the stream
    // delivers and its whole text, which is put together only when the
    // statement will be written.
    Logger* const logger = Logger::instance();
    std::string composed;
    for (std::size_t i = 0; i < entries->size(); ++i) {
      if (!logger->enabled()) continue;
      const char* shown = entries->bodyAt(i).data();  // NUL-terminated in place
      if (entries->hasMarkup()) {
        entries->textAt(i, composed);
        shown = composed.c_str();
      }
      logs::kEntryParsed.write(*logger, static_cast<std::int32_t>(entries->startAt(i)),
                               static_cast<std::int32_t>(entries->durationAt(i)), shown);
    }
    const String<char> none = String<char>::fromView("");
    // Copied before the stream exists: once it does, nothing may fail.
    String<unsigned char> openedUrl(sourceUrl);
    if (createOverlayStream(entries, streamNameOf(sourceUrl), none, none) != kStatusOk) return kStatusFailure;
    recordUrl(openedUrl);
    return kStatusOk;
  });
}

std::int32_t SUBContainer::lookupMimeType(String<unsigned char>& mimeType) {
  const auto found = mimeTypes.find(mimeType);
  return found == mimeTypes.end() ? kMimeTypeNotTaken : found->second;
}

std::uint32_t SUBContainer::getMimeTypeCount() { return static_cast<std::uint32_t>(mimeTypes.size()); }

String<unsigned char>* SUBContainer::getMimeTypeInto(String<unsigned char>* result, std::uint32_t index) {
  return buildResult(result, [&] {
    if (index >= mimeTypes.size()) return String<unsigned char>::fromView("");
    return String<unsigned char>(std::next(mimeTypes.begin(), index)->first);
  });
}

std::int32_t SUBContainer::getMimeTypePriority(std::uint32_t index) {
  if (index >= mimeTypes.size()) return 0;
  return std::next(mimeTypes.begin(), index)->second;
}

char* SUBContainer::getFormatCode(char* code) {
  std::memcpy(code, kFormatCodeUtf8.data(), kFormatCodeUtf8.size());
  code[kFormatCodeUtf8.size()] = '\0';
  return code;
}

}  // namespace Kelvo
