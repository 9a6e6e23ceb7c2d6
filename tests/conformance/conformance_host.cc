// A host as a third party builds one with the platform's own C++ compiler:
// no run-time library, no standard library, and its own declarations of the
// module's tables and records, written from their operation orders (it does
// not include the module's headers). It loads subcontainer.dll, drives one
// source through the whole lifecycle, checks every answer, and prints what
// it read as the reference host's "dump --format json" document.
//
//   conformance_host.exe MODULE URL SOURCE [CODEPAGE]
//
// URL is handed to the module; SOURCE is printed as the document's source.
// A failed check prints "conformance: ..." on standard error and exits 1.
// Built with SUB_MISALIGNED_CALLS (and a 16-byte stack alignment), every call
// into the module is made with the stack pointer at 4 mod 16.

typedef unsigned char u8;
// The host includes no headers at all, so it names its own integer widths here, and every record
// declared below is built from these names; the u64 fields of those records rely on long long
// being 64 bits.
typedef int i32;
typedef unsigned int u32;
typedef long long i64;
typedef unsigned long long u64;
// __SIZE_TYPE__ is predefined by the compiler, so size_t matches what operator new and memcpy take
// without including <cstddef>.
typedef __SIZE_TYPE__ size_t;

extern "C" {
// Windows API functions declared by hand with their stdcall convention, since no Windows header is
// included; ExitProcess ends the run both from fail and from the entry point.
__declspec(dllimport) void __stdcall ExitProcess(u32 code);
__declspec(dllimport) void* __stdcall LoadLibraryA(const char* name);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) i32 __stdcall FreeLibrary(void* module);
__declspec(dllimport) char* __stdcall GetCommandLineA();
__declspec(dllimport) void* __stdcall GetProcessHeap();
__declspec(dllimport) void* __stdcall GetStdHandle(u32 which);
__declspec(dllimport) void* __stdcall HeapAlloc(void* heap, u32 flags, size_t size);
__declspec(dllimport) i32 __stdcall HeapFree(void* heap, u32 flags, void* block);
__declspec(dllimport) i32 __stdcall WriteFile(void* file, const void* data, u32 size, u32* written, void* overlapped);

// What the compiler may call without a run-time library.
int _fltused = 0;
// Without a run-time library, memcpy and memset have to be defined here, because the compiler may
// emit calls to them for copies and clears of whole records such as Chunk and Arguments; both are
// plain byte loops.
void* memcpy(void* to, const void* from, size_t size) {
  u8* t = static_cast<u8*>(to);
  const u8* f = static_cast<const u8*>(from);
  for (size_t i = 0; i < size; ++i) t[i] = f[i];
  return to;
}
// As in the standard memset, value is cut down to its low byte before it is stored.
void* memset(void* to, int value, size_t size) {
  u8* t = static_cast<u8*>(to);
  for (size_t i = 0; i < size; ++i) t[i] = static_cast<u8>(value);
  return to;
}
// Reached if a pure slot of one of the host's own abstract classes is ever called; it exits with
// code 3, which keeps it apart from the exit code 1 that fail uses.
int _purecall() {
  ExitProcess(3);
  return 0;
}
}

// Every allocation goes to the process heap; a request for 0 bytes asks HeapAlloc for 1 so a
// zero-size new still gets its own block.
void* operator new(size_t size) { return HeapAlloc(GetProcessHeap(), 0, size == 0 ? 1 : size); }
// Deleting null does nothing, as the language requires, so callers such as Text::append can free a
// buffer that was never allocated.
void operator delete(void* block) noexcept {
  if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}
// The sized and array forms all route to the same heap, so any block from any form of new can be
// freed by any form of delete.
void operator delete(void* block, size_t) noexcept { operator delete(block); }
void* operator new[](size_t size) { return operator new(size); }
void operator delete[](void* block) noexcept { operator delete(block); }
// Placement new, defined here because <new> is not included.
void* operator new(size_t, void* at) noexcept { return at; }

// A wrapper over the builtin, so the layout assertions below can take field offsets without
// <cstddef>.
#define OFFSET_OF(type, field) __builtin_offsetof(type, field)

namespace {

// ---- Output ---------------------------------------------------------------

struct Text {
  // A growable byte buffer with no terminator: size counts the bytes in use and room counts the
  // bytes allocated.
  char* data = nullptr;
  u32 size = 0;
  u32 room = 0;

