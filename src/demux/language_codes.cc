/*
 * Builds, at compile time, a sorted index over the language-code table so that a code of either
 * length is found by binary search. Each row is split into two numbered entries, one per
 * direction; these are sorted by code and then by table position, and only the last entry of each
 * code's run is kept, so a code repeated across rows resolves to its latest row.
 * alternateLanguageCodes exposes that index, and alternateLanguageCode looks one code up in it.
 */
#include "demux/language_codes.h"

#include <algorithm>

namespace Kelvo {

// Rows may repeat a pair, or give one two-letter code with different three-letter codes; the index
// below keeps the later row, so "my", given first by "bur" and later by "mya", looks up as "mya".
constexpr std::array<LanguageCodePair, kLanguageCodeRows> languageCodeTable = {{
    {"aar", "aa"}, {"abk", "ab"}, {"afr", "af"}, {"aka", "ak"}, {"alb", "sq"}, {"amh", "am"}, {"ara", "ar"},
    {"arg", "an"}, {"arm", "hy"}, {"asm", "as"}, {"ava", "av"}, {"ave", "ae"}, {"aym", "ay"}, {"aze", "az"},
    {"bak", "ba"}, {"bam", "bm"}, {"baq", "eu"}, {"bel", "be"}, {"ben", "bn"}, {"bih", "bh"}, {"bis", "bi"},
    {"tib", "bo"}, {"bos", "bs"}, {"bre", "br"}, {"bul", "bg"}, {"bur", "my"}, {"cat", "ca"}, {"cze", "cs"},
    {"cha", "ch"}, {"che", "ce"}, {"chi", "zh"}, {"chu", "cu"}, {"chv", "cv"}, {"cor", "kw"}, {"cos", "co"},
    {"cre", "cr"}, {"wel", "cy"}, {"cze", "cs"}, {"dan", "da"}, {"ger", "de"}, {"div", "dv"}, {"dut", "nl"},
    {"dzo", "dz"}, {"gre", "el"}, {"eng", "en"}, {"epo", "eo"}, {"est", "et"}, {"baq", "eu"}, {"ewe", "ee"},
    {"fao", "fo"}, {"per", "fa"}, {"fij", "fj"}, {"fin", "fi"}, {"fre", "fr"}, {"fry", "fy"}, {"ful", "ff"},
    {"geo", "ka"}, {"ger", "de"}, {"gla", "gd"}, {"gle", "ga"}, {"glg", "gl"}, {"glv", "gv"}, {"gre", "el"},
    {"grn", "gn"}, {"guj", "gu"}, {"hat", "ht"}, {"hau", "ha"}, {"heb", "he"}, {"her", "hz"}, {"hin", "hi"},
    {"hmo", "ho"}, {"hrv", "hr"}, {"hun", "hu"}, {"arm", "hy"}, {"ibo", "ig"}, {"ice", "is"}, {"ido", "io"},
    {"iii", "ii"}, {"iku", "iu"}, {"ile", "ie"}, {"ina", "ia"}, {"ind", "id"}, {"ipk", "ik"}, {"ice", "is"},
    {"ita", "it"}, {"jav", "jv"}, {"jpn", "ja"}, {"kal", "kl"}, {"kan", "kn"}, {"kas", "ks"}, {"geo", "ka"},
    {"kau", "kr"}, {"kaz", "kk"}, {"khm", "km"}, {"kik", "ki"}, {"kin", "rw"}, {"kir", "ky"}, {"kom", "kv"},
    {"kon", "kg"}, {"kor", "ko"}, {"kua", "kj"}, {"kur", "ku"}, {"lao", "lo"}, {"lat", "la"}, {"lav", "lv"},
    {"lim", "li"}, {"lin", "ln"}, {"lit", "lt"}, {"ltz", "lb"}, {"lub", "lu"}, {"lug", "lg"}, {"mac", "mk"},
    {"mah", "mh"}, {"mal", "ml"}, {"mao", "mi"}, {"mar", "mr"}, {"may", "ms"}, {"mac", "mk"}, {"mlg", "mg"},
    {"mlt", "mt"}, {"mol", "mo"}, {"mon", "mn"}, {"mao", "mi"}, {"may", "ms"}, {"bur", "my"}, {"mya", "my"},
    {"nau", "na"}, {"nav", "nv"}, {"nbl", "nr"}, {"nde", "nd"}, {"ndo", "ng"}, {"nep", "ne"}, {"dut", "nl"},
    {"nno", "nn"}, {"nob", "nb"}, {"nor", "no"}, {"nya", "ny"}, {"oci", "oc"}, {"oji", "oj"}, {"ori", "or"},
    {"orm", "om"}, {"oss", "os"}, {"pan", "pa"}, {"per", "fa"}, {"pli", "pi"}, {"pol", "pl"}, {"por", "pt"},
    {"pus", "ps"}, {"que", "qu"}, {"roh", "rm"}, {"rum", "ro"}, {"rum", "ro"}, {"run", "rn"}, {"rus", "ru"},
    {"sag", "sg"}, {"san", "sa"}, {"sin", "si"}, {"slo", "sk"}, {"slo", "sk"}, {"slv", "sl"}, {"sme", "se"},
    {"smo", "sm"}, {"sna", "sn"}, {"snd", "sd"}, {"som", "so"}, {"sot", "st"}, {"spa", "es"}, {"alb", "sq"},
    {"srd", "sc"}, {"srp", "sr"}, {"ssw", "ss"}, {"sun", "su"}, {"swa", "sw"}, {"swe", "sv"}, {"tah", "ty"},
    {"tam", "ta"}, {"tat", "tt"}, {"tel", "te"}, {"tgk", "tg"}, {"tgl", "tl"}, {"tha", "th"}, {"tib", "bo"},
    {"tir", "ti"}, {"ton", "to"}, {"tsn", "tn"}, {"tso", "ts"}, {"tuk", "tk"}, {"tur", "tr"}, {"twi", "tw"},
    {"uig", "ug"}, {"ukr", "uk"}, {"urd", "ur"}, {"uzb", "uz"}, {"ven", "ve"}, {"vie", "vi"}, {"vol", "vo"},
    {"wel", "cy"}, {"wln", "wa"}, {"wol", "wo"}, {"xho", "xh"}, {"yid", "yi"}, {"yor", "yo"}, {"zha", "za"},
    {"chi", "zh"}, {"zul", "zu"},
}};

namespace {

// A code of the table with its other form and the position at which the
// table gives that pair.
struct NumberedCode {
  std::string_view code;
  std::string_view alternate;
  // Set to 2*row for the three-letter entry and 2*row+1 for the two-letter one: distinct for every
  // entry, and rising with the table row, so it orders the entries of one code by row.
  std::size_t position;
};

// Both directions of every row, sorted by code and, for one code, in table order.
constexpr std::array<NumberedCode, 2 * kLanguageCodeRows> kSortedCodes = [] {
  std::array<NumberedCode, 2 * kLanguageCodeRows> codes{};
  for (std::size_t row = 0; row < kLanguageCodeRows; ++row) {
    codes[2 * row] = {languageCodeTable[row].threeLetter, languageCodeTable[row].twoLetter, 2 * row};
    codes[2 * row + 1] = {languageCodeTable[row].twoLetter, languageCodeTable[row].threeLetter, 2 * row + 1};
  }
  // Positions are all distinct, so no two entries compare equal and the order within a code is
  // fixed; a three-letter code never equals a two-letter one, so each run of one code is all of
  // one direction.
  std::sort(codes.begin(), codes.end(), [](const NumberedCode& a, const NumberedCode& b) {
    return a.code < b.code || (a.code == b.code && a.position < b.position);
  });
  return codes;
}();

// True for the entry of kSortedCodes that the table gives last for its code.
constexpr bool isLastForItsCode(std::size_t i) {
  // Within a run of one code the positions rise, so the run's last entry has its highest position,
  // which is its latest row.
  return i + 1 == kSortedCodes.size() || kSortedCodes[i].code != kSortedCodes[i + 1].code;
}

// The number of runs, which sizes kAlternateCodes exactly.
constexpr std::size_t kDistinctCodes = [] {
  std::size_t count = 0;
  for (std::size_t i = 0; i < kSortedCodes.size(); ++i) count += isLastForItsCode(i) ? 1 : 0;
  return count;
}();

// Each code once, with the form its last row gives, as a map filled in table
// order would hold them; sorted by code. Constant data: nothing is built at
// run time, and nothing is left when the module unloads.
constexpr std::array<AlternateLanguageCode, kDistinctCodes> kAlternateCodes = [] {
  std::array<AlternateLanguageCode, kDistinctCodes> codes{};
  std::size_t count = 0;
  for (std::size_t i = 0; i < kSortedCodes.size(); ++i) {
    // count ends at kDistinctCodes, since both loops test the same entries.
    if (isLastForItsCode(i)) codes[count++] = {kSortedCodes[i].code, kSortedCodes[i].alternate};
  }
  return codes;
}();

}  // namespace

std::span<const AlternateLanguageCode> alternateLanguageCodes() { return kAlternateCodes; }

std::string alternateLanguageCode(std::string_view code) {
  // Binary search works because kAlternateCodes is sorted with std::string_view's ordering, the
  // same one this comparison uses; the match is byte-exact, so "DE" does not find "de".
  const auto found =
      std::lower_bound(kAlternateCodes.begin(), kAlternateCodes.end(), code,
                       [](const AlternateLanguageCode& entry, std::string_view key) { return entry.code < key; });
  // An absent code gives an empty string rather than a failure.
  return found == kAlternateCodes.end() || found->code != code ? std::string() : std::string(found->alternate);
}

}  // namespace Kelvo
