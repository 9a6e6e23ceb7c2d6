/*
 * Tests List indexing, copying onto a chosen allocator and clearing. They also check that a
 * SettingQuestion copies its group and name onto the process allocator.
 */
#include <gtest/gtest.h>

#include "base/setting_question.h"
#include "local_objects.h"
#include <subcontainer/framework/node_list.h>

namespace Kelvo {
namespace {

TEST(List, AtGivesZeroPastTheEnd) {
  List<std::uint64_t> list;
  // Indexing past the end yields a zero value (null for pointers) rather than failing.
  EXPECT_EQ(list.at(0), 0u);
  list.append(7);
  EXPECT_EQ(list.at(0), 7u);
  EXPECT_EQ(list.at(list.nodeCount), 0u);
  List<int*> pointers;
  EXPECT_EQ(pointers.at(0), nullptr);
}

TEST(List, CopyKeepsOrderAndUsesTheChosenAllocator) {
  List<std::uint64_t> source;
  source.append(1);
  source.append(2);
  source.append(3);
  testing::LocalAllocator<Node<std::uint64_t>> other;
  // The copy draws fresh nodes from `other`, so it shares no node with the source.
  const List<std::uint64_t> copy(source, &other);
  EXPECT_EQ(copy.allocator, &other);
  EXPECT_EQ(copy.nodeCount, 3u);
  EXPECT_EQ(copy.at(0), 1u);
  EXPECT_EQ(copy.at(1), 2u);
  EXPECT_EQ(copy.at(2), 3u);
  EXPECT_NE(copy.head, source.head);
  // An empty copy has no nodes but still records the chosen allocator.
  const List<std::uint64_t> emptyCopy(List<std::uint64_t>(), &other);
  EXPECT_EQ(emptyCopy.nodeCount, 0u);
  EXPECT_EQ(emptyCopy.head, nullptr);
  EXPECT_EQ(emptyCopy.allocator, &other);
}

TEST(List, ClearThenAppendStartsAFreshList) {
  List<std::uint64_t> list;
  list.append(1);
  list.append(2);
  list.clear();
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
  EXPECT_EQ(list.nodeCount, 0u);
  list.append(9);
  // After a clear, the first append makes a one-node list whose head and tail are the same node.
  EXPECT_EQ(list.head, list.tail);
  EXPECT_EQ(list.nodeCount, 1u);
  EXPECT_EQ(list.at(0), 9u);
}

TEST(Setting, CopiesBothNamesOntoTheProcessAllocator) {
  testing::LocalAllocator<char> callers;
  const String<char> group("CodePage", &callers);
  const String<char> name("Name", &callers);
  // kSettingKindValue is 4, and both strings are duplicated onto the StandardAllocator instance
  // instead of the caller's.
  const SettingQuestion setting(kSettingKindValue, group, name);
  EXPECT_EQ(setting.kind, 4);
  EXPECT_EQ(setting.group.toStdString(), "CodePage");
  EXPECT_EQ(setting.name.toStdString(), "Name");
  EXPECT_EQ(setting.group.allocator, StandardAllocator<char>::instance());
  EXPECT_NE(setting.group.chars, group.chars);
  const SettingQuestion empty(kSettingKindValue, String<char>(), String<char>());
  // Null names stay null rather than becoming empty.
  EXPECT_EQ(empty.group.chars, nullptr);
  EXPECT_EQ(empty.name.chars, nullptr);
}

}  // namespace
}  // namespace Kelvo
