/*
 * Checks HostServices, the host-side object that answers the plug-in's questions. It covers
 * settings taken from HostSettings, the supported text format, fresh identifiers and the preferred
 * language. It also covers the record of streams, the selected stream and the end of the plug-in
 * object. FormatRecords and the mapping of locale names to language tags are checked here too.
 */
#include "host_services.h"

#include <gtest/gtest.h>

#include <string>

#include "base/setting_question.h"

namespace Kelvo::subhost {
namespace {

// The type is preset so the tests can see that getSetting sets it on each answer, including
// kSettingNotGiven.
SettingValue ask(HostServices& services, const char* group, const char* name) {
  SettingQuestion setting(kSettingKindValue, String<char>::fromView(group), String<char>::fromView(name));
  SettingValue value;
  value.type = 0xEE;  // whatever the plug-in's stack held
  services.getSetting(setting, &value);
  return value;
}

TEST(HostServices, AnswersTheThreeSettingsFromTheCommandLine) {
  HostSettings given;
  given.codepage = "windows-1251";
  given.overrideEmbedded = true;
  given.frameRate = FrameRate{24000, 1001};
  HostServices services(given);

  const SettingValue override = ask(services, "CodePage", "OverrideEmbedded");
  EXPECT_EQ(override.type, kSettingTypeBoolean);
  EXPECT_EQ(override.payload.boolean, 1);
  const SettingValue name = ask(services, "CodePage", "Name");
  ASSERT_EQ(name.type, kSettingTypeString);
  ASSERT_NE(name.payload.text, nullptr);
  EXPECT_EQ(name.payload.text->toStdString(), "windows-1251");
  // The plug-in takes a frame duration: 24000/1001 frames per second last 1001/24000 s each.
  const SettingValue ratio = ask(services, "FrameRate", "Ratio");
  EXPECT_EQ(ratio.type, kSettingTypeRatio);
  EXPECT_EQ(ratio.payload.ratio.first, 1001);
  EXPECT_EQ(ratio.payload.ratio.second, 24000);
}

TEST(HostServices, WithoutOptionsOnlyTheBooleanIsGiven) {
  HostServices services(HostSettings{});
  const SettingValue override = ask(services, "CodePage", "OverrideEmbedded");
  EXPECT_EQ(override.type, kSettingTypeBoolean);
  EXPECT_EQ(override.payload.boolean, 0);  // byte-order marks are honoured
  struct Question {
    const char* group;
    const char* name;
  };
  // Group and name must match exactly, case included. Without a codepage or frame rate those
  // questions get kSettingNotGiven, while OverrideEmbedded is still answered with 0.
  for (const Question& q : {Question{"CodePage", "Name"}, Question{"FrameRate", "Ratio"}, Question{"Other", "Name"},
                            Question{"codepage", "overrideembedded"}}) {
    SCOPED_TRACE(std::string(q.group) + "/" + q.name);
    EXPECT_EQ(ask(services, q.group, q.name).type, kSettingNotGiven);
  }
}

TEST(HostServices, TakesUtf8UnlessToldNotTo) {
  HostServices willing(HostSettings{});
  String<char> utf8 = String<char>::fromView("UTF8");
  String<char> other = String<char>::fromView("UTF16");
  EXPECT_TRUE(willing.isFormatSupported(utf8));
  EXPECT_FALSE(willing.isFormatSupported(other));
  // With default settings UTF8 is accepted, and only the name "UTF8" is.
  HostSettings unwilling;
  unwilling.utf8Supported = false;
  HostServices refusing(unwilling);
  EXPECT_FALSE(refusing.isFormatSupported(utf8));
}

TEST(HostServices, HandsOutDistinctIdentifiersAndTheLanguage) {
  HostSettings given;
  given.preferredLanguage = "pt-BR";
  HostServices services(given);
  // Identifiers count up from 1, one per call.
  EXPECT_EQ(services.newIdentifier(), 1u);
  EXPECT_EQ(services.newIdentifier(), 2u);
  EXPECT_EQ(services.newIdentifier(), 3u);
  String<char> language = services.getPreferredLanguage();
  EXPECT_EQ(language.toStdString(), "pt-BR");
}

TEST(HostServices, RecordsStreamsSelectionAndTheObjectsEnd) {
  HostServices services(HostSettings{});
  auto* first = reinterpret_cast<StreamInterface*>(0x10);
  auto* second = reinterpret_cast<StreamInterface*>(0x20);
  services.streamAdded(first);
  services.streamAdded(second);
  EXPECT_EQ(services.selectedStream(), kNoIdentifier);
  services.selectStream(42, 1);
  EXPECT_EQ(services.selectedStream(), 42u);
  EXPECT_EQ(services.streams(), (std::vector<StreamInterface*>{first, second}));
  // takeStreams returns the streams in the order they were added and empties the list. pluginGone
  // becomes true only at pluginDestroyed, not at pluginDestroying.
  EXPECT_EQ(services.takeStreams(), (std::vector<StreamInterface*>{first, second}));
  EXPECT_TRUE(services.streams().empty());
  EXPECT_FALSE(services.pluginGone());
  services.pluginDestroying(nullptr);
  EXPECT_FALSE(services.pluginGone());
  services.pluginDestroyed(nullptr);
  EXPECT_TRUE(services.pluginGone());
}

TEST(HostServices, FormatRecordsKeepWhatProbeAppends) {
  FormatRecords records;
  // The format's code bytes are NUL-padded. The record keeps them readable as a C string, along
  // with the record size.
  records.append(StreamFormat{{'U', 'T', 'F', '8', 0, 0, 0, 0}, 20, 4, 0});
  ASSERT_EQ(records.records.size(), 1u);
  EXPECT_STREQ(records.records[0].code, "UTF8");
  EXPECT_EQ(records.records[0].recordSize, 20u);
}

TEST(LocaleLanguage, TakesLanguageAndRegionOfTheLocaleName) {
  struct Case {
    const char* locale;
    const char* language;
  };
  // A locale name becomes language, then '-' and region, dropping the codeset after '.' and the
  // modifier after '@'. C, POSIX and empty names give an empty tag.
  const Case cases[] = {
      {"de_AT.UTF-8@euro", "de-AT"},
      {"en_US", "en-US"},
      {"fr", "fr"},
      {"sr_RS@latin", "sr-RS"},
      {"C", ""},
      {"C.UTF-8", ""},
      {"POSIX", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(languageFromLocaleName(c.locale), c.language);
  }
}

}  // namespace
}  // namespace Kelvo::subhost
