// How objects and values cross the host boundary: the destructor slot, results
// built at the caller's address, and strings handed over by value, as the
// module writes them (base/boundary_operation.h) and a host receives them.
#include <gtest/gtest.h>

#include <string>

#include "base/boundary_operation.h"
#include "base/media_buffer_allocator.h"
#include <subcontainer/framework/boundary_abi.h>
#include <subcontainer/framework/media_buffer.h>
#include <subcontainer/framework/node_list.h>
#include <subcontainer/framework/portable_string.h>

namespace Kelvo {
namespace {

// Counts the blocks it hands out and takes back.
template <typename T>
class CountingAllocator final : public StandardAllocator<T> {
 public:
  // Counts every allocate call, whatever its count.
  T* allocate(std::uint32_t count) override {
    ++allocations;
    return StandardAllocator<T>::allocate(count);
  }
  void deallocate(T* block) override {
    // Only non-null blocks count as releases, so a null string's release shows as 0.
    if (block != nullptr) ++releases;
    StandardAllocator<T>::deallocate(block);
  }
  int allocations = 0;
  int releases = 0;
};

// A boundary object that records its destruction.
class Tracked final {
 public:
  explicit Tracked(int* destroyed) : destroyedCount(destroyed) {}
  ~Tracked() { ++*destroyedCount; }
  // As the first test checks, this slot destroys the object, frees its memory only when bit 0 of
  // `flags` is set, and returns the object's address either way.
  virtual void* destruct(std::uint32_t flags) { return SUB_DESTRUCT_THIS(flags); }
  int* destroyedCount;
};

TEST(DestructorSlot, DestroysAndFreesOnlyWhenAskedAndAnswersTheAddress) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    bool freed;  // whether the slot gave the memory back
  };
  const Case cases[] = {
      {"bit 0 clear: destroyed in place, memory kept", 0, false},
      {"bit 0 set: destroyed and freed", kDestructFreesMemory, true},
      {"other bits alone: memory kept", 2, false},
      {"bit 0 among others: freed", 3, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    int destroyed = 0;
    // The raw block lets each case either have the slot free the memory or free it here.
    void* memory = ::operator new(sizeof(Tracked));
    auto* object = ::new (memory) Tracked(&destroyed);
    // Every row expects the object's own address back, whether or not the memory was freed.
    EXPECT_EQ(object->destruct(row.flags), memory);
    EXPECT_EQ(destroyed, 1);
    if (!row.freed) ::operator delete(memory);  // the slot left it to us; a double free trips the sanitizer
  }
}

// A base and a subclass whose destruct slots are written alike: the one
// body destroys whichever class it is written in.
class Part {
 public:
  explicit Part(std::string* log) : order(log) {}
  virtual void* destruct(std::uint32_t flags) { return SUB_DESTRUCT_THIS(flags); }
  std::string* order;

 protected:
  // The protected destructor leaves the destruct slot as the only way to destroy the object from
  // outside.
  ~Part() { *order += "part;"; }
};

class Whole : public Part {
 public:
  using Part::Part;
  // The body matches Part's, yet the expected log "whole;part;" shows that it runs Whole's
  // destructor first.
  void* destruct(std::uint32_t flags) override { return SUB_DESTRUCT_THIS(flags); }

 protected:
  ~Whole() { *order += "whole;"; }
};

// This subclass keeps Part's slot; the death test expects debug builds to abort when it is
// destroyed through that slot.
class WholeWithoutItsSlot : public Part {
 public:
  using Part::Part;

