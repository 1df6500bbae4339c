/*
 * Tests the TIniGT settings store and TIniDocument against real files, each test in a fresh
 * temporary folder. The tests cover how integer, boolean, string, list and font values are written
 * as text and read back, and how a write edits one key while keeping the rest of the file byte for
 * byte. They also cover how failed or refused writes leave the file as it was, and how bare file
 * names resolve to a folder. IniFileTest is mixed into plain and parameterised gtest fixtures:
 * MakeFolder must run before any read or write, since it binds ini_ to a.ini in the new folder.
 * WriteRaw and Raw bypass the store to plant or inspect exact bytes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "components/IniGT.h"
#include "engine/Cp932.h"
#include "engine/FileIO.h"
#include "tests/support/HostileText.h"

namespace koyomaru {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder with the store bound to a.ini in it.
class IniFileTest {
 protected:
  void MakeFolder() {
    static int serial = 0;
    // The process id and a per-process serial give each test its own folder, so tests and
    // processes running together never share a.ini; remove_all clears a folder left over under the
    // same name.
    dir_ = fs::temp_directory_path() / ("inigt_test_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Until bound here ini_ has no file: reads give defaults and writes throw, as the last test
    // shows.
    ini_.SetFileName((dir_ / "a.ini").string());
  }
  void RemoveFolder() {
    std::error_code ec;
    // Write permission is restored first because ReadOnlyFolderRaisesWriteErrorAndKeepsFile leaves
    // the folder without it; the error_code overloads keep teardown from throwing.
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  // Plants bytes through the file layer directly, so a test controls line endings, encoding and
  // content exactly.
  void WriteRaw(std::string_view bytes) { WriteFileAtomically(ini_.Path(), bytes); }
  // Returns the file's bytes undecoded, so comparisons see CP932 bytes and each line ending as
  // stored.
  std::string Raw() const {
    auto bytes = ReadFileBytes(ini_.Path());
    return std::string(bytes.begin(), bytes.end());
  }
  // Sorted so the comparison does not depend on directory order.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The folder made for the current test; RemoveFolder deletes it.
  fs::path dir_;
  TIniGT ini_;
};

class IniTest : public ::testing::Test, protected IniFileTest {
 protected:
  void SetUp() override { MakeFolder(); }
  void TearDown() override { RemoveFolder(); }
};

// ---- Integers and booleans as stored text --------------------------------

struct IntegerCase {
  const char* name;
  const char* text;  // the key's value as written by hand
  std::int32_t expected;
};

class IniIntegerTest : public ::testing::TestWithParam<IntegerCase>, protected IniFileTest {
 protected:
  void SetUp() override { MakeFolder(); }
  void TearDown() override { RemoveFolder(); }
};

// No expected value in the integer table is 77, so 77 marks text that was rejected.
constexpr std::int32_t kDefault = 77;

TEST_P(IniIntegerTest, ReadsTextAsInteger) {
  // Written with CRLF breaks; the boolean cases use LF, so reads accept both.
  WriteRaw(std::string("[S]\r\nk=") + GetParam().text + "\r\n");
  EXPECT_EQ(ini_.ReadInteger("S", "k", kDefault), GetParam().expected);
}

// Accepted: decimal with optional sign, blanks around the value, C hex with 0x or 0X, and Pascal
// hex with $ and an optional minus; a bare prefix, trailing or inner characters, -0x and anything
// outside 32 bits give the default. Hex of up to 32 bits is read as a bit pattern, so $FFFFFFFF is
// -1 and $80000008 is INT32_MIN + 8, while $100000000 needs 33 bits and is rejected.
INSTANTIATE_TEST_SUITE_P(
    Texts, IniIntegerTest,
    ::testing::Values(
        IntegerCase{"Decimal", "42", 42}, IntegerCase{"Negative", "-42", -42}, IntegerCase{"PlusSign", "+7", 7},
        IntegerCase{"BlanksAroundValue", "  42  ", 42}, IntegerCase{"CStyleHex", "0x1F", 31},
        IntegerCase{"CStyleHexUpperX", "0X1f", 31}, IntegerCase{"PascalHex", "$1F", 31},
        IntegerCase{"NegativePascalHex", "-$10", -16}, IntegerCase{"HexPrefixAlone", "0x", kDefault},
        IntegerCase{"DollarAlone", "$", kDefault}, IntegerCase{"TrailingLetters", "12abc", kDefault},
        IntegerCase{"Empty", "", kDefault}, IntegerCase{"InnerBlank", "1 2", kDefault},
        IntegerCase{"SignAlone", "-", kDefault}, IntegerCase{"NegativeCStyleHexIsNotRewritten", "-0x10", kDefault},
        IntegerCase{"Largest", "2147483647", 2147483647}, IntegerCase{"OnePastLargest", "2147483648", kDefault},
        IntegerCase{"Smallest", "-2147483648", INT32_MIN}, IntegerCase{"OnePastSmallest", "-2147483649", kDefault},
        IntegerCase{"ManyDigitsOverflow", "99999999999999999999999", kDefault},
        IntegerCase{"HexAllBitsIsMinusOne", "$FFFFFFFF", -1},
        IntegerCase{"HexSystemColour", "$80000008", INT32_MIN + 8}, IntegerCase{"HexTooWide", "$100000000", kDefault},
        IntegerCase{"LeadingZeros", "007", 7}),
    [](const auto& info) { return std::string(info.param.name); });

struct BoolCase {
  const char* name;
  const char* text;  // nullptr: no key
  bool def;
  bool expected;
};

class IniBoolTest : public ::testing::TestWithParam<BoolCase>, protected IniFileTest {
 protected:
  void SetUp() override { MakeFolder(); }
  void TearDown() override { RemoveFolder(); }
};

// A non-zero integer reads true and zero false; text that is not an integer, such as abc or True,
// or a missing key gives the default, which is why abc with default true reads true.
TEST_P(IniBoolTest, ReadsAnyNonZeroIntegerAsTrue) {
  const BoolCase& c = GetParam();
  WriteRaw(c.text ? std::string("[S]\nb=") + c.text + "\n" : std::string("[S]\n"));
  EXPECT_EQ(ini_.ReadBool("S", "b", c.def), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, IniBoolTest,
                         ::testing::Values(BoolCase{"One", "1", false, true}, BoolCase{"Two", "2", false, true},
                                           BoolCase{"MinusOne", "-1", false, true}, BoolCase{"Zero", "0", true, false},
                                           BoolCase{"WordIsNotAnInteger", "abc", true, true},
                                           BoolCase{"WordTrueIsNotAnInteger", "True", false, false},
                                           BoolCase{"MissingKeyTrue", nullptr, true, true},
                                           BoolCase{"MissingKeyFalse", nullptr, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniTest, WritesBooleansAsOneAndZero) {
  ini_.WriteBool("S", "t", true);
  ini_.WriteBool("S", "f", false);
  // A new file gets CRLF breaks, and booleans are written as 1 and 0.
  EXPECT_EQ(Raw(), "[S]\r\nt=1\r\nf=0\r\n");
}

TEST_F(IniTest, SystemColourSurvivesAsNegativeDecimal) {
  // The value is written as signed decimal; -2147483640 is INT32_MIN + 8, the same value the
  // $80000008 integer case reads.
  ini_.WriteInteger("S", "c", clWindowText);
  EXPECT_EQ(Raw(), "[S]\r\nc=-2147483640\r\n");
  EXPECT_EQ(ini_.ReadInteger("S", "c", 0), clWindowText);
}

// ---- The file: missing, kept as it was, matched without case ------------

TEST_F(IniTest, MissingFileReadsDefaultsAndFirstWriteCreatesIt) {
  // Reads of a missing file give defaults and do not create it; only the write does.
  EXPECT_EQ(ini_.ReadInteger("S", "k", 5), 5);
  EXPECT_EQ(ini_.ReadString("S", "k", "d"), "d");
  EXPECT_FALSE(fs::exists(ini_.Path()));
  ini_.WriteString("S", "k", "v");
  EXPECT_EQ(Raw(), "[S]\r\nk=v\r\n");
}

// Section and key names match ignoring ASCII case, and the write updates the existing line in
// place.
TEST_F(IniTest, NamesMatchWithoutRegardToCase) {
  WriteRaw("[calendar]\r\nusetoday=0\r\n");
  EXPECT_FALSE(ini_.ReadBool("Calendar", "UseToday", true));
  ini_.WriteBool("CALENDAR", "USETODAY", true);
  // The key keeps its spelling in the file and no second key appears.
  EXPECT_EQ(Raw(), "[calendar]\r\nusetoday=1\r\n");
}

TEST_F(IniTest, WriteKeepsEverythingElseByteForByte) {
  const std::string before =
      "; written by hand\n"
      "[Form]\n"
      "Left = 10\n"
      "Unknown=keep me\n"
      "\n"
      "[History]\n"
      "File1=/tmp/x.bmp\n"
      "stray line without equals\n";
  WriteRaw(before);
  // An existing key is rewritten as Key=value without the hand-written blanks. A new key goes
  // after its section's last key, ahead of the blank line; one for the last section follows the
  // stray line; an unknown section is appended at the end. New lines take the file's own LF
  // breaks, and comments, unknown keys and lines without an equals sign stay.
  ini_.WriteInteger("Form", "Left", 20);
  ini_.WriteInteger("Form", "Top", 30);
  ini_.WriteString("History", "File2", "/tmp/y.jpg");
  ini_.WriteString("Memo", "Memo.Count", "0");
  EXPECT_EQ(Raw(),
            "; written by hand\n"
            "[Form]\n"
            "Left=20\n"
            "Unknown=keep me\n"
            "Top=30\n"
            "\n"
            "[History]\n"
            "File1=/tmp/x.bmp\n"
            "stray line without equals\n"
            "File2=/tmp/y.jpg\n"
            "[Memo]\n"
            "Memo.Count=0\n");
}

TEST_F(IniTest, FileWithoutFinalLineBreakGetsOneBeforeNewKey) {
  // The break added before the new key follows the file's CRLF.
  WriteRaw("[S]\r\na=1");
  ini_.WriteInteger("S", "b", 2);
  EXPECT_EQ(Raw(), "[S]\r\na=1\r\nb=2\r\n");
}

TEST_F(IniTest, CarriageReturnAtEndOfFileStaysWithItsLine) {
  // The lone CR stays with a=1 and is completed to CRLF; the new section then uses LF, the file's
  // first break, and the CR does not become part of the value 1.
  WriteRaw("[S]\na=1\r");
  ini_.WriteInteger("T", "b", 2);
  EXPECT_EQ(Raw(), "[S]\na=1\r\n[T]\nb=2\n");
  EXPECT_EQ(ini_.ReadInteger("S", "a", 0), 1);
}

TEST_F(IniTest, OneLineEndingInCarriageReturnGetsFullLineBreaks) {
  // With no LF anywhere, the new lines get CRLF rather than a bare CR.
  WriteRaw("[S]\r");
  ini_.WriteInteger("S", "b", 2);
  EXPECT_EQ(Raw(), "[S]\r\nb=2\r\n");
}

TEST_F(IniTest, FirstOfDuplicateKeysAndSectionsCounts) {
  // Only the first k of the first [S] is read and rewritten; the repeated key and the repeated
  // section stay as they were.
  WriteRaw("[S]\nk=1\nk=2\n[S]\nk=3\n");
  EXPECT_EQ(ini_.ReadInteger("S", "k", 0), 1);
  ini_.WriteInteger("S", "k", 9);
  EXPECT_EQ(Raw(), "[S]\nk=9\nk=2\n[S]\nk=3\n");
}

TEST_F(IniTest, KeysBeforeAnySectionAndCommentsAreNotKeys) {
  // A key before any section belongs to none, and a line starting with ; is a comment, so [S] has
  // no key k.
  WriteRaw("k=outside\n[S]\n;k=comment\n");
  EXPECT_EQ(ini_.ReadString("S", "k", "d"), "d");
}

// Second bytes of double-byte characters include ASCII letters and "]":
// folding or splitting on them would merge or cut Japanese names.
TEST_F(IniTest, DoubleByteNamesAreNotCaseFoldedOrCut) {
  // Names compare as whole double-byte characters: ASCII case folding on second bytes would merge
  // the first two sections, and a second byte equal to ] must not close a header, so "ゾ]" is kept
  // whole and "ゾ" is another section with no key k.
  ini_.WriteInteger("ア", "ゾ", 1);  // 83 41, 83 5D
  ini_.WriteInteger("ヂ", "ゾ", 2);  // 83 61
  EXPECT_EQ(ini_.ReadInteger("ア", "ゾ", 0), 1);
  EXPECT_EQ(ini_.ReadInteger("ヂ", "ゾ", 0), 2);
  ini_.WriteInteger("ゾ]", "k", 3);
  EXPECT_EQ(ini_.ReadInteger("ゾ]", "k", 0), 3);
  EXPECT_EQ(ini_.ReadInteger("ゾ", "k", 0), 0);
}

TEST_F(IniTest, ValuesAreStoredInCp932) {
  ini_.WriteString("Memo", "Memo.0", "表示");
  // Strings are converted to CP932 when written and back when read, so the file holds CP932 bytes
  // and the read returns the original text.
  EXPECT_EQ(Raw(), "[Memo]\r\nMemo.0=\x95\x5c\x8e\xa6\r\n");
  EXPECT_EQ(ini_.ReadString("Memo", "Memo.0", ""), "表示");
}

// ---- Values that the format cannot hold plainly ---------------------------

struct ValueCase {
  const char* name;
  const char* value;
};

class IniValueTest : public ::testing::TestWithParam<ValueCase>, protected IniFileTest {
 protected:
  void SetUp() override { MakeFolder(); }
  void TearDown() override { RemoveFolder(); }
};

TEST_P(IniValueTest, StringSurvivesWriteAndRead) {
  ini_.WriteString("S", "k", GetParam().value);
  // Writing a second key afterwards shows the first value neither broke its own line nor ran into
  // the next.
  ini_.WriteString("S", "next", "n");
  EXPECT_EQ(ini_.ReadString("S", "k", "default"), GetParam().value);
  EXPECT_EQ(ini_.ReadString("S", "next", ""), "n");
}

// Reads strip blanks and one pair of quotes from hand-written values, as the next test shows, so
// these round trips show values with blanks, quotes, =, ;, brackets or a full-width space are
// stored in a form that reads back unchanged.
INSTANTIATE_TEST_SUITE_P(Values, IniValueTest,
                         ::testing::Values(ValueCase{"Plain", "hello"}, ValueCase{"Empty", ""},
                                           ValueCase{"LeadingBlank", "  memo"}, ValueCase{"TrailingBlank", "memo "},
                                           ValueCase{"OnlyBlanks", "   "}, ValueCase{"DoubleQuoted", "\"quoted\""},
                                           ValueCase{"SingleQuoted", "'quoted'"}, ValueCase{"OneQuote", "\"half"},
                                           ValueCase{"EqualsSign", "a=b"}, ValueCase{"Semicolon", ";x"},
                                           ValueCase{"Brackets", "[S]"}, ValueCase{"Japanese", "メモ　全角空白"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniTest, HandWrittenQuotesAndBlanksAreStripped) {
  // Blanks around the key and the value are trimmed, then one pair of matching double or single
  // quotes is removed, keeping the blank inside.
  WriteRaw("[S]\n  k  =  \"a b\"  \nq='x'\n");
  EXPECT_EQ(ini_.ReadString("S", "k", ""), "a b");
  EXPECT_EQ(ini_.ReadString("S", "q", ""), "x");
}

TEST_F(IniTest, LineBreakInValueCannotStartAKeyOrSection) {
  // CR and LF each become a space when written, giving two spaces after a, so no part of the value
  // starts a line, a section or a key.
  ini_.WriteString("S", "k", "a\r\n[Evil]\nx=1");
  EXPECT_EQ(ini_.ReadString("Evil", "x", "absent"), "absent");
  EXPECT_EQ(ini_.ReadString("S", "k", ""), "a  [Evil] x=1");
}

struct CutCase {
  const char* name;
  std::string stored;  // UTF-8
  std::string expected;
};

// Concatenates n copies of s.
std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class IniCutTest : public ::testing::TestWithParam<CutCase>, protected IniFileTest {
 protected:
  void SetUp() override { MakeFolder(); }
  void TearDown() override { RemoveFolder(); }
};

TEST_P(IniCutTest, LongValuesComeBackCutTo2047Bytes) {
  // A stored value may exceed 2047 bytes in CP932, but a read returns at most 2047 bytes, cut only
  // between characters.
  ini_.WriteString("S", "k", GetParam().stored);
  EXPECT_EQ(ini_.ReadString("S", "k", ""), GetParam().expected);
}

// In the mixed case the leading single-byte a lets 1023 double-byte characters fill exactly 1 +
// 2046 = 2047 bytes.
INSTANTIATE_TEST_SUITE_P(Lengths, IniCutTest,
                         ::testing::Values(CutCase{"ExactlyAtLimit", std::string(2047, 'a'), std::string(2047, 'a')},
                                           CutCase{"OneOver", std::string(2048, 'a'), std::string(2047, 'a')},
                                           CutCase{"FarOver", std::string(5000, 'b'), std::string(2047, 'b')},
                                           // 2047 is odd: a whole double-byte character would end at
                                           // 2048, so the cut keeps 1023 of them, never half of one.
                                           CutCase{"DoubleByteNotSplit", Repeat("あ", 1500), Repeat("あ", 1023)},
                                           CutCase{"MixedEndsOnWholeCharacter", "a" + Repeat("あ", 1500),
                                                   "a" + Repeat("あ", 1023)}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Lists ------------------------------------------------------------------

struct ListCase {
  const char* name;
  const char* file;
  std::vector<std::string> before, after;
};

class IniListTest : public ::testing::TestWithParam<ListCase>, protected IniFileTest {
 protected:
  void SetUp() override { MakeFolder(); }
  void TearDown() override { RemoveFolder(); }
};

// The Memo list is read from Memo.Count and Memo.0, Memo.1 and so on in section Memo, with `list`
// supplying the current items.
TEST_P(IniListTest, ReadStringsUsesCountAndCurrentItems) {
  WriteRaw(GetParam().file);
  std::vector<std::string> list = GetParam().before;
  ini_.ReadStrings("Memo", "Memo", list);
  EXPECT_EQ(list, GetParam().after);
}

// A missing section leaves the list alone, and a count of zero or less empties it. A count that is
// not an integer keeps the list's length, here 1, so only Memo.0 is read. Otherwise the list takes
// the count, 2 here, and each missing item keeps the current entry at that index, or reads empty
// if there is none. Items are found by name wherever they stand.
INSTANTIATE_TEST_SUITE_P(
    Files, IniListTest,
    ::testing::Values(
        ListCase{"MissingItemReadsEmpty", "[Memo]\nMemo.Count=2\nMemo.0=a\n", {}, {"a", ""}},
        ListCase{"MissingItemKeepsCurrentItem", "[Memo]\nMemo.Count=2\nMemo.0=a\n", {"x", "y", "z"}, {"a", "y"}},
        ListCase{"MissingListKeepsList", "[Other]\n", {"x", "y"}, {"x", "y"}},
        ListCase{"ZeroCountEmpties", "[Memo]\nMemo.Count=0\nMemo.0=a\n", {"x"}, {}},
        ListCase{"NegativeCountEmpties", "[Memo]\nMemo.Count=-3\n", {"x"}, {}},
        ListCase{"BadCountKeepsLength", "[Memo]\nMemo.Count=two\nMemo.0=a\nMemo.1=b\n", {"x"}, {"a"}},
        ListCase{"ItemsInAnyOrder", "[Memo]\nMemo.1=b\nMemo.Count=2\nMemo.0=a\n", {}, {"a", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniTest, ShorterListLeavesOldKeysButReadsShort) {
  // Writing a shorter list updates Count and its own items but leaves Memo.1 and Memo.2 from the
  // longer one; reads stop at Count, so those are never seen.
  ini_.WriteStrings("Memo", "Memo", {"a", "b", "c"});
  ini_.WriteStrings("Memo", "Memo", {"z"});
  EXPECT_EQ(Raw(), "[Memo]\r\nMemo.Count=1\r\nMemo.0=z\r\nMemo.1=b\r\nMemo.2=c\r\n");
  std::vector<std::string> list;
  ini_.ReadStrings("Memo", "Memo", list);
  EXPECT_EQ(list, std::vector<std::string>{"z"});
}

TEST_F(IniTest, HugeCountDoesNotExhaustMemory) {
  // The count is capped at kIniMaxListItems instead of sizing the list to 2147483647 entries;
  // items after Memo.0 are absent and read empty.
  WriteRaw("[Memo]\nMemo.Count=2147483647\nMemo.0=a\n");
  std::vector<std::string> list;
  ini_.ReadStrings("Memo", "Memo", list);
  ASSERT_EQ(list.size(), static_cast<std::size_t>(kIniMaxListItems));
  EXPECT_EQ(list[0], "a");
}

// ---- Fonts ------------------------------------------------------------------

TEST_F(IniTest, FontSurvivesWriteAndRead) {
  // Name is written in CP932, Color as decimal (0x123456 is 1193046), and Style as its bit set,
  // fsBold | fsUnderline being 5; Charset and Pitch are not written.
  TFont font{"IPAゴシック", 14, 0x123456, fsBold | fsUnderline, 128, 2};
  ini_.WriteFont("Calendar", "Font", font);
  EXPECT_EQ(Raw(),
            "[Calendar]\r\nFont.Name=IPA\x83\x53\x83\x56\x83\x62\x83\x4e\r\nFont.Size=14\r\n"
            "Font.Color=1193046\r\nFont.Style=5\r\n");
  TFont back;
  ini_.ReadFont("Calendar", "Font", back);
  TFont expected = font;
  // ReadFont sets Charset to DEFAULT_CHARSET and Pitch to 0 whether or not keys are found, as the
  // empty-section test also shows.
  expected.Charset = DEFAULT_CHARSET;  // neither is stored
  expected.Pitch = 0;
  EXPECT_EQ(back, expected);
}

TEST_F(IniTest, FontStyleKeepsLowEightBits) {
  // 257 is 256 + 1; only the low eight bits, 1, are kept, which reads as fsBold.
  WriteRaw("[Calendar]\nFont.Style=257\n");
  TFont font;
  ini_.ReadFont("Calendar", "Font", font);
  EXPECT_EQ(font.Style, fsBold);
}

TEST_F(IniTest, EmptyFontSectionKeepsValuesAndSetsDefaultCharset) {
  WriteRaw("[Calendar]\n");
  TFont font{"Face", 20, 0x00FF00, fsItalic, 128, 2};
  // With no Font keys every field keeps its value except Charset and Pitch, which are reset.
  ini_.ReadFont("Calendar", "Font", font);
  EXPECT_EQ(font, (TFont{"Face", 20, 0x00FF00, fsItalic, DEFAULT_CHARSET, 0}));
}

// ---- Writing safely ---------------------------------------------------------

TEST_F(IniTest, MissingFolderRaisesWriteErrorNamingThePath) {
  // The missing folders make the write fail; the error text is the full path followed by a fixed
  // suffix.
  ini_.SetFileName((dir_ / "no" / "such" / "a.ini").string());
  try {
    ini_.WriteInteger("S", "k", 1);
    FAIL() << "no error";
  } catch (const EIniError& e) {
    EXPECT_EQ(std::string(e.what()), (dir_ / "no" / "such" / "a.ini").string() + " に書き込めません");
  }
}

TEST_F(IniTest, RelativePathIsReportedInFull) {
  // ddNone keeps the name relative to the working directory, and the message joins it to
  // current_path so the full path is named.
  ini_.SetDefaultDir(TIniGTDefaultDir::ddNone);
  ini_.SetFileName("missing_folder_for_inigt_test/a.ini");
  try {
    ini_.WriteInteger("S", "k", 1);
    FAIL() << "no error";
  } catch (const EIniError& e) {
    EXPECT_EQ(std::string(e.what()),
              (fs::current_path() / "missing_folder_for_inigt_test/a.ini").string() + " に書き込めません");
  }
}

TEST_F(IniTest, UnreadableFileIsNotReplacedByOneKey) {
  // A folder where the file should be cannot be read; a write must not
  // replace it with a file holding only the new key.
  fs::create_directories(ini_.Path() / "inside");
  // The file cannot be read, so the write throws instead of starting from an empty document, and
  // the folder survives.
  EXPECT_THROW(ini_.WriteInteger("S", "k", 1), EIniError);
  EXPECT_TRUE(fs::is_directory(ini_.Path() / "inside"));
  EXPECT_EQ(ini_.ReadInteger("S", "k", 5), 5);
}

TEST_F(IniTest, ReadOnlyFolderRaisesWriteErrorAndKeepsFile) {
  WriteRaw("[S]\nk=1\n");
  // Without write permission on the folder the write fails, throws, and leaves the old bytes.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THROW(ini_.WriteInteger("S", "k", 2), EIniError);
  EXPECT_EQ(Raw(), "[S]\nk=1\n");
}

TEST_F(IniTest, WritesLeaveNoTemporaryFiles) {
  ini_.WriteInteger("S", "k", 1);
  ini_.WriteStrings("Memo", "Memo", {"a", "b"});
  // After several writes the folder holds only a.ini, so no temporary file is left behind.
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"a.ini"});
}

TEST_F(IniTest, LinkedFileStaysLinked) {
  fs::path target = dir_ / "real.ini";
  WriteFileAtomically(target, std::string_view("[S]\nk=1\n"));
  // a.ini is a link to real.ini; the write changes the target's bytes and leaves a.ini a link
  // rather than replacing it with a plain file.
  fs::create_symlink(target, ini_.Path());
  ini_.WriteInteger("S", "k", 2);
  EXPECT_TRUE(fs::is_symlink(ini_.Path()));
  auto bytes = ReadFileBytes(target);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[S]\nk=2\n");
}

TEST_F(IniTest, FailedUpdateLeavesFileAsItWas) {
  WriteRaw("[S]\nk=1\n");
  // Update holds the writes made in its callback; when the callback throws, the exception passes
  // out and none of the writes reaches the file.
  EXPECT_THROW(ini_.Update([](TIniGT& ini) {
    ini.WriteInteger("S", "k", 2);
    ini.WriteInteger("S", "j", 3);
    throw std::runtime_error("stop");
  }),
               std::runtime_error);
  EXPECT_EQ(Raw(), "[S]\nk=1\n");
}

TEST_F(IniTest, UpdateReadsItsOwnWrites) {
  // Inside Update a read sees the callback's own earlier writes before anything is saved; the file
  // gets them, with CRLF breaks, once Update returns.
  ini_.Update([](TIniGT& ini) {
    ini.WriteInteger("S", "k", 2);
    EXPECT_EQ(ini.ReadInteger("S", "k", 0), 2);
  });
  EXPECT_EQ(Raw(), "[S]\r\nk=2\r\n");
}

// Keys are found through an index of the file; a key added to one section
// comes before every line after it, and the next look-up still finds them.
TEST_F(IniTest, KeysAddedInOneUpdateMoveTheSectionsAfterThem) {
  // [a] repeats [A] by case, so it is not searched. Adding keys to A shifts every later line, yet
  // B's key is still found; the new keys go before the blank line, b is updated in place and [C]
  // is appended at the end.
  WriteRaw("[A]\na=1\n\n[B]\nb=2\n[a]\nc=3\n");
  ini_.Update([](TIniGT& ini) {
    EXPECT_EQ(ini.ReadInteger("B", "b", 0), 2);
    for (int i = 0; i < 3; ++i) ini.WriteInteger("A", "new" + std::to_string(i), i);
    EXPECT_EQ(ini.ReadInteger("B", "b", 0), 2);
    EXPECT_EQ(ini.ReadInteger("A", "NEW2", 0), 2);
    EXPECT_EQ(ini.ReadInteger("A", "c", 0), 0) << "a repeated section is not searched";
    ini.WriteInteger("B", "b", 5);
    ini.WriteInteger("C", "c", 6);
    EXPECT_EQ(ini.ReadInteger("C", "c", 0), 6);
  });
  EXPECT_EQ(Raw(), "[A]\na=1\nnew0=0\nnew1=1\nnew2=2\n\n[B]\nb=5\n[a]\nc=3\n[C]\nc=6\n");
}

// Thousands of new keys (a saved memo list) go after the section's last
// key in the order written, ahead of the blank line and the next section,
// and each is found again in the same document.
TEST(IniDocumentTest, ManyNewKeysKeepTheirOrderWithinTheirSection) {
  // TIniDocument edits bytes in memory with no file. The last line lacks a break, so it gets LF
  // like the rest, and "b" matches [B]. Each round adds one key to each section in write order;
  // k4999 is then rewritten in place, and replace swaps the 4 digits before expectedA's final
  // newline, 4999, for last.
  TIniDocument document("[A]\na=1\n\n[B]\nb=2");
  std::string expectedA = "[A]\na=1\n", expectedB = "[B]\nb=2\n";
  for (int i = 0; i < 5000; ++i) {
    std::string n = std::to_string(i);
    document.Write("A", "k" + n, n);
    document.Write("b", "K" + n, n);
    expectedA += "k" + n + "=" + n + "\n";
    expectedB += "K" + n + "=" + n + "\n";
  }
  document.Write("A", "k4999", "last");
  document.Write("C", "c", "new section");
  expectedA.replace(expectedA.size() - 5, 4, "last");
  EXPECT_EQ(document.Bytes(), expectedA + "\n" + expectedB + "[C]\nc=new section\n");
  // Look-ups ignore case in section and key alike, even after 10000 insertions.
  EXPECT_EQ(document.Read("a", "K2500"), "2500");
  EXPECT_EQ(document.Read("B", "k2500"), "2500");
  EXPECT_EQ(document.Read("c", "C"), "new section");
}

// A file far larger than any settings file is not parsed: it reads as
// defaults and a write refuses to replace it.
TEST_F(IniTest, OversizedFileReadsDefaultsAndIsNeverReplaced) {
  WriteRaw("[S]\nk=1\n");
  // resize_file pads the file with zero bytes to one past kIniMaxFileBytes, keeping its first
  // bytes.
  fs::resize_file(ini_.Path(), kIniMaxFileBytes + 1);
  // The oversized file reads as defaults, the write throws, and its size and first bytes stay
  // unchanged.
  EXPECT_EQ(ini_.ReadInteger("S", "k", 7), 7);
  EXPECT_THROW(ini_.WriteInteger("S", "k", 2), EIniError);
  EXPECT_EQ(fs::file_size(ini_.Path()), kIniMaxFileBytes + 1);
  EXPECT_EQ(Raw().substr(0, 8), "[S]\nk=1\n");
}

TEST_F(IniTest, LongListAfterJunkKeysReadsWhole) {
  // The whole list of 4096 items reads back in order from the helper's file, memo 0 through memo
  // 4095.
  WriteRaw(testing::IniWithJunkBeforeMemo(3000, 4096));
  std::vector<std::string> memos;
  ini_.ReadStrings("Memo", "Memo", memos);
  ASSERT_EQ(memos.size(), 4096u);
  EXPECT_EQ(memos.front(), "memo 0");
  EXPECT_EQ(memos.back(), "memo 4095");
}

TEST_F(IniTest, SnapshotReadsOneStateOfTheFile) {
  WriteRaw("[S]\nk=1\n");
  TIniGT other;
  other.SetFileName(ini_.Path().string());
  // Snapshot reads one state of the file for the whole callback: another store's write made inside
  // it is not seen there, only after Snapshot returns.
  ini_.Snapshot([&](const TIniGT& ini) {
    other.WriteInteger("S", "k", 2);
    EXPECT_EQ(ini.ReadInteger("S", "k", 0), 1);
  });
  EXPECT_EQ(ini_.ReadInteger("S", "k", 0), 2);
}

TEST_F(IniTest, SecondStoreOnSamePathSeesWrites) {
  TIniGT other;
  other.SetFileName(ini_.Path().string());
  // Each store reads the file as it is at the call, so other sees 4 once ini_ has written it.
  EXPECT_EQ(other.ReadInteger("S", "k", 0), 0);
  ini_.WriteInteger("S", "k", 4);
  EXPECT_EQ(other.ReadInteger("S", "k", 0), 4);
}

// ---- Where the file is ------------------------------------------------------

struct PathCase {
  const char* name;
  const char* fileName;
  TIniGTDefaultDir dir;
  // Which folder the resolved Path should lie in: none added, kIniSystemFolder, or the
  // executable's folder.
  enum { kSame, kSystem, kExecutable } expect;
};

class IniPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(IniPathTest, ResolvesFileName) {
  const PathCase& c = GetParam();
  TIniGT ini;
  ini.SetFileName(c.fileName);
  ini.SetDefaultDir(c.dir);  // re-resolves the name already set
  // FileName keeps the name as given; only Path carries the folder.
  EXPECT_EQ(ini.FileName(), c.fileName);
  fs::path expected = c.fileName;
  if (c.expect == PathCase::kSystem) expected = fs::path(kIniSystemFolder) / c.fileName;
  if (c.expect == PathCase::kExecutable) expected = ExecutablePath().parent_path() / c.fileName;
  EXPECT_EQ(ini.Path(), expected);
}

// Only a bare name is placed in a folder: a Windows path, a drive prefix, absolute and relative
// paths stay unchanged whatever the setting. ddWindows puts a bare name in kIniSystemFolder,
// ddApplication beside the executable, and ddNone leaves it as given.
INSTANTIATE_TEST_SUITE_P(
    Names, IniPathTest,
    ::testing::Values(
        PathCase{"WindowsPathUnchanged", "C:\\cfg\\a.ini", TIniGTDefaultDir::ddWindows, PathCase::kSame},
        PathCase{"DrivePrefixUnchanged", "C:a.ini", TIniGTDefaultDir::ddApplication, PathCase::kSame},
        PathCase{"AbsolutePathUnchanged", "/tmp/cfg/a.ini", TIniGTDefaultDir::ddApplication, PathCase::kSame},
        PathCase{"RelativePathUnchanged", "cfg/a.ini", TIniGTDefaultDir::ddWindows, PathCase::kSame},
        PathCase{"BareNameSystemFolder", "a.ini", TIniGTDefaultDir::ddWindows, PathCase::kSystem},
        PathCase{"BareNameExecutableFolder", "a.ini", TIniGTDefaultDir::ddApplication, PathCase::kExecutable},
        PathCase{"BareNameUnchanged", "a.ini", TIniGTDefaultDir::ddNone, PathCase::kSame}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniDefaultName, IsExecutableNameWithIniBesideIt) {
  TIniGT ini;
  // With no name set, Loaded names the file after the executable, here inigt_test, with .ini, in
  // the executable's folder.
  ini.Loaded();
  fs::path exe = ExecutablePath();
  EXPECT_EQ(ini.FileName(), "inigt_test.ini");
  EXPECT_EQ(ini.Path(), exe.parent_path() / "inigt_test.ini");
}

TEST(IniDefaultName, KeepsNameSetBeforeLoading) {
  TIniGT ini;
  ini.SetFileName("mine.ini");
  // A name set before Loaded is kept.
  ini.Loaded();
  EXPECT_EQ(ini.FileName(), "mine.ini");
}

TEST(IniDefaultName, UnboundStoreReadsDefaultsAndCannotWrite) {
  TIniGT ini;
  // A store never given a name reads defaults and throws on a write.
  EXPECT_EQ(ini.ReadInteger("S", "k", 3), 3);
  EXPECT_THROW(ini.WriteInteger("S", "k", 1), EIniError);
}

}  // namespace
}  // namespace koyomaru
