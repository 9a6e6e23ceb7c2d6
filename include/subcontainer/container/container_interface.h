// ContainerInterface: a demultiplexer as the host drives it. The host attaches
// it, probes and opens a source, activates its presentation, reads the
// streams and closes them. Operations are called by position: keep the order.
// Results of type String and List are the caller's to free. A slot named
// ...Into builds its result at the address given and returns that address;
// the wrapper of the same name without "Into" returns it as a value. The
// default bodies are the plug-in's (container_interface.cc).
//
// Lifetime: the interface is part of the plug-in object and lives as long as
// it (Plugin::queryInterface). The streams it announces become the owner's
// (StreamInterface says how long they may be used).
//
// Threads and re-entry: open, activatePresentation and closeStreams hold the
// container's recursive lock for their whole run, and every owner callback
// they make (newIdentifier, getPreferredLanguageInto, getSetting,
// streamAdded, streamRemoved, selectStream) runs under it. An owner may call
// back into the container or its streams from those callbacks on the same
// thread: it re-enters the lock, and the outer operation carries on with
// what the inner one left (a stream closed meanwhile is neither announced
// nor selected). Another thread that calls a locked operation waits. probe,
// attach, getPresentations, getSourceSize and the MIME-type operations take
// no lock; probe may run while another thread uses the container. attach and
// getPresentations write the owner link and identifiers without a lock.
//
// Adding an operation: framework/boundary_abi.h says what changes with it.
#pragma once

#include <cstdint>
#include <string_view>

#include <subcontainer/framework/boundary_abi.h>
#include <subcontainer/framework/node_list.h>
#include <subcontainer/framework/portable_string.h>
#include <subcontainer/plugin/host_interfaces.h>
#include <subcontainer/plugin/status.h>

namespace Kelvo {

// The identifier by which a host asks the plug-in object for this interface
// (queryInterface); the plug-in accepts no other.
inline constexpr std::string_view kContainerInterfaceName = "velmora.interface.container";

class ContainerInterface {
 public:
  ContainerInterface() = default;
  ContainerInterface(const ContainerInterface&) = delete;
  ContainerInterface& operator=(const ContainerInterface&) = delete;

  // The table's destructor slot: destroys the whole object this interface is part of.
  virtual void* destruct(std::uint32_t flags) = 0;

  // Stores the owner and this container's identifier; a second call replaces both.
  // Requires: `containerOwner` outlives the container, or is replaced first.
  virtual void attach(ContainerOwner* containerOwner, std::uint64_t id);
  // Whether `source` holds data this container reads and the host supports;
  // may append the missing format to `formats` (which may be null). The two
  // numbers are ignored; meaning unknown: what hosts expect.
  virtual bool probe(SourceDescriptor* source, std::uint32_t ignoredFirst, std::uint32_t ignoredSecond,
                     FormatList* formats) = 0;
  // Format hooks that the subtitle format does not need: the first does
  // nothing, the second answers kStatusFailure. Meaning unknown: what hosts expect.
  virtual void parserHookA(std::uint32_t value) = 0;
  virtual Status parserHookB(std::uint32_t value) = 0;
  // Reads `source` and adds one stream for it; kStatusFailure leaves the
  // container as it was.
  // Requires: attach has given an owner.
  virtual Status open(SourceDescriptor* source) = 0;
  // The URL of the last source opened.
  virtual String<unsigned char>* getUrlInto(String<unsigned char>* result) = 0;
  virtual std::uint64_t getContainerId();
  // Writes 0 through both pointers (either may be null); meaning unknown:
  // what hosts expect.
  virtual Status getValuePair(std::uint32_t* first, std::uint32_t* second);
  // Always 0; meaning unknown: what hosts expect.
  virtual std::uint32_t containerReserved() = 0;
  // The one presentation's identifier, asked of the owner the first time.
  virtual List<std::uint64_t>* getPresentationsInto(List<std::uint64_t>* result) = 0;
  // Always an empty name; meaning unknown: what hosts expect.
  virtual String<unsigned char>* getPresentationNameInto(String<unsigned char>* result, std::uint64_t presentation) = 0;
  // Announces the container's streams to the owner and selects one by the
  // owner's preferred language.
  // Requires: `presentation` came from getPresentations.
  virtual Status activatePresentation(std::uint64_t presentation) = 0;
  // Ends every stream's entries and tells the owner each stream is removed;
  // `skip` true does nothing.
  virtual Status closeStreams(bool skip) = 0;
  // Writes the source file's size in bytes through `size`.
  virtual Status getSourceSize(std::uint64_t* size) = 0;
  // The MIME types this container reads, each with a priority: the priority
  // of `mimeType` (-1 for none it reads), their count, and the type and the
  // priority at an index in the list.
  virtual std::int32_t lookupMimeType(String<unsigned char>& mimeType) = 0;
  virtual std::uint32_t getMimeTypeCount() = 0;
  virtual String<unsigned char>* getMimeTypeInto(String<unsigned char>* result, std::uint32_t index) = 0;
  virtual std::int32_t getMimeTypePriority(std::uint32_t index) = 0;

  // The results of the slots above as values.
  String<unsigned char> getUrl() {
    return receiveResult<String<unsigned char>>([this](auto* result) { return getUrlInto(result); });
  }
  List<std::uint64_t> getPresentations() {
    return receiveResult<List<std::uint64_t>>([this](auto* result) { return getPresentationsInto(result); });
  }
  String<unsigned char> getPresentationName(std::uint64_t presentation) {
    return receiveResult<String<unsigned char>>(
        [&](auto* result) { return getPresentationNameInto(result, presentation); });
  }
  String<unsigned char> getMimeType(std::uint32_t index) {
    return receiveResult<String<unsigned char>>([&](auto* result) { return getMimeTypeInto(result, index); });
  }

  // The host's compiler starts the fields of an 8-byte aligned object 8
  // bytes in, after a padded table pointer.
  alignas(8) ContainerOwner* owner = nullptr;
  std::uint64_t containerId = 0;

 protected:
  ~ContainerInterface() = default;
};

}  // namespace Kelvo
