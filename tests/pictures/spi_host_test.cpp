/*
 * Tests the TSPIs plug-in host and plug-in creation: which TSPI class a library becomes, the
 * information it reports, the messages when creation fails, and the one-host-at-a-time rule.
 * Further tests cover the file search with its two accept handlers, folder order and permission
 * checks, how picture formats are registered, and how candidate plug-ins are ordered for a file.
 * The Stems helpers reduce plug-in lists to file stems, so expected orders compare as plain
 * strings. Each test makes its own local TSPIs, since a second host at the same time throws.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "pictures/spi/SPIBmp.h"
#include "pictures/spi/SPIs.h"
#include "tests/support/SpiTestSupport.h"

namespace koyomaru {
namespace {

namespace fs = std::filesystem;
using testing::TestPlugin;

std::string ClassName(const TSPI& spi) {
  // Checks the three subclasses in a fixed order and falls back to the base class name when none
  // matches.
  if (TSPI::Class<TInSPI>().Is(spi)) return "TInSPI";
  if (TSPI::Class<TAmSPI>().Is(spi)) return "TAmSPI";
  if (TSPI::Class<TXnSPI>().Is(spi)) return "TXnSPI";
  return "TSPI";
}

std::vector<std::string> Stems(const std::vector<TSPI*>& list) {
  std::vector<std::string> stems;
  // The file name without its folder or extension, for example "a_tst" for ".../a_tst.spi".
  for (const TSPI* spi : list) stems.push_back(spi->FileName().stem().string());
  return stems;
}

std::vector<std::string> TableStems(const TSPIs& host) {
  std::vector<TSPI*> all;
  // Collects the host's table in its own index order.
  for (int i = 0; i < host.Count(); ++i) all.push_back(&host.Items(i));
  return Stems(all);
}

class Host : public testing::ScratchFolder {};

// ---- classes and creation errors

struct ClassRow {
  const char* plugin;
  // The empty string is tested by its first character in ChosenByApiVersion.
  const char* expected;  // "" when no object results
};

void PrintTo(const ClassRow& row, std::ostream* os) { *os << row.plugin; }

class PluginClass : public testing::ScratchFolder, public ::testing::WithParamInterface<ClassRow> {};

// CreatePlugin returns null, rather than throwing, for libraries that lack a required function or
// any plug-in information. A created plug-in reports the canonical path of its library.
TEST_P(PluginClass, ChosenByApiVersion) {
  const ClassRow& row = GetParam();
  std::unique_ptr<TSPI> spi = TSPIs::CreatePlugin(TestPlugin(row.plugin));
  if (!*row.expected) {
    EXPECT_EQ(spi, nullptr);
    return;
  }
  ASSERT_NE(spi, nullptr);
  EXPECT_EQ(ClassName(*spi), row.expected);
  EXPECT_EQ(spi->FileName(), fs::canonical(TestPlugin(row.plugin)));
}

INSTANTIATE_TEST_SUITE_P(Rows, PluginClass,
                         ::testing::Values(ClassRow{"a_tst", "TInSPI"}, ClassRow{"e_archive", "TAmSPI"},
                                           ClassRow{"g_extension", "TXnSPI"}, ClassRow{"h_other", "TSPI"},
                                           ClassRow{"f_archive_lacking", ""}, ClassRow{"i_picture_lacking", ""},
                                           ClassRow{"j_no_info", ""}),
                         [](const auto& info) { return std::string(info.param.plugin); });

// Filters and Descriptions pair up by index; "*.jpg;*.jpeg" stays as one filter string with a
// single description.
TEST(PluginInfo, VersionNameAndPatternPairs) {
  std::unique_ptr<TSPI> spi = TSPIs::CreatePlugin(TestPlugin("d_multi"));
  ASSERT_NE(spi, nullptr);
  EXPECT_EQ(spi->APIVersion(), "00IN");
  EXPECT_EQ(spi->PluginName(), "Test D");
  EXPECT_EQ(spi->Filters(), (std::vector<std::string>{"*.jpg;*.jpeg", "*.pg", "*.png", "*.ag", "*.gif;*.tif"}));
  EXPECT_EQ(spi->Descriptions(), (std::vector<std::string>{"JPEG test", "PG test", "PNG test", "AG test", "Two test"}));
}

// Create<T> throws ESPIError where CreatePlugin returned null. A missing function is reported by
// its name and the bracketed path; an unloadable library, whether it is not a library at all or
// does not exist, is reported by its path followed by a colon.
TEST_F(Host, CreationErrorsNameTheFunctionAndTheFile) {
  fs::path notALibrary = Write("broken.spi", std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'E', 'L', 'F'});
  const std::string inLacking = fs::canonical(TestPlugin("i_picture_lacking")).string();
  const std::string amLacking = fs::canonical(TestPlugin("f_archive_lacking")).string();
  const std::string noInfo = fs::canonical(TestPlugin("j_no_info")).string();
  struct Row {
    std::function<void()> create;
    std::string message;
  } rows[] = {
      {[&] { TSPI::Create<TInSPI>(inLacking); }, "GetPictureは[" + inLacking + "]では使えないSusie Plugin APIです"},
      {[&] { TSPI::Create<TAmSPI>(amLacking); }, "GetFileは[" + amLacking + "]では使えないSusie Plugin APIです"},
      {[&] { TSPI::Create<TSPI>(noInfo); }, "GetPluginInfoは[" + noInfo + "]では使えないSusie Plugin APIです"},
      {[&] { TSPI::Create<TSPI>(notALibrary); }, notALibrary.string() + ":Susie Pluginがロードできませんでした"},
      {[&] { TSPI::Create<TSPI>(dir_ / "missing.spi"); },
       (dir_ / "missing.spi").string() + ":Susie Pluginがロードできませんでした"},
  };
  for (const Row& row : rows) {
    try {
      row.create();
      ADD_FAILURE() << "created: " << row.message;
    } catch (const ESPIError& e) {
      EXPECT_EQ(e.what(), row.message);
    }
  }
}

// Instance points at the living host. A second construction throws ESPIMultipleHosts without
// replacing the first, and once the first is destroyed, a new host can take its place.
TEST_F(Host, OnlyOneHostAtATime) {
  {
    TSPIs host;
    EXPECT_EQ(TSPIs::Instance(), &host);
    try {
      TSPIs second;
      ADD_FAILURE() << "a second host was created";
    } catch (const ESPIMultipleHosts& e) {
      EXPECT_STREQ(e.what(), "TSPIs は複数生成できません");
    }
    EXPECT_EQ(TSPIs::Instance(), &host);
  }
  EXPECT_EQ(TSPIs::Instance(), nullptr);
  TSPIs again;
  EXPECT_EQ(TSPIs::Instance(), &again);
}

// ---- search

// Every test plug-in in one folder, with things the search must pass over.
fs::path CrowdedFolder(testing::ScratchFolder& t, const fs::path& folder) {
  // Copies every built test plug-in, then adds a non-library .spi file, a hidden .spi file, a
  // plug-in with a .so extension and a folder named like a plug-in.
  for (const auto& entry : fs::directory_iterator(KOYOMARU_TEST_PLUGINS))
    fs::copy_file(entry.path(), folder / entry.path().filename());
  std::ofstream(folder / "broken.spi") << "not a library";
  fs::copy_file(TestPlugin("a_tst"), folder / ".hidden.spi");
  fs::copy_file(TestPlugin("a_tst"), folder / "a_tst.so");
  fs::create_directories(folder / "folder.spi");
  (void)t;
  return folder;
}

// The table keeps, once each and in name order, only the plug-ins CreatePlugin accepts; the
// libraries lacking functions or information, the broken file, the hidden file, the .so copy and
// the folder are all skipped without ending the search.
TEST_F(Host, SearchSkipsWhatCannotLoadAndGoesOn) {
  fs::path folder = CrowdedFolder(*this, Folder("plugins"));
  TSPIs host;
  host.Search((folder / "*.spi").string());
  EXPECT_EQ(TableStems(host),
            (std::vector<std::string>{"a_tst", "b_xyz", "c_tst", "d_multi", "e_archive", "g_extension", "h_other"}));
}

TEST_F(Host, SearchHandlersSkipFilesAndUnloadRefusedPlugins) {
  fs::path folder = CrowdedFolder(*this, Folder("plugins"));
  TSPIs host;
  std::vector<std::string> asked;
  // OnSearching is asked about each file before it is loaded and can refuse it by name. It is
  // asked about broken.spi exactly once and never about the hidden file.
  host.OnSearching = [&](void* sender, const fs::path& file, bool& accept) {
    EXPECT_EQ(sender, &host);
    asked.push_back(file.filename().string());
    accept = file.filename() != "b_xyz.spi";
  };
  // The working image's rule: picture plug-ins only.
  host.OnSearch = [](void*, TSPI& spi, bool& accept) { accept = dynamic_cast<TInSPI*>(&spi) != nullptr; };
  host.Search((folder / "*.spi").string());
  EXPECT_EQ(TableStems(host), (std::vector<std::string>{"a_tst", "c_tst", "d_multi"}));
  EXPECT_EQ(asked.front(), "a_tst.spi");
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "broken.spi"), 1);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), ".hidden.spi"), 0);
}

TEST_F(Host, ErrorInSearchHandlerDropsThatPluginOnly) {
  fs::path folder = Folder("plugins");
  Install("a_tst", folder);
  Install("b_xyz", folder);
  TSPIs host;
  // An exception from OnSearch drops only the plug-in being checked; the search goes on to the
  // next file.
  host.OnSearch = [](void*, TSPI& spi, bool&) {
    if (spi.PluginName() == "Test A") throw std::runtime_error("refused");
  };
  host.Search((folder / "*.spi").string());
  EXPECT_EQ(TableStems(host), (std::vector<std::string>{"b_xyz"}));
}

TEST_F(Host, PlacesInOrderAndAPathAlreadyLoadedIsSkipped) {
  fs::path susie = Folder("susie"), current = Folder("current");
  Install("a_tst", susie, "same.spi");
  Install("b_xyz", current, "same.spi");
  fs::current_path(current);
  TSPIs host;
  host.SusieFolder = susie;
  // The options list the current folder first, yet the Susie folder is searched first, so the host
  // fixes the order itself.
  host.SearchOptions = {TSPISearchOption::spsCurrentDir, TSPISearchOption::spsSusieDir};
  host.Search("*.spi");
  ASSERT_EQ(host.Count(), 2);
  EXPECT_EQ(host.Items(0).PluginName(), "Test A") << "the Susie folder comes first";
  EXPECT_EQ(host.Items(1).PluginName(), "Test B");
  // A second search, and the same folder reached as Susie and current
  // folder, load nothing twice.
  host.SusieFolder = current;
  host.Search("*.spi");
  EXPECT_EQ(host.Count(), 2);
}

// Code that others may replace is not loaded: neither from a folder they
// may write nor from a file they may write.
TEST_F(Host, PlacesOthersMayWriteArePassedOver) {
  struct Row {
    const char* name;
    fs::perms folder, file;
    int loaded;
  };
  // Only the owner_only row loads its plug-in: group or world write permission on either the
  // folder or the file excludes it.
  for (const Row& r : {Row{"owner_only", fs::perms(0755), fs::perms(0755), 1},
                       Row{"folder_world_writable", fs::perms(0777), fs::perms(0755), 0},
                       Row{"folder_group_writable", fs::perms(0775), fs::perms(0755), 0},
                       Row{"file_world_writable", fs::perms(0755), fs::perms(0757), 0},
                       Row{"file_group_writable", fs::perms(0755), fs::perms(0775), 0}}) {
    const fs::path folder = Folder(r.name);
    const fs::path plugin = Install("a_tst", folder);
    fs::permissions(plugin, r.file);
    fs::permissions(folder, r.folder);
    TSPIs host;
    host.Search((folder / "*.spi").string());
    EXPECT_EQ(host.Count(), r.loaded) << r.name;
  }
}

TEST_F(Host, SearchFoldersFollowTheOptions) {
  fs::path susie = Folder("susie"), current = Folder("current");
  fs::current_path(current);
  // The program's own folder, read from the running executable's link.
  const fs::path app = fs::read_symlink("/proc/self/exe").parent_path();
  TSPIs host;
  EXPECT_EQ(host.SearchFolders(), (std::vector<fs::path>{app})) << "no user folder; no current folder by default";
  host.SusieFolder = susie;
  host.SearchOptions = {TSPISearchOption::spsSusieDir, TSPISearchOption::spsAppDir, TSPISearchOption::spsCurrentDir,
                        TSPISearchOption::spsSystemDir, TSPISearchOption::spsWindowsDir};
  // With every option set, the order is: Susie folder, program folder, current folder, system
  // folder, then the Windows folder.
  EXPECT_EQ(host.SearchFolders(), (std::vector<fs::path>{susie, app, current, kSPISystemDir, kSPIWindowsDir}));
  host.SystemFolder = "/opt/k/lib/koyomaru/spi";
  EXPECT_EQ(host.SearchFolders()[3], host.SystemFolder) << "the installation's own folder";
  // Emptying SystemFolder, like emptying SusieFolder below, drops that place rather than adding an
  // empty path.
  host.SystemFolder.clear();
  EXPECT_EQ(host.SearchFolders().size(), 4u) << "no installation folder skips the place";
  host.SusieFolder.clear();
  host.SearchOptions = {TSPISearchOption::spsSusieDir};
  EXPECT_TRUE(host.SearchFolders().empty()) << "no user folder skips the place";
}

// ---- registration

TEST_F(Host, PictureFormatsRegisterEachPiecePatternsLastFirst) {
  // OnPictureRegister is called once per extension, with the pieces of each filter taken last
  // first: "*.jpg;*.jpeg" gives jpeg then jpg. The archive plug-in offers nothing. Setting the
  // class to null, as for pg, keeps that extension out of PictureRegistry.
  TSPIs host;
  std::vector<std::string> offered, registered;
  host.OnPictureRegister = [&](void*, TSPI&, const std::string& ext, const std::string& description,
                               TGraphicClass& graphicClass) {
    ASSERT_NE(graphicClass, nullptr);
    EXPECT_NE(dynamic_cast<TSPIBitmap*>(graphicClass().get()), nullptr) << "starts as the plug-in bitmap class";
    offered.push_back(ext + "=" + description);
    if (ext == "pg") graphicClass = nullptr;
  };
  host.PictureRegistry = [&](const std::string& ext, const std::string&, TGraphicClass) { registered.push_back(ext); };
  host.Add(TSPIs::CreatePlugin(TestPlugin("e_archive")));
  host.Add(TSPIs::CreatePlugin(TestPlugin("d_multi")));
  EXPECT_EQ(offered, (std::vector<std::string>{"jpeg=JPEG test", "jpg=JPEG test", "pg=PG test", "png=PNG test",
                                               "ag=AG test", "tif=Two test", "gif=Two test"}));
  EXPECT_EQ(registered, (std::vector<std::string>{"jpeg", "jpg", "png", "ag", "tif", "gif"}));
}

// ---- candidates for a file

struct CandidateRow {
  const char* name;
  const char* file;
  // The plug-in classes GetSPIs may return; a class takes in its subclasses too, going by the
  // loaders and two_classes rows.
  std::vector<TSPIClass> classes;
  std::vector<std::string> expected;
};

void PrintTo(const CandidateRow& row, std::ostream* os) { *os << row.name; }

class Candidates : public testing::ScratchFolder, public ::testing::WithParamInterface<CandidateRow> {};

// GetSPIs replaces the list's contents. Plug-ins whose extension matches come first, in reverse
// table order (c_tst before a_tst); the others follow in table order. Case is ignored, and a
// multi-extension filter matches on its last piece, jpeg, but not on jpg.
TEST_P(Candidates, MatchingExtensionFirstInReverseOrder) {
  TSPIs host;
  host.Search((fs::path(KOYOMARU_TEST_PLUGINS) / "*.spi").string());
  std::vector<TSPI*> list = {&host.Items(0)};  // filled afresh
  host.GetSPIs(GetParam().classes, list, GetParam().file);
  EXPECT_EQ(Stems(list), GetParam().expected);
}

const auto kIn = TSPI::Class<TInSPI>();
// In the rows, the loader class takes in the picture plug-ins and the archive plug-in, but not
// g_extension or h_other.
const auto kLoader = TSPI::Class<TLoaderSPI>();
const auto kAny = TSPI::Class<TSPI>();

INSTANTIATE_TEST_SUITE_P(
    Rows, Candidates,
    ::testing::Values(
        CandidateRow{"tst", "/x/pic.tst", {kIn}, {"c_tst", "a_tst", "b_xyz", "d_multi"}},
        CandidateRow{"case_ignored", "pic.TsT", {kIn}, {"c_tst", "a_tst", "b_xyz", "d_multi"}},
        CandidateRow{"xyz", "pic.xyz", {kIn}, {"b_xyz", "a_tst", "c_tst", "d_multi"}},
        CandidateRow{"last_extension_counts", "pic.jpeg", {kIn}, {"d_multi", "a_tst", "b_xyz", "c_tst"}},
        CandidateRow{"first_extension_does_not", "pic.jpg", {kIn}, {"a_tst", "b_xyz", "c_tst", "d_multi"}},
        CandidateRow{"no_extension", "pic", {kIn}, {"a_tst", "b_xyz", "c_tst", "d_multi"}},
        CandidateRow{"loaders", "pic.tst", {kLoader}, {"c_tst", "a_tst", "b_xyz", "d_multi", "e_archive"}},
        CandidateRow{"two_classes",
                     "pic.tst",
                     {kAny},
                     {"c_tst", "a_tst", "b_xyz", "d_multi", "e_archive", "g_extension", "h_other"}},
        CandidateRow{
            "archives", "pic.tst", {TSPI::Class<TAmSPI>(), TSPI::Class<TXnSPI>()}, {"e_archive", "g_extension"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koyomaru
