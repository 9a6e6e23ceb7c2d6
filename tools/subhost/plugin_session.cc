/*
 * Turns a module path into a running plug-in session. loadModule loads the library and finds the
 * entry function, and start calls that function, then queries the container and attaches it. If
 * start fails after the object exists, the returned null still destroys the partial session, and
 * that releases the object. Source wraps a URL for one probe or open call.
 */
#include "plugin_session.h"

#include <utility>

#include "platform/dynamic_library.h"
#include <subcontainer/plugin/status.h>

namespace Kelvo::subhost {

namespace {

// Appended to every load failure, so the message also names the option that picks another module.
constexpr const char* kOtherModule = "; --plugin PATH loads another";

// Loads the module and keeps it loaded. Returns _getPlugin, or null.
GetPluginFunction* loadModule(const std::string& path, std::string& problem) {
  std::string reason;
  platform::DynamicLibrary library = platform::DynamicLibrary::load(path.c_str(), reason);
  if (!library.loaded()) {
    problem = "cannot load the plug-in module " + path + ": " + reason + kOtherModule;
    return nullptr;
  }
  // Only a module that exports the entry is handed to keepLoaded. The returned pointer stays
  // callable because that vector of handles is never destroyed.
  auto* getPlugin = reinterpret_cast<GetPluginFunction*>(library.find(kGetPluginName));
  if (getPlugin == nullptr) {
    problem = "the module " + path + " has no " + kGetPluginName + kOtherModule;
    return nullptr;
  }
  keepLoaded(std::move(library));
  return getPlugin;
}

// A source named by a URL that stays valid while the descriptor is used.
class Source {
 public:
  // The descriptor points at this object's own text, so a Source must stay in place and alive for
  // as long as the container reads the descriptor.
  explicit Source(const std::string& url) : text(String<unsigned char>::fromView(url)) { descriptor.url = &text; }
  SourceDescriptor* get() { return &descriptor; }

 private:
  String<unsigned char> text;
  SourceDescriptor descriptor{};
};

}  // namespace

void keepLoaded(platform::DynamicLibrary library) {
  // Never destroyed, so the handles stay reachable until the process ends.
  static auto* const kept = new std::vector<platform::DynamicLibrary>();
  kept->push_back(std::move(library));
}

std::unique_ptr<PluginSession> PluginSession::start(const std::string& modulePath, HostSettings settings,
                                                    std::string& problem) {
  GetPluginFunction* const getPlugin = loadModule(modulePath, problem);
  if (getPlugin == nullptr) return nullptr;
  // The session is built on the heap before getPlugin runs, so services already has its final
  // address when the plug-in receives a pointer to it.
  std::unique_ptr<PluginSession> session(new PluginSession(std::move(settings)));
  getPlugin(&session->services, &session->plugin);
  // With plugin null, the destructor skips closeStreams and releaseReference.
  if (session->plugin == nullptr) {
    problem = "the plug-in module made no plug-in object";
    return nullptr;
  }
  String<char> id = String<char>::fromView(kContainerInterfaceName);
  void* found = nullptr;
  if (session->plugin->queryInterface(id, &found) != kStatusOk || found == nullptr) {
    problem = "the plug-in offers no container interface";
    return nullptr;
  }
  session->container = static_cast<ContainerInterface*>(found);
  session->container->attach(&session->services, session->services.newIdentifier());
  return session;
}

PluginSession::~PluginSession() {
  if (container != nullptr) container->closeStreams(false);
  for (StreamInterface* stream : services.takeStreams()) deleteObject(stream);
  services.deleteLostStreams();
  if (plugin != nullptr) plugin->releaseReference();
}

bool PluginSession::probe(const std::string& url, FormatRecords& missing) {
  Source source(url);
  // source is destroyed when this call returns, so the descriptor is valid only during the call.
  return container->probe(source.get(), 0, 0, &missing);
}

bool PluginSession::open(const std::string& url) {
  Source source(url);
  return container->open(source.get()) == kStatusOk;
}

bool PluginSession::activate() {
  // A container has one presentation; an empty list gives 0, which it refuses.
  // A stream the host could not record counts as a failed activation.
  return container->activatePresentation(container->getPresentations().at(0)) == kStatusOk && !services.streamsLost();
}

StreamInfo PluginSession::describe(StreamInterface& stream) {
  String<unsigned char> name;
  String<char> language;
  String<char> region;
  stream.getStreamInfo(&name, &language, &region, 0);
  // Each String is converted before it goes out of scope, so the returned StreamInfo owns its
  // text.
  return StreamInfo{name.toStdString(), language.toStdString(), region.toStdString()};
}

}  // namespace Kelvo::subhost