  void append(const char* bytes, u32 count) {
    if (size + count > room) {
      // The first block is 4096 bytes, and each later one doubles until the text fits; for
      // example, with room 4096, size 4000 and count 200, grown becomes 8192.
      u32 grown = room == 0 ? 4096 : room * 2;
      while (grown < size + count) grown *= 2;
      char* bigger = static_cast<char*>(operator new(grown));
      if (size != 0) memcpy(bigger, data, size);
      // On the first growth, data is still null, and operator delete ignores null.
      operator delete(data);
      data = bigger;
      room = grown;
    }
    memcpy(data + size, bytes, count);
    size += count;
  }
  // Counts up to the terminator, which is not copied into the buffer.
  void append(const char* zeroTerminated) {
    u32 count = 0;
    while (zeroTerminated[count] != 0) ++count;
    append(zeroTerminated, count);
  }
  // Digits are produced least significant first into digits, then appended in reverse order; for
  // example, 305 yields '5','0','3' and prints "305". The do-while makes a value of 0 print "0".
  void appendNumber(u64 value) {
    char digits[24];
    u32 count = 0;
    u32 low = static_cast<u32>(value);  // the numbers printed fit 32 bits (checked by the callers)
    do {
      digits[count++] = static_cast<char>('0' + low % 10);
      low /= 10;
    } while (low != 0);
    while (count > 0) append(&digits[--count], 1);
  }
  // A JSON string as the reference host writes it: the two-letter escapes,
  // other control characters as \u00xx, everything else as it is.
  void appendJson(const char* bytes, u32 count) {
    static const char kHex[] = "0123456789abcdef";
    append("\"");
    for (u32 i = 0; i < count; ++i) {
      const u8 c = static_cast<u8>(bytes[i]);
      switch (c) {
        case '"':
          append("\\\"");
          break;
        case '\\':
          append("\\\\");
          break;
        case '\b':
          append("\\b");
          break;
        case '\t':
          append("\\t");
          break;
        case '\n':
          append("\\n");
          break;
        case '\f':
          append("\\f");
          break;
        case '\r':
          append("\\r");
          break;
        default:
          if (c < 0x20) {
            const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            append(escape, 6);
          } else {
            append(&bytes[i], 1);
          }
      }
    }
    append("\"");
  }
};

// The whole buffer goes out in a single WriteFile call to the handle that GetStdHandle gives for
// the requested stream.
void writeOut(u32 handle, const Text& text) {
  u32 written = 0;
  WriteFile(GetStdHandle(handle), text.data, text.size, &written, nullptr);
}
// GetStdHandle takes these negative selectors as unsigned values, so they are stored as u32 here.
constexpr u32 kStandardOutput = static_cast<u32>(-11);
constexpr u32 kStandardError = static_cast<u32>(-12);

// The message is built in a Text on the heap, written to standard error, and then the process
// exits with code 1.
[[noreturn]] void fail(const char* what) {
  Text message;
  message.append("conformance: ");
  message.append(what);
  message.append("\n");
  writeOut(kStandardError, message);
  ExitProcess(1);
  // The hand-written ExitProcess declaration does not say it never returns, so this loop is what
  // lets fail keep its [[noreturn]] promise.
  for (;;) {
  }
}

void check(bool holds, const char* what) {
  if (!holds) fail(what);
}

// a comes with an explicit length and b is zero-terminated. The lengths are compared first, so a
// prefix does not match: "UTF" with length 3 against "UTF8" gives false.
bool sameText(const char* a, u32 aLength, const char* b) {
  u32 bLength = 0;
  while (b[bLength] != 0) ++bLength;
  if (aLength != bLength) return false;
  for (u32 i = 0; i < aLength; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

#if defined(SUB_MISALIGNED_CALLS)
// Built so that every function keeps its calls 16-byte steps apart from its
// caller's, and run from a call made at 4 mod 16, every call here is made at
// 4 mod 16. A probe called like any other operation confirms it: called at
// 4 mod 16, its entry is at 0 and its saved frame pointer at 12 mod 16.
__attribute__((noinline)) void checkCallAlignment() {
  // Converting the frame address to u32 assumes 32-bit pointers, which the i386 assembly at the
  // end of the file also requires.
  const auto frame = reinterpret_cast<u32>(__builtin_frame_address(0));
  check((frame & 15) == 12, "a call into the module was not made with the stack at 4 mod 16");
}
#else
// Without SUB_MISALIGNED_CALLS the probe is empty, so every call site in drive reduces to the
// plain call into the module.
void checkCallAlignment() {}
#endif

// ---- The framework's types as this host declares them ---------------------

// One allocator table for every element type: destructor, allocate, deallocate.
class StandardAllocator {
 public:
  // The declaration order fixes the table: the destructor first, then allocate, then deallocate.
  // Strings coming from the module call allocate and deallocate through these positions.
  virtual ~StandardAllocator() {}
  virtual void* allocate(u32 count) = 0;
  virtual void deallocate(void* block) = 0;
};

// The host's own allocator, over the process heap; it counts what it frees.
class HostAllocator final : public StandardAllocator {
 public:
  // count goes straight to operator new as a byte count; String passes its length plus one for the
  // terminator.
  void* allocate(u32 count) override {
    ++allocations;
    return operator new(count);
  }
  void deallocate(void* block) override {
    // Only non-null frees are counted, so the test of accepts sees exactly one more release for
    // the single string it hands over.
    if (block != nullptr) ++releases;
    operator delete(block);
  }
  u32 allocations = 0;
  u32 releases = 0;
};

// A global because the default constructor of String has to find an allocator; drive points it at
// its own HostAllocator before it builds any String.
HostAllocator* gAllocator = nullptr;

// Each string carries the allocator that made its characters, so whichever side destroys it frees
// the characters through that same allocator, whether it is the host's or the module's.
struct String {
  char* chars;
  u32 length;
  StandardAllocator* allocator;

  // A default-built string has null chars and length 0, which is the form getUrl must return
  // before open.
  String() : chars(nullptr), length(0), allocator(gAllocator) {}
  // The terminator is copied too, while length leaves it out; for example, "en-GB" gets length 5
  // and a 6-byte block.
  explicit String(const char* text) : String() {
    while (text[length] != 0) ++length;
    chars = static_cast<char*>(allocator->allocate(length + 1));
    memcpy(chars, text, length + 1);
  }
  // Copying is disabled, so two Strings never free the same characters. Because String has a
  // destructor and no copy, a String returned from a table slot comes back through a hidden result
  // pointer, built by the callee in the caller's storage.
  String(const String&) = delete;
  // For strings returned by the module, this frees through the module's allocator, not the host's;
  // drive checks that getMimeType's strings carry it.
  ~String() {
    if (chars != nullptr) allocator->deallocate(chars);
  }
  // Null chars compare as the empty text, so an unfilled string passes is("").
  bool is(const char* text) const { return sameText(chars == nullptr ? "" : chars, length, text); }
};

// A singly linked node; the last node's nextNode is null.
struct Node64 {
  u64 value;
  Node64* nextNode;
};

template <typename NodeType>
struct List {
  // The destructor walks from head, reading each nextNode before freeing the node, and frees every
  // node through the list's own allocator; the values held in the nodes are not freed.
  NodeType* head;
  NodeType* tail;
  u32 nodeCount;
  StandardAllocator* allocator;
  ~List() {
    for (NodeType* node = head; node != nullptr;) {
      NodeType* next = node->nextNode;
      allocator->deallocate(node);
      node = next;
    }
  }
};

class RectInt {
 public:
  virtual ~RectInt() {}
  // The integer rectangle's bounds are inclusive: left 0 and right 639 give a width of 640.
  virtual i32 width() const { return right - left + 1; }
  virtual i32 height() const { return bottom - top + 1; }
  i32 left, top, right, bottom;
};
class RectFloat {
 public:
  virtual ~RectFloat() {}
  // The floating-point rectangle's width and height are plain differences, with no plus one.
  virtual double width() const { return right - left; }
  virtual double height() const { return bottom - top; }
  double left, top, right, bottom;
};
class ImageProperties {
 public:
  virtual ~ImageProperties() {}
  // Fields named by position only; takeChunk and the getProperties check read width, height and
  // the three factors at these offsets.
  i32 width, height, factorA, factorB, factorC;
  RectFloat area;
  RectInt pixelArea;
  i32 mode;
  bool flag;
};
class AudioProperties {
 public:
  virtual ~AudioProperties() {}
  i32 valueA, valueB;
};

class Setting {
 public:
  virtual ~Setting() {}
  // kind comes first, after the table pointer, and then the two strings; getSetting compares group
  // and name as text.
  i32 kind;
  String group;
  String name;
};

// The threading library's recursive mutex on this platform: owning thread,
// recursion count, and a timed mutex of a count and an event handle.
struct RecursiveMutex {
  // Only laid out here, never used by the host; its 16 bytes place auxText where the module puts
  // it.
  u32 owningThread;
  u32 recursionCount;
  u32 count;
  void* event;
};

class MediaBuffer;

class IBufferAllocator {
 public:
  virtual ~IBufferAllocator() {}
  // Takes a String by value; the test counts the host allocator's releases across this one call to
  // see the handed-over string freed.
  virtual bool accepts(String value) = 0;
  virtual void setOption(i32 value) = 0;
  virtual MediaBuffer* acquire(u32 a, u32 b, u32 c) = 0;
  virtual void releaseBuffer(MediaBuffer* buffer) = 0;
  i32 option;
};

class MediaBuffer {
 public:
  virtual ~MediaBuffer() {}
  // The host calls only lockData, unlockData and dispose through this table, but every slot must
  // be declared so that those three land at the module's positions.
  virtual void setBuffer(u8* payload, u32 size) = 0;
  virtual void dispose() = 0;
  virtual u8* lockData() = 0;
  virtual void unlockData() = 0;
  virtual void lock() = 0;
  virtual void unlock() = 0;
  // dataLength is the count of valid bytes in payload, and bufferSize the size of its block;
  // takeChunk requires dataLength to be no larger than bufferSize.
  u32 dataLength;
  u32 bufferSize;
  u8* payload;
  RecursiveMutex mutex;
  // The module hands this over as a non-null, empty, zero-terminated string, unlike a
  // default-built String, whose chars are null.
  String auxText;
};

class MediaChunk : public MediaBuffer {
 public:
  // The chunk's own fields follow everything in MediaBuffer, so a wrong size anywhere in
  // MediaBuffer would move every field below.
  u32 timestamp;
  u32 duration;
  // Both words must read 0 on every chunk; takeChunk checks this as a layout probe.
  u32 reserved[2];
  IBufferAllocator* allocator;
  ImageProperties imageProperties;
  AudioProperties audioProperties;
};

// ---- The host's objects and records ---------------------------------------

class Plugin;
class StreamInterface;

// 8 + 4 + 4 + 4 = 20 bytes, the same number the module reports in recordSize for the stream's
// format.
struct StreamFormat {
  char code[8];
  u32 recordSize;
  u32 unitSize;
  u32 flags;
};

// reserved is passed as 0, and url points at a host String that must outlive open, because getUrl
// later returns that same text.
struct SourceDescriptor {
  u32 reserved;
  String* url;
};

struct SettingValue {
  // The type tag in use here: 0 leaves the setting unset, 1 carries boolean, and 11 carries text;
  // payload starts after the seven unused bytes.
  u8 type;
  u8 unused[7];
  union {
    u8 boolean;
    struct {
      i32 first;
      i32 second;
    } ratio;
    String* text;
  } payload;
};

// No virtual destructor, so isFormatSupported takes the very first slot of this table.
class PluginHost {
 public:
  virtual bool isFormatSupported(String& format) = 0;
  virtual void pluginDestroying(Plugin* plugin) = 0;
  virtual void pluginDestroyed(Plugin* plugin) = 0;
};

// Host's second base: the pointer handed to attach is adjusted to this subobject, and the module
// calls through its separate table.
class ContainerOwner {
 public:
  virtual u64 newIdentifier() = 0;
  // Returned through a hidden result pointer, since String is not trivially copyable; the module
  // must destroy the result through the host allocator it carries.
  virtual String getPreferredLanguage() = 0;
  virtual void getSetting(Setting& setting, SettingValue* value) = 0;
  virtual void streamAdded(StreamInterface* stream) = 0;
  virtual void streamRemoved(u64 streamId) = 0;
  virtual void selectStream(u64 streamId, u32 flag) = 0;
};

// A single slot with no destructor; the stream asks for the time through it when it decides what
// is due.
class MediaClock {
 public:
  virtual i32 getMediaTime() = 0;
};

// probe reports each format it recognises through append; Formats only counts the calls.
class FormatList {
 public:
  virtual void append(const StreamFormat& format) = 0;
};

// ---- The module's tables ----------------------------------------------------

class Plugin {
 public:
  // The destructor takes the first position, so the reference-counting slots follow it in this
  // order.
  virtual ~Plugin() {}
  virtual i32 addReference() = 0;
  virtual i32 releaseReference() = 0;
  virtual i32 getReferenceCount() = 0;
  virtual i32 getReservedValue() = 0;
  virtual PluginHost* getHost() = 0;
  // On refusal, *interfaceOut must be set to null; drive presets it to non-null to tell a cleared
  // pointer from one that was never written.
  virtual u32 queryInterface(String& id, void** interfaceOut) = 0;
};

// Same shape as Node64, but the value is a stream pointer; getLinkedStreams returns a list of
// these.
struct NodePointer {
  StreamInterface* value;
  NodePointer* nextNode;
};

// Declaration order is slot order, and drive calls each slot in turn, so a misplaced slot shows up
// as a wrong answer or a failed check.
class ContainerInterface {
 public:
  virtual ~ContainerInterface() {}
  virtual void attach(ContainerOwner* owner, u64 containerId) = 0;
  virtual bool probe(SourceDescriptor* source, u32 a, u32 b, FormatList* formats) = 0;
  virtual void parserHookA(u32 value) = 0;
  virtual u32 parserHookB(u32 value) = 0;
  virtual u32 open(SourceDescriptor* source) = 0;
  virtual String getUrl() = 0;
  virtual u64 getContainerId() = 0;
  virtual u32 getValuePair(u32* first, u32* second) = 0;
  virtual u32 containerReserved() = 0;
  virtual List<Node64> getPresentations() = 0;
  virtual String getPresentationName(u64 presentation) = 0;
  virtual u32 activatePresentation(u64 presentation) = 0;
  // With skip true, the streams are left in place; with false, each is removed, and the owner
  // hears streamRemoved.
  virtual u32 closeStreams(bool skip) = 0;
  virtual u32 getSourceSize(u64* size) = 0;
  virtual i32 lookupMimeType(String& mimeType) = 0;
  virtual u32 getMimeTypeCount() = 0;
  virtual String getMimeType(u32 index) = 0;
  virtual i32 getMimeTypePriority(u32 index) = 0;
};

// After the table pointer come plain fields that the host reads directly: containerId must equal
// the attached identifier, and streamId must fit in 32 bits.
class StreamInterface {
 public:
  virtual ~StreamInterface() {}
  virtual u32 reservedA() = 0;
  virtual void getValuePair(u32* first, u32* second) = 0;
  // Fills host-built Strings, and the copies must be made through each String's own allocator,
  // here the host's.
  virtual bool getStreamInfo(String* name, String* language, String* region, u32 unused) = 0;
  virtual StreamFormat* getStreamFormat() = 0;
  virtual ImageProperties* getProperties() = 0;
  virtual u32 getStreamType() = 0;
  virtual u32 getStreamTag() = 0;
  virtual List<NodePointer> getLinkedStreams(u32 mask) = 0;
  virtual u32 setClock(MediaClock* clock) = 0;
  virtual u32 resetPosition() = 0;
  virtual u32 findNextTime(u32 unused, u32 time, u32* result) = 0;
  virtual u32 seekStream(u32 time, u32* result, u32 flags) = 0;
  virtual u32 reservedB() = 0;
  // kOk with a null chunk means the end of the stream; kNotYet with a null chunk means nothing is
  // due yet at the clock's time.
  virtual u32 readStream(MediaChunk** chunk) = 0;
  virtual u32 getCurrentTime() = 0;
  virtual bool getStateFlag() = 0;
  virtual bool setRate(i32 rate) = 0;
  virtual i32 getRate() = 0;
  virtual bool setValueA(u32 value) = 0;
  virtual u32 getValueA() = 0;
  virtual void setValueB(u32 value) = 0;
  virtual u32 getValueB() = 0;
  virtual bool queryContainerOption(u32 option) = 0;

  // streamNumber is never read here; it only fixes where containerId and streamId fall.
  i32 streamNumber;
  u64 containerId;
  u64 streamId;
};

using List64 = List<Node64>;
// Each entry of the included layout table becomes a static_assert, so a declared record whose
// offset or size disagrees stops the build, and the message names the record and field.
#define SUB_FIELD(record, field, offset) \
  static_assert(OFFSET_OF(record, field) == (offset), #record "::" #field " is not at " #offset);
// Both macros are undefined right after the include, so their names stay local to the layout
// table.
#define SUB_SIZE(record, size) static_assert(sizeof(record) == (size), #record " is not " #size " bytes");
#include "boundary_layout.inc"
#undef SUB_FIELD
#undef SUB_SIZE

// Status values as this host compares them; kNoInterface is what queryInterface returns for an
// unknown identifier.
constexpr u32 kOk = 0;
constexpr u32 kNoInterface = 3;
constexpr u32 kFailure = 0x80100001u;
// Returned by readStream when nothing is due yet, and by setClock when it is given no clock.
constexpr u32 kNotYet = 0xFFFFFFFFu;
// All ones, marking the presentation and the selected stream as not known yet.
constexpr u64 kNoIdentifier = ~0ull;

// ---- The host's side --------------------------------------------------------

class Host final : public PluginHost, public ContainerOwner {
 public:
  // Only the exact text "UTF8" is accepted, case included.
  bool isFormatSupported(String& format) override { return format.is("UTF8"); }
  // Records the object being destroyed; a second notification fails the run, so destruction may be
  // announced only once.
  void pluginDestroying(Plugin* plugin) override {
    check(destroyingSeen == nullptr, "pluginDestroying came twice");
    destroyingSeen = plugin;
  }
  // Requires pluginDestroying to have come first for the same object, which fixes the order of the
  // two notifications.
  void pluginDestroyed(Plugin* plugin) override {
    check(destroyingSeen == plugin, "pluginDestroyed without pluginDestroying for the same object");
    destroyedSeen = plugin;
  }

  // Starts from 1, because lastIdentifier begins at 0; drive takes the first identifier for the
  // container.
  u64 newIdentifier() override { return ++lastIdentifier; }
  // Counted because activatePresentation must ask exactly once.
  String getPreferredLanguage() override {
    ++languageQueries;
    return String("en-GB");
  }
  // Each of the three known settings sets one bit: OverrideEmbedded sets 1, Name sets 2 and Ratio
  // sets 4, so 1|2|4 = 7 after open shows each was asked. Ratio and an unset code page stay type
  // 0; any other setting fails.
  void getSetting(Setting& setting, SettingValue* value) override {
    check(setting.kind == 4, "a setting of another kind than 4 was asked");
    value->type = 0;
    if (setting.group.is("CodePage") && setting.name.is("OverrideEmbedded")) {
      value->type = 1;
      value->payload.boolean = 0;
      settingsAsked |= 1;
    } else if (setting.group.is("CodePage") && setting.name.is("Name")) {
      settingsAsked |= 2;
      if (codepage != nullptr) {
        value->type = 11;
        // Lends a pointer to drive's own codepage String, which lives until drive returns; the
        // module reads it in place.
        value->payload.text = codepage;
      }
    } else if (setting.group.is("FrameRate") && setting.name.is("Ratio")) {
      settingsAsked |= 4;
    } else {
      fail("an unknown setting was asked");
    }
  }
  void streamAdded(StreamInterface* stream) override {
    // Room for four streams; a fifth announcement fails instead of writing past the array.
    check(streamCount < 4, "too many streams announced");
    streams[streamCount++] = stream;
  }
  void streamRemoved(u64 streamId) override {
    (void)streamId;
    ++streamsRemoved;
  }
  // Only flag 1 is accepted; the stream identifier is kept so drive can match it to the first
  // announced stream.
  void selectStream(u64 streamId, u32 flag) override {
    check(flag == 1, "selectStream without flag 1");
    selected = streamId;
  }

  String* codepage = nullptr;
  u64 lastIdentifier = 0;
  u32 languageQueries = 0;
  u32 settingsAsked = 0;  // a bit for each of the three settings
  StreamInterface* streams[4] = {};
  u32 streamCount = 0;
  u32 streamsRemoved = 0;
  u64 selected = kNoIdentifier;
  Plugin* destroyingSeen = nullptr;
  Plugin* destroyedSeen = nullptr;
};

class Formats final : public FormatList {
 public:
  void append(const StreamFormat&) override { ++appended; }
  u32 appended = 0;
};

// Jumps to wherever the next entry is due; never goes back.
class SteppingClock final : public MediaClock {
 public:
  // readForward moves now forward, and the reverse pass sets it to the largest i32.
  i32 getMediaTime() override { return now; }
  i32 now = 0;
};

// A host-owned copy of one chunk: text holds length bytes from operator new, independent of the
// module's buffer.
struct Chunk {
  u32 timestamp;
  u32 duration;
  char* text;
  u32 length;
};

struct Chunks {
  Chunk* items = nullptr;
  u32 count = 0;
  u32 room = 0;
  // Growth goes 16, 32, 64 entries; a plain byte copy is enough because Chunk holds only numbers
  // and a pointer.
  void add(const Chunk& chunk) {
    if (count == room) {
      const u32 grown = room == 0 ? 16 : room * 2;
      Chunk* bigger = static_cast<Chunk*>(operator new(grown * sizeof(Chunk)));
      if (count != 0) memcpy(bigger, items, count * sizeof(Chunk));
      operator delete(items);
      items = bigger;
      room = grown;
    }
    items[count++] = chunk;
  }
};

// Takes a chunk's fields where this platform's layout puts them, its text
// through lockData/unlockData, checks the defaults of its records, and gives
// it back through its own table.
Chunk takeChunk(MediaChunk* chunk) {
  // Timestamp and duration are copied before lockData, straight from the offsets this host
  // declares.
  Chunk taken{chunk->timestamp, chunk->duration, nullptr, 0};
  check(chunk->dataLength <= chunk->bufferSize, "a chunk's data length exceeds its block");
  // The defaults checked here are layout probes: if MediaChunk's fields were misplaced, these
  // reads would land on other bytes, and, for example, factorA would not read 1.
  check(chunk->reserved[0] == 0 && chunk->reserved[1] == 0, "a chunk's reserved words are not 0");
  check(chunk->imageProperties.width == 0 && chunk->imageProperties.factorA == 1 &&
            chunk->imageProperties.factorC == 1 && chunk->imageProperties.pixelArea.right == 0 &&
            chunk->imageProperties.mode == 0 && !chunk->imageProperties.flag,
        "a chunk's image properties are not where this host reads them");
  check(chunk->audioProperties.valueA == 0 && chunk->audioProperties.valueB == 0,
        "a chunk's audio properties are not where this host reads them");
  check(chunk->auxText.chars != nullptr && chunk->auxText.chars[0] == 0 && chunk->auxText.length == 0,
        "a chunk's auxiliary text is not an empty string");
  checkCallAlignment();
  // The data pointer is used only between lock and unlock, and dataLength is read while the lock
  // is held.
  const u8* data = chunk->lockData();
  taken.length = chunk->dataLength;
  // One extra byte, so a chunk of length 0 still gets its own block, which the caller later frees.
  taken.text = static_cast<char*>(operator new(taken.length + 1));
  if (taken.length != 0) memcpy(taken.text, data, taken.length);
  checkCallAlignment();
  // Unlocked before returning; disposal is left to the caller, which must not touch the chunk
  // afterwards.
  chunk->unlockData();
  return taken;
}

// Gives the chunk back through its own table; the pointer is dead after this call.
void disposeChunk(MediaChunk* chunk) {
  checkCallAlignment();
  chunk->dispose();
}

// Reads the stream forward as the reference host's dump does.
void readForward(StreamInterface* stream, SteppingClock& clock, Chunks& chunks) {
  // Reads until readStream answers kOk with no chunk. On kNotYet the clock jumps straight to the
  // next due time instead of stepping.
  for (;;) {
    // Captured before the read, so the search below starts from the time the read itself saw.
    const i32 now = clock.now;
    MediaChunk* chunk = nullptr;
    checkCallAlignment();
    const u32 status = stream->readStream(&chunk);
    if (status == kOk) {
      if (chunk == nullptr) return;
      chunks.add(takeChunk(chunk));
      disposeChunk(chunk);
      continue;
    }
    check(status == kNotYet && chunk == nullptr, "readStream failed");
    u32 next = 0;
    checkCallAlignment();
    // Adding in i64 keeps now + 501 from overflowing an i32 when now is near its top.
    check(stream->findNextTime(0, static_cast<u32>(static_cast<i64>(now) + 501), &next) == kOk, "findNextTime failed");
    // The clock is set 500 before the entry the search found; for example, a next time of 2000
    // sets the clock to 1500.
    const i64 due = static_cast<i64>(next) - 500;
    // A due time beyond the largest i32 cannot be put on the clock, so the forward read stops
    // there.
    if (due > 0x7FFFFFFF) return;
    // Requiring due to be later than now makes the clock strictly increase, so the loop cannot
    // spin on one time.
    check(due > now, "nothing due but no later entry");
    clock.now = static_cast<i32>(due);
  }
}

// Up to eight words, each pointing into the command-line buffer itself, which splitCommandLine
// rewrites in place.
struct Arguments {
  char* words[8];
  u32 count = 0;
};

// Words are separated by spaces or tabs; a double quote toggles quoting and is dropped, and
// backslashes have no special meaning. For example, x "a b" y gives x, a b and y.
Arguments splitCommandLine(char* line) {
  Arguments arguments;
  char* at = line;
  while (*at != 0 && arguments.count < 8) {
    while (*at == ' ' || *at == '\t') ++at;
    if (*at == 0) break;
    char* start = at;
    char* out = at;
    bool quoted = false;
    // out never runs ahead of at, because dropping quotes only moves the kept bytes backwards, so
    // rewriting the buffer in place is sound.
    while (*at != 0 && (quoted || (*at != ' ' && *at != '\t'))) {
      if (*at == '"') {
        quoted = !quoted;
      } else {
        *out++ = *at;
      }
      ++at;
    }
    // The separator is skipped before the terminator is written, because out may sit exactly on
    // that separator.
    if (*at != 0) ++at;
    *out = 0;
    arguments.words[arguments.count++] = start;
  }
  return arguments;
}

using GetPluginFn = i32 (*)(PluginHost* host, Plugin** pluginOut);

// Only the first chunk's object is opened without a leading comma; the indentation matches the
// reference dump's.
void appendChunkJson(Text& out, const Chunk& chunk, bool first) {
  out.append(first ? "\n        {\n          \"timestamp\": " : ",\n        {\n          \"timestamp\": ");
  out.appendNumber(chunk.timestamp);
  out.append(",\n          \"duration\": ");
  out.appendNumber(chunk.duration);
  out.append(",\n          \"text\": ");
  out.appendJson(chunk.text, chunk.length);
  out.append("\n        }");
}

// Runs every check in a fixed order and returns 0 only when all passed, since any failed check
// leaves through fail. The allocator lives in this frame, so every String must be gone before
// drive returns.
i32 drive() {
  checkCallAlignment();
  HostAllocator allocator;
  gAllocator = &allocator;
  // Word 0 is the program itself, so MODULE, URL and SOURCE make four words, and CODEPAGE a fifth.
  Arguments arguments = splitCommandLine(GetCommandLineA());
  check(arguments.count == 4 || arguments.count == 5, "usage: conformance_host MODULE URL SOURCE [CODEPAGE]");
  // Built even when absent, as an empty string, but handed to the host only when a fifth word was
  // given.
  String codepage(arguments.count == 5 ? arguments.words[4] : "");

  void* module = LoadLibraryA(arguments.words[1]);
  check(module != nullptr, "cannot load the module");
  const auto getPlugin = reinterpret_cast<GetPluginFn>(GetProcAddress(module, "_getPlugin"));
  check(getPlugin != nullptr, "the module exports no _getPlugin");

  Host host;
  if (arguments.count == 5) host.codepage = &codepage;
  Plugin* plugin = nullptr;
  checkCallAlignment();
  // _getPlugin must answer 0 and produce an object.
  check(getPlugin(&host, &plugin) == 0 && plugin != nullptr, "_getPlugin made no object");

  // The plug-in table, slot by slot.
  checkCallAlignment();
  // The count must go 1, then 2, then back to 1, and the object must survive the balanced pair
  // without any notification to the host.
  check(plugin->getReferenceCount() == 1, "getReferenceCount is not 1");
  checkCallAlignment();
  check(plugin->addReference() == 2, "addReference did not answer 2");
  checkCallAlignment();
  check(plugin->releaseReference() == 1, "releaseReference did not answer 1");
  check(host.destroyingSeen == nullptr, "the plug-in object went away early");
  checkCallAlignment();
  check(plugin->getReservedValue() == 0, "getReservedValue is not 0");
  checkCallAlignment();
  check(plugin->getHost() == static_cast<PluginHost*>(&host), "getHost is not the host");
  // Preset to a non-null value, so the refusal must actively clear it.
  void* found = &host;
  {
    String other("velmora.interface.component");
    checkCallAlignment();
    check(plugin->queryInterface(other, &found) == kNoInterface && found == nullptr,
          "another interface was not refused");
  }
  String containerId("velmora.interface.container");
  checkCallAlignment();
  check(plugin->queryInterface(containerId, &found) == kOk && found != nullptr, "no container interface");
  auto* container = static_cast<ContainerInterface*>(found);

  // The container table.
  // The container's identifier is the owner's first, as the reference host hands it.
  const u64 attachedId = host.newIdentifier();
  checkCallAlignment();
  // Passing &host converts it to its ContainerOwner base, so the module gets the second table's
  // address.
  container->attach(&host, attachedId);
  checkCallAlignment();
  check(container->getContainerId() == attachedId, "getContainerId is not the attached identifier");
  // Both preset to 7, so answers of 0 prove that the slot wrote both of them.
  u32 first = 7;
  u32 second = 7;
  checkCallAlignment();
  check(container->getValuePair(&first, &second) == kOk && first == 0 && second == 0, "getValuePair");
  checkCallAlignment();
  check(container->containerReserved() == 0, "containerReserved is not 0");
  checkCallAlignment();
  container->parserHookA(0);
  checkCallAlignment();
  check(container->parserHookB(0) == kFailure, "parserHookB did not fail");
  {
    checkCallAlignment();
    const String empty = container->getUrl();
    check(empty.chars == nullptr && empty.length == 0, "getUrl before open is not null");
  }
  checkCallAlignment();
  check(container->getMimeTypeCount() == 2, "getMimeTypeCount is not 2");
  // Index 2 is past the two mime types: it must give an empty string and priority 0, while indexes
  // 0 and 1 give priority 1.
  const char* const mimeTypes[] = {"text/x-sub", "text/plain", ""};
  for (u32 index = 0; index < 3; ++index) {
    checkCallAlignment();
    const String mimeType = container->getMimeType(index);
    check(mimeType.is(mimeTypes[index]), "getMimeType answered another type");
    // The module's strings carry its own allocator, so destroying mimeType at the end of each pass
    // frees through the module.
    check(mimeType.allocator != &allocator, "getMimeType's string is not on the module's allocator");
    checkCallAlignment();
    check(container->getMimeTypePriority(index) == (index < 2 ? 1 : 0), "getMimeTypePriority");
  }
  {
    String subtitle("text/x-sub");
    String upper("TEXT/X-SUB");
    checkCallAlignment();
    // An exact match answers 1; the same text in capitals answers -1.
    check(container->lookupMimeType(subtitle) == 1, "lookupMimeType of text/x-sub is not 1");
    checkCallAlignment();
    check(container->lookupMimeType(upper) == -1, "lookupMimeType is not case-sensitive");
  }

  String url(arguments.words[2]);
  SourceDescriptor source{0, &url};
  Formats formats;
  checkCallAlignment();
  // probe's answer is only written into the document, not checked.
  const bool probe = container->probe(&source, 0, 0, &formats);
  checkCallAlignment();
  check(container->open(&source) == kOk, "open failed");
  check(host.settingsAsked == 7, "open did not ask the three settings");
  {
    checkCallAlignment();
    const String opened = container->getUrl();
    check(opened.is(arguments.words[2]), "getUrl is not the opened URL");
  }
  u64 size = 0;
  checkCallAlignment();
  check(container->getSourceSize(&size) == kOk && size != 0, "getSourceSize failed");

  u64 presentation = kNoIdentifier;
  {
    checkCallAlignment();
    // The list frees its node at the end of this block, so the identifier is copied out first.
    const List<Node64> presentations = container->getPresentations();
    check(presentations.nodeCount == 1 && presentations.head != nullptr && presentations.head == presentations.tail &&
              presentations.head->nextNode == nullptr,
          "getPresentations is not one presentation");
    presentation = presentations.head->value;
    check(presentation != kNoIdentifier, "the presentation has no identifier");
  }
  {
    checkCallAlignment();
    const String name = container->getPresentationName(presentation);
    check(name.is(""), "getPresentationName is not empty");
  }
  checkCallAlignment();
  // An identifier that is one past the presentation must be refused with kFailure before the real
  // one is activated.
  check(container->activatePresentation(presentation + 1) == kFailure, "another presentation was activated");
  checkCallAlignment();
  check(container->activatePresentation(presentation) == kOk, "activatePresentation failed");
  check(host.languageQueries == 1, "the preferred language was not asked once");
  check(host.streamCount == 1 && host.selected == host.streams[0]->streamId,
        "the stream was not announced and selected");
  StreamInterface* stream = host.streams[0];
  check(stream->containerId == attachedId, "the stream's container identifier is not where this host reads it");
  // Kept below 2^32 because appendNumber prints only the low 32 bits of the selected identifier,
  // which equals this streamId.
  check(stream->streamId < 0x100000000ull, "the stream identifier is out of range");

  // The stream table.
  String name;
  String language;
  String region;
  checkCallAlignment();
  check(stream->getStreamInfo(&name, &language, &region, 0), "getStreamInfo copied nothing");
  check(name.allocator == &allocator && name.chars != nullptr, "getStreamInfo's name is not on the host's allocator");
  checkCallAlignment();
  check(stream->reservedA() == 0 && stream->reservedB() == 0, "the reserved operations are not 0");
  checkCallAlignment();
  stream->getValuePair(&first, &second);
  check(first == 0 && second == 0, "the stream's getValuePair");
  checkCallAlignment();
  const StreamFormat* format = stream->getStreamFormat();
  check(sameText(format->code, 4, "UTF8") && format->code[4] == 0 && format->recordSize == 20 &&
            format->unitSize == 4 && format->flags == 0,
        "getStreamFormat");
  checkCallAlignment();
  const ImageProperties* properties = stream->getProperties();
  check(properties->width == 640 && properties->height == 480 && properties->factorB == 1, "getProperties");
  checkCallAlignment();
  check(stream->getStreamType() == 320 && stream->getStreamTag() == 0 && !stream->getStateFlag(), "stream type");
  {
    checkCallAlignment();
    const List<NodePointer> linked = stream->getLinkedStreams(0);
    check(linked.nodeCount == 0 && linked.head == nullptr, "getLinkedStreams is not empty");
  }
  checkCallAlignment();
  check(stream->setValueA(5) && stream->getValueA() == 5, "value A");
  checkCallAlignment();
  stream->setValueB(6);
  check(stream->getValueB() == 6, "value B");
  checkCallAlignment();
  check(!stream->queryContainerOption(1), "queryContainerOption");
  checkCallAlignment();
  // A null clock is refused with kNotYet before the real clock is set.
  check(stream->setClock(nullptr) == kNotYet, "setClock accepted no clock");
  SteppingClock clock;
  checkCallAlignment();
  check(stream->setClock(&clock) == kOk, "setClock failed");

  Chunks chunks;
  readForward(stream, clock, chunks);
  check(chunks.count != 0, "the stream gave no chunk");

  // A chunk's allocator refuses a string handed over by value and frees it.
  {
    checkCallAlignment();
    // Rewinds so that one chunk can be taken just to test its allocator's accepts slot.
    check(stream->seekStream(0, nullptr, 0) == kOk, "seekStream to the start failed");
    MediaChunk* chunk = nullptr;
    checkCallAlignment();
    check(stream->readStream(&chunk) == kOk && chunk != nullptr, "no chunk after seeking to the start");
    const u32 releasesBefore = allocator.releases;
    checkCallAlignment();
    check(!chunk->allocator->accepts(String("anything")), "accepts did not refuse");
    check(allocator.releases == releasesBefore + 1, "accepts did not free the string it was handed");
    disposeChunk(chunk);
  }

  // Seeking, searching, and reading backwards give the same chunks reversed.
  u32 at = 0;
  checkCallAlignment();
  check(stream->seekStream(0, &at, 0) == kOk && at == chunks.items[0].timestamp, "seekStream to the start");
  checkCallAlignment();
  check(stream->findNextTime(0, 0, &at) == kOk && at == chunks.items[0].timestamp, "findNextTime from 0");
  checkCallAlignment();
  // A null result pointer must be refused with kFailure.
  check(stream->findNextTime(0, 0, nullptr) == kFailure, "findNextTime without a result");
  checkCallAlignment();
  // A negative rate makes the following reads run backwards.
  check(stream->setRate(-1000) && stream->getRate() == -1000, "setRate(-1000)");
  checkCallAlignment();
  check(stream->seekStream(0xFFFFFFFFu, &at, 0) == kOk, "seekStream to the end backwards");
  // The clock is set as far forward as it goes, so no entry lies ahead of it during the reverse
  // read.
  clock.now = 0x7FFFFFFF;
  // Each reverse read is compared with the forward copy at back - 1; with three chunks, that is
  // items 2, 1 and 0 in turn.
  for (u32 back = chunks.count; back > 0; --back) {
    MediaChunk* chunk = nullptr;
    checkCallAlignment();
    check(stream->readStream(&chunk) == kOk && chunk != nullptr, "the reverse read ended early");
    const Chunk taken = takeChunk(chunk);
    disposeChunk(chunk);
    const Chunk& expected = chunks.items[back - 1];
    check(
        taken.timestamp == expected.timestamp && taken.duration == expected.duration && taken.length == expected.length,
        "the reverse read gave another chunk");
    for (u32 i = 0; i < taken.length; ++i) check(taken.text[i] == expected.text[i], "the reverse read's text differs");
    operator delete(taken.text);
  }
  {
    MediaChunk* chunk = nullptr;
    checkCallAlignment();
    check(stream->readStream(&chunk) == kOk && chunk == nullptr, "the reverse read did not end");
  }
  checkCallAlignment();
  // After the reverse read, the current time is the end of the first chunk: a timestamp of 1000
  // with a duration of 2000 gives 3000.
  check(stream->getCurrentTime() == chunks.items[0].timestamp + chunks.items[0].duration, "getCurrentTime");
  checkCallAlignment();
  check(stream->resetPosition() == kOk, "resetPosition");

  // Closing: the streams are removed, then deleted through their destructor slot.
  checkCallAlignment();
  check(container->closeStreams(true) == kOk && host.streamsRemoved == 0, "closeStreams(true) changed something");
  checkCallAlignment();
  check(container->closeStreams(false) == kOk && host.streamsRemoved == 1, "closeStreams(false)");
  checkCallAlignment();
  // delete goes through the destructor slot of the module's table, so the module's own code ends
  // and frees the stream.
  delete stream;

  // A second object deleted through its container table's destructor slot
  // goes whole and without notifications.
  {
    Plugin* other = nullptr;
    checkCallAlignment();
    // The second object must be distinct from the first, and its container is deleted directly
    // instead of through releaseReference.
    check(getPlugin(&host, &other) == 0 && other != nullptr && other != plugin, "a second _getPlugin");
    void* otherContainer = nullptr;
    checkCallAlignment();
    check(other->queryInterface(containerId, &otherContainer) == kOk, "the second object has no container");
    checkCallAlignment();
    delete static_cast<ContainerInterface*>(otherContainer);
    check(host.destroyingSeen == nullptr, "deleting through the table notified the host");
  }

  checkCallAlignment();
  // The last release must answer 0, and it alone must bring both host notifications for the first
  // object.
  check(plugin->releaseReference() == 0, "the last releaseReference did not answer 0");
  check(host.destroyingSeen == plugin && host.destroyedSeen == plugin, "the host did not hear of the destruction");

  // The document, as the reference host's dump writes it.
  Text out;
  // The document is built only after every check has passed, so a failed run writes nothing to
  // standard output.
  out.append("{\n");
  out.append("  \"source\": ");
  {
    u32 length = 0;
    while (arguments.words[3][length] != 0) ++length;
    out.appendJson(arguments.words[3], length);
  }
  out.append(probe ? ",\n  \"probe\": true,\n  \"streams\": [" : ",\n  \"probe\": false,\n  \"streams\": [");
  out.append("\n    {\n      \"id\": ");
  // The selected identifier is the stream's id, already known to fit the 32 bits that appendNumber
  // prints.
  out.appendNumber(host.selected);
  out.append(",\n      \"name\": ");
  out.appendJson(name.chars, name.length);
  out.append(",\n      \"language\": ");
  out.appendJson(language.chars, language.length);
  out.append(",\n      \"region\": ");
  out.appendJson(region.chars, region.length);
  out.append(",\n      \"selected\": true,\n      \"chunks\": [");
  for (u32 i = 0; i < chunks.count; ++i) appendChunkJson(out, chunks.items[i], i == 0);
  out.append("\n      ]\n    }\n  ]\n}\n");
  writeOut(kStandardOutput, out);
  return 0;
}

}  // namespace

#if defined(SUB_MISALIGNED_CALLS)
// Calls `body` with the stack pointer at 4 mod 16 at the call.
extern "C" i32 callMisaligned(i32 (*body)());
// Saves ebp, loads body from the first argument, rounds esp down to 16 and subtracts 12, so esp is
// 4 mod 16 at the call; ebp restores esp afterwards. The leading underscore is the 32-bit Windows
// decoration of the C name.
__asm__(
    ".globl _callMisaligned\n"
    "_callMisaligned:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  movl 8(%ebp), %eax\n"
    "  andl $-16, %esp\n"
    "  subl $12, %esp\n"
    "  calll *%eax\n"
    "  movl %ebp, %esp\n"
    "  popl %ebp\n"
    "  retl\n");

// The process entry point in a build without a run-time library: drive's answer becomes the exit
// code, with drive called at 4 mod 16.
extern "C" void mainCRTStartup() { ExitProcess(static_cast<u32>(callMisaligned(drive))); }
#else
// The same entry point without the misaligned call.
extern "C" void mainCRTStartup() { ExitProcess(static_cast<u32>(drive())); }
#endif
