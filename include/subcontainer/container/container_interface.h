// ContainerInterface: a demultiplexer as the host drives it. The host attaches
// it, probes and opens a source, activates its presentation, reads the
// streams and closes them. Operations are called by position: keep the order.
// Results of type String and List are the caller's to free, before the module
// is unloaded (they carry its allocator). A slot named ...Into builds its
// result at the address given and returns that address; the wrapper of the
// same name without "Into" returns it as a value.
//
// Failure: an operation that runs out of memory answers its failure result
// (kStatusFailure, false, an empty String or List) and leaves the container
// and its streams as they were; the owner may have been asked questions
// (getSetting, newIdentifier, getPreferredLanguageInto) but was handed,
// told of or had selected no stream. closeStreams does all of its work
// whatever memory is left.
//
// Lifetime: the interface is part of the plug-in object and lives as long as
// it (Plugin::queryInterface). The streams it announces become the owner's
// (StreamInterface says how long they may be used).
//
// Threads and re-entry: open, activatePresentation and closeStreams (with
// `skip` false) hold the container's recursive lock for their whole run, and
// every owner callback they make runs under it: newIdentifier and getSetting
// from open, getPreferredLanguageInto, streamAdded and selectStream from
// activatePresentation, streamRemoved from closeStreams. An owner may call
// back into the container or its streams from those callbacks on the same
// thread: it re-enters the lock, and the outer operation carries on with what
// the inner one left (a stream closed meanwhile is neither announced nor
// selected). Another thread that calls a locked operation waits, and so
// must not hold anything such a callback, or a stream's clock, waits for.
// probe, getUrl, getContainerId, getValuePair, containerReserved,
// getPresentations, getPresentationName, getSourceSize, the MIME-type
// operations and the two parser hooks take no lock: any thread may call them
// at any time, also while another thread opens, reads or closes, and they
// never wait for it. probe asks the owner's getSetting, and the first
// getPresentations its newIdentifier, on the calling thread without the
// lock: an owner may be asked from two threads at once.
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
  ContainerInterface(const ContainerInterface&) = delete;
  ContainerInterface& operator=(const ContainerInterface&) = delete;

  // The table's destructor slot: destroys the whole object this interface is part of.
  virtual void* destruct(std::uint32_t flags) = 0;

  // Stores the owner and this container's identifier; a second call replaces
  // both. Takes no lock.
  // Requires: no other thread uses the container meanwhile; `containerOwner`
  // outlives the container, or is replaced first.
  virtual void attach(ContainerOwner* containerOwner, std::uint64_t id) = 0;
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
  // The URL of the last source opened; an empty string before any.
  virtual String<unsigned char>* getUrlInto(String<unsigned char>* result) = 0;
  // The identifier given to attach.
  virtual std::uint64_t getContainerId() = 0;
  // Writes 0 through both pointers (either may be null); meaning unknown:
  // what hosts expect.
  virtual Status getValuePair(std::uint32_t* first, std::uint32_t* second) = 0;
  // Always 0; meaning unknown: what hosts expect.
  virtual std::uint32_t containerReserved() = 0;
  // The one presentation's identifier, asked of the owner until it gives one
  // (kNoIdentifier while no owner is attached). Two threads that ask first
  // at once may both ask the owner; both get the one identifier kept.
  virtual List<std::uint64_t>* getPresentationsInto(List<std::uint64_t>* result) = 0;
  // Always an empty name; meaning unknown: what hosts expect.
  virtual String<unsigned char>* getPresentationNameInto(String<unsigned char>* result, std::uint64_t presentation) = 0;
  // Announces the container's streams to the owner and selects one by the
  // owner's preferred language.
  // Requires: `presentation` came from getPresentations.
  virtual Status activatePresentation(std::uint64_t presentation) = 0;
  // Ends every stream's entries and tells the owner each stream is removed,
  // also a stream it was never handed (opened, not yet announced); `skip`
  // true does nothing.
  virtual Status closeStreams(bool skip) = 0;
  // Writes the size in bytes of the last source opened through `size`;
  // kStatusFailure before any, or when the file is gone.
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

 protected:
  ContainerInterface() = default;
  ~ContainerInterface() = default;
};

}  // namespace Kelvo