 protected:
  ~WholeWithoutItsSlot() = default;
};

TEST(DestructorSlot, TheSameBodyInASubclassDestroysTheSubclass) {
  std::string order;
  Part* object = new Whole(&order);
  // deleteObject goes through the virtual slot, which is how Whole's protected destructor runs.
  deleteObject(object);
  EXPECT_EQ(order, "whole;part;");
}

#if GTEST_HAS_DEATH_TEST && !defined(NDEBUG)
// Runs only where death tests exist and assertions are on.
TEST(DestructorSlotDeathTest, ASubclassThatInheritsItsBasesSlotIsStoppedInDebugBuilds) {
  EXPECT_DEATH(
      {
        std::string order;
        deleteObject(new WholeWithoutItsSlot(&order));
      },
      "without its own destruct slot");
}
#endif

TEST(DestructorSlot, DeleteObjectIgnoresNull) {
  Tracked* none = nullptr;
  // A null pointer is ignored; no destructor runs and nothing is freed.
  deleteObject(none);
  int destroyed = 0;
  deleteObject(new Tracked(&destroyed));
  EXPECT_EQ(destroyed, 1);
}

TEST(ResultAtAddress, TheValueKeepsTheBuildersAllocatorAndFreesOnce) {
  CountingAllocator<char> builders;
  {
    String<char>* builtAt = nullptr;
    // receiveResult supplies the storage, and buildResult constructs the body's value there.
    const String<char> received = receiveResult<String<char>>([&](String<char>* result) {
      builtAt = result;
      return buildResult(result, [&] { return String<char>("en-GB", &builders); });
    });
    ASSERT_NE(builtAt, nullptr);
    // The received value is a separate object from the one built at `result`. It still carries the
    // builder's allocator and the single block.
    EXPECT_NE(builtAt, &received);
    EXPECT_EQ(received.view(), "en-GB");
    EXPECT_EQ(received.allocator, &builders);
    EXPECT_EQ(builders.allocations, 1);
    EXPECT_EQ(builders.releases, 0);
  }
  // The block is released exactly once, when `received` goes out of scope.
  EXPECT_EQ(builders.releases, 1);
}

TEST(ResultAtAddress, AFailingBodyBuildsTheFailureValueThere) {
  CountingAllocator<char> builders;
  String<char>* builtAt = nullptr;
  const String<char> received = receiveResult<String<char>>([&](String<char>* result) {
    builtAt = result;
    return buildResult(result, [&]() -> String<char> {
      String<char> partial("half", &builders);
      // buildResult turns the exception into a null, zero-length string at `result`, and unwinding
      // frees `partial`.
      throw std::bad_alloc();
    });
  });
  EXPECT_NE(builtAt, nullptr);
  EXPECT_EQ(received.chars, nullptr);
  EXPECT_EQ(received.length, 0u);
  EXPECT_EQ(builders.allocations, 1);
  EXPECT_EQ(builders.releases, 1);  // the body's own string was freed on the way out
}

TEST(ResultAtAddress, ListsMoveTheirNodesOver) {
  CountingAllocator<Node<std::uint64_t>> nodes;
  {
    const List<std::uint64_t> received = receiveResult<List<std::uint64_t>>([&](List<std::uint64_t>* result) {
      return buildResult(result, [&] {
        List<std::uint64_t> list(&nodes);
        list.append(7);
        list.append(9);
        return list;
      });
    });
    // Each append made one node from `nodes`, and neither node is freed until the received list
    // ends.
    EXPECT_EQ(received.nodeCount, 2u);
    EXPECT_EQ(received.at(0), 7u);
    EXPECT_EQ(received.at(1), 9u);
    EXPECT_EQ(received.allocator, &nodes);
    EXPECT_EQ(nodes.releases, 0);
  }
  EXPECT_EQ(nodes.releases, 2);
}

TEST(StringByValue, TheSenderGivesItsCharactersAwayAndTheReceiverFreesThem) {
  struct Case {
    const char* name;
    const char* text;  // null: a null string
    int released;      // blocks the receiver gives back
  };
  const Case cases[] = {
      {"text", "text/x-sub", 1},
      {"empty string: its one-unit block", "", 1},
      {"null string: nothing to free", nullptr, 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    CountingAllocator<unsigned char> senders;
    MediaBufferAllocator allocator;
    String<unsigned char> sent(reinterpret_cast<const unsigned char*>(row.text), &senders);
    // The string is passed by value; the default accepts refuses it, yet the characters still
    // leave `sent`.
    EXPECT_FALSE(allocator.accepts(std::move(sent)));
    EXPECT_EQ(sent.chars, nullptr);  // NOLINT(bugprone-use-after-move): handed over, as checked here
    EXPECT_EQ(senders.releases, row.released);
    // An empty string still allocates a one-unit block; a null string allocates nothing.
    EXPECT_EQ(senders.allocations, row.released);
  }
}

TEST(StringByValue, TravelsAsItsThreeFieldsInTheirOrder) {
  // Being trivially copyable and the size of a String lets the value cross as plain fields.
  static_assert(std::is_trivially_copyable_v<StringValue<unsigned char>>);
  static_assert(sizeof(StringValue<unsigned char>) == sizeof(String<unsigned char>));
  String<unsigned char> sent = String<unsigned char>::fromView("abc");
  unsigned char* const chars = sent.chars;
  const StringValue<unsigned char> value(std::move(sent));
  // takenFrom adopts the very pointer that was sent, without a copy, and fromView's standard
  // allocator comes with it.
  const String<unsigned char> received = String<unsigned char>::takenFrom(value);
  EXPECT_EQ(received.chars, chars);
  EXPECT_EQ(received.length, 3u);
  EXPECT_EQ(received.allocator, StandardAllocator<unsigned char>::instance());
}

}  // namespace
}  // namespace Kelvo
