// The plug-in as a host meets it: the module loaded by file name, its one
// export called, the container interface queried.
#include <gtest/gtest.h>

#include "loaded_module.h"
#include "test_host.h"
#include <subcontainer/container/container_interface.h>
#include <subcontainer/plugin/plugin.h>

namespace Kelvo {
namespace {

using testing::FakePluginHost;
using testing::LoadedModule;

// Each test gets a freshly loaded module and one plug-in object made for the fake host: SetUp
// stops the test unless the module loaded, the export returned 0 and wrote a non-null object.
// TearDown releases that object until its count reaches zero, so a test that added references
// still drops it, while a test that already destroyed the object sets `plugin` to null to keep
// TearDown away from it.
class PluginEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(module.ready()) << "cannot load " << SUB_MODULE_PATH;
    ASSERT_EQ(module.getPlugin()(&host, &plugin), 0);
    ASSERT_NE(plugin, nullptr);
  }
  void TearDown() override {
    if (plugin != nullptr) {
      // The loop ends on the call that answers 0, so the object is never touched after its last
      // release.
      while (plugin->releaseReference() > 0) {
      }
    }
  }

  // Declared first, so it is destroyed after the host and the object pointer.
  LoadedModule module;
  FakePluginHost host;
  Plugin* plugin = nullptr;
};

TEST_F(PluginEntry, CreatesAnObjectWithOneReferenceAndTheHost) {
  EXPECT_EQ(plugin->getReferenceCount(), 1);
  EXPECT_EQ(plugin->getReservedValue(), 0);
  EXPECT_EQ(plugin->getHost(), &host);
}

TEST_F(PluginEntry, EveryCallCreatesAnIndependentObject) {
  Plugin* second = nullptr;
  ASSERT_EQ(module.getPlugin()(&host, &second), 0);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, plugin);
  // Releasing the second object down to zero leaves the first one's count at 1, so the counts are
  // per object.
  EXPECT_EQ(second->releaseReference(), 0);
  EXPECT_EQ(plugin->getReferenceCount(), 1);
}

TEST_F(PluginEntry, ContainerQueryGivesTheSamePointerWithoutCounting) {
  String<char> id = String<char>::fromView("velmora.interface.container");
  void* first = nullptr;
  void* second = nullptr;
  EXPECT_EQ(plugin->queryInterface(id, &first), kStatusOk);
  EXPECT_EQ(plugin->queryInterface(id, &second), kStatusOk);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  // Neither query added a reference, so TearDown's single release still ends the object.
  EXPECT_EQ(plugin->getReferenceCount(), 1);
  auto* container = static_cast<ContainerInterface*>(first);
  EXPECT_EQ(container->getMimeTypeCount(), 2u);
}

TEST_F(PluginEntry, OtherIdentifiersAreRefusedWithANullPointer) {
  // Matching is exact: the right name in capitals and the empty name are both refused.
  for (const char* text : {"velmora.interface.component", "VELMORA.INTERFACE.CONTAINER", ""}) {
    SCOPED_TRACE(text);
    String<char> id = String<char>::fromView(text);
    // Preset to a non-null address so the check below proves a refusal writes null.
    void* found = &host;
    EXPECT_EQ(plugin->queryInterface(id, &found), kStatusNoInterface);
    EXPECT_EQ(found, nullptr);
  }
  // A default-constructed string, checked apart from the empty text above.
  String<char> null;
  void* found = &host;
  EXPECT_EQ(plugin->queryInterface(null, &found), kStatusNoInterface);
  EXPECT_EQ(found, nullptr);
}

TEST_F(PluginEntry, LastReleaseNotifiesTheHostAroundTheDeletion) {
  EXPECT_EQ(plugin->addReference(), 2);
  EXPECT_EQ(plugin->releaseReference(), 1);
  EXPECT_TRUE(host.events.empty());
  Plugin* const released = plugin;
  EXPECT_EQ(plugin->releaseReference(), 0);
  // The object is gone, so TearDown must not release it again.
  plugin = nullptr;
  ASSERT_EQ(host.events.size(), 2u);
  EXPECT_EQ(host.events[0].first, "destroying");
  EXPECT_EQ(host.events[0].second, released);
  EXPECT_EQ(host.events[1].first, "destroyed");
  EXPECT_EQ(host.events[1].second, released);
}

// The host may delete the plug-in object through either table's destructor
// slot: the whole object goes (the sanitizer build reports a partial free or
// a leak), without the count and without the host's notifications.
TEST_F(PluginEntry, DeletingThroughEitherTableDestroysTheWholeObject) {
  const char* const tables[] = {"plugin", "container"};
  for (const char* table : tables) {
    SCOPED_TRACE(table);
    Plugin* object = nullptr;
    ASSERT_EQ(module.getPlugin()(&host, &object), 0);
    ASSERT_NE(object, nullptr);
    String<char> id = String<char>::fromView("velmora.interface.container");
    void* container = nullptr;
    ASSERT_EQ(object->queryInterface(id, &container), kStatusOk);
    // The count is now 2, yet the destructor slot below still frees the object.
    EXPECT_EQ(object->addReference(), 2);
    void* const answered = std::string_view(table) == "plugin"
                               ? object->destruct(kDestructFreesMemory)
                               : static_cast<ContainerInterface*>(container)->destruct(kDestructFreesMemory);
    // Either table's slot answers the start of the whole object.
    EXPECT_EQ(answered, static_cast<void*>(object));
    EXPECT_TRUE(host.events.empty());
  }
}

// A null out pointer is skipped, and the call still reports 0.
TEST_F(PluginEntry, NullOutPointerIsIgnored) { EXPECT_EQ(module.getPlugin()(&host, nullptr), 0); }

}  // namespace
}  // namespace Kelvo
