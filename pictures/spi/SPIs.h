#pragma once
// The picture plug-in host: finds "*.spi" libraries, loads them, keeps them
// in a table, registers their picture formats and picks candidate plug-ins
// for a file.  One plug-in object per loaded library.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "pictures/Graphic.h"
#include "pictures/PictureError.h"
#include "plugins/include/koyomaru_spi.h"

namespace koyomaru {

enum class TSPIErrorKind { MultipleHosts, LoadFailed, InvalidAPI };

// The user-facing text of an error; `function` and `file` fill its blanks.
std::string toText(TSPIErrorKind kind, const std::string& function = {}, const std::string& file = {});

class ESPIError : public EPictureError {
 public:
  ESPIError(TSPIErrorKind kind, const std::string& text) : EPictureError(text), Kind(kind) {}
  TSPIErrorKind Kind;
};
class ESPIMultipleHosts : public ESPIError {
 public:
  ESPIMultipleHosts() : ESPIError(TSPIErrorKind::MultipleHosts, toText(TSPIErrorKind::MultipleHosts)) {}
};
class ESPILoadError : public ESPIError {
 public:
  explicit ESPILoadError(const std::string& file)
      : ESPIError(TSPIErrorKind::LoadFailed, toText(TSPIErrorKind::LoadFailed, {}, file)) {}
};
class ESPIInvalidAPI : public ESPIError {
 public:
  ESPIInvalidAPI(const std::string& function, const std::string& file)
      : ESPIError(TSPIErrorKind::InvalidAPI, toText(TSPIErrorKind::InvalidAPI, function, file)) {}
};

// A dlopen handle, closed with the object that owns it.
class TLibrary {
 public:
  explicit TLibrary(const std::filesystem::path& path);  // throws ESPILoadError
  ~TLibrary();
  TLibrary(const TLibrary&) = delete;
  TLibrary& operator=(const TLibrary&) = delete;
  void* Symbol(const char* name) const;
  // The full path of the loaded object, or the given one when unknown.
  std::filesystem::path FullPath() const;

 private:
  void* handle_ = nullptr;
  std::filesystem::path given_;
};

class TSPI;
// A plug-in class as a value: how to create one and how to test membership.
struct TSPIClass {
  const char* Name;
  std::unique_ptr<TSPI> (*Create)(const std::filesystem::path&);
  bool (*Is)(const TSPI&);
  bool operator==(const TSPIClass& o) const { return Create == o.Create; }
};

class TSPI {
 public:
  virtual ~TSPI() = default;
  TSPI(const TSPI&) = delete;
  TSPI& operator=(const TSPI&) = delete;

  // Loads the library, checks the functions of class T and reads the
  // plug-in's information.  Throws ESPILoadError or ESPIInvalidAPI.
  template <typename T>
  static std::unique_ptr<TSPI> Create(const std::filesystem::path& fileName) {
    std::unique_ptr<TSPI> spi(new T(fileName));
    spi->CheckAPI();
    spi->ReadInfo();
    return spi;
  }
  template <typename T>
  static TSPIClass Class() {
    return {T::kClassName, &Create<T>, &IsA<T>};
  }
  static constexpr const char* kClassName = "TSPI";
  template <typename T>
  static bool IsA(const TSPI& spi) {
    if constexpr (std::is_same_v<T, TSPI>)
      return true;
    else
      return dynamic_cast<const T*>(&spi) != nullptr;
  }

  const std::filesystem::path& FileName() const { return fileName_; }
  const std::string& APIVersion() const { return apiVersion_; }
  const std::string& PluginName() const { return pluginName_; }
  const std::vector<std::string>& Filters() const { return filters_; }
  const std::vector<std::string>& Descriptions() const { return descriptions_; }

  // Info `number` of GetPluginInfo, "" when the plug-in has none.
  std::string GetPluginInfo(int number) const;

 protected:
  explicit TSPI(const std::filesystem::path& fileName);
  // Each class checks its own functions after its base's.
  virtual void CheckAPI();
  void Require(const char* function) const;
  template <typename F>
  F Function(const char* name) const {
    return reinterpret_cast<F>(library_->Symbol(name));
  }

 private:
  void ReadInfo();

  std::unique_ptr<TLibrary> library_;
  std::filesystem::path fileName_;
  std::string apiVersion_, pluginName_;
  std::vector<std::string> filters_, descriptions_;
};

class TLoaderSPI : public TSPI {
 public:
  static constexpr const char* kClassName = "TLoaderSPI";
  int IsSupported(const std::string& fileName, const void* data) const;

 protected:
  using TSPI::TSPI;
  void CheckAPI() override;
};

class TInSPI : public TLoaderSPI {
 public:
  static constexpr const char* kClassName = "TInSPI";
  int GetPictureInfo(const std::uint8_t* data, std::size_t length, KoyomaruSpiPictureInfo& info) const;
  int GetPicture(const std::uint8_t* data, std::size_t length, void** bitmapInfo, void** bits,
                 KoyomaruSpiProgress progress, std::intptr_t user) const;

 protected:
  friend class TSPI;
  using TLoaderSPI::TLoaderSPI;
  void CheckAPI() override;
};

class TAmSPI : public TLoaderSPI {
 public:
  static constexpr const char* kClassName = "TAmSPI";

 protected:
  friend class TSPI;
  using TLoaderSPI::TLoaderSPI;
  void CheckAPI() override;
};

class TXnSPI : public TSPI {
 public:
  static constexpr const char* kClassName = "TXnSPI";

 protected:
  friend class TSPI;
  using TSPI::TSPI;
};

enum class TSPISearchOption { spsSusieDir, spsAppDir, spsCurrentDir, spsSystemDir, spsWindowsDir };
using TSPISearchOptions = std::set<TSPISearchOption>;

// The picture class that plug-in extensions register with; loading the
// plug-in bitmap's unit sets it.  nullptr: no class.
using TGraphicClass = std::unique_ptr<TGraphic> (*)();
extern TGraphicClass PluginGraphicClass;

using TSPISearchingEvent = std::function<void(void* sender, const std::filesystem::path& fileName, bool& accept)>;
using TSPISearchEvent = std::function<void(void* sender, TSPI& spi, bool& accept)>;
using TSPIPictureRegisterEvent = std::function<void(void* sender, TSPI& spi, const std::string& extension,
                                                    const std::string& description, TGraphicClass& graphicClass)>;
// The picture-format registry that accepted extensions are entered in.
using TPictureRegisterProc =
    std::function<void(const std::string& extension, const std::string& description, TGraphicClass graphicClass)>;

// Fixed folders of the two system search places.  The plug-ins a
// distribution packages go to the first, those an administrator adds to
// the second.
inline const std::filesystem::path kSPISystemDir = "/usr/lib/koyomaru/spi";
inline const std::filesystem::path kSPIWindowsDir = "/usr/local/lib/koyomaru/spi";

class TSPIs {
 public:
  TSPIs();  // throws ESPIMultipleHosts when a host exists
  ~TSPIs();
  TSPIs(const TSPIs&) = delete;
  TSPIs& operator=(const TSPIs&) = delete;

  // The process's host, or nullptr.
  static TSPIs* Instance();

  void Search(const std::string& mask);
  // What a host created from a stored description does once loaded.
  void Loaded();

  void Add(std::unique_ptr<TSPI> spi);
  void Insert(int index, std::unique_ptr<TSPI> spi);
  int IndexOfFileName(const std::filesystem::path& fileName) const;
  int Count() const { return static_cast<int>(table_.size()); }
  TSPI& Items(int index) const { return *table_.at(static_cast<std::size_t>(index)); }
  void Delete(int index);
  void Clear();
  // The plug-ins of the given classes, those whose patterns end in the
  // file's extension first.
  void GetSPIs(const std::vector<TSPIClass>& classes, std::vector<TSPI*>& list,
               const std::filesystem::path& fileName) const;

  // The folders Search goes through for a mask without folder, in order.
  std::vector<std::filesystem::path> SearchFolders() const;
  // A plug-in object of the class its API version names, or nullptr when
  // the library cannot be loaded or lacks a function.
  static std::unique_ptr<TSPI> CreatePlugin(const std::filesystem::path& fileName);

  TSPISearchOptions SearchOptions{TSPISearchOption::spsSusieDir, TSPISearchOption::spsAppDir};
  // The user's plug-in folder that spsSusieDir stands for; its owner reads
  // it from where the user keeps it.  Empty: the place is skipped.
  std::filesystem::path SusieFolder;
  // The plug-in folder of the program's installation that spsSystemDir
  // stands for.  Empty: the place is skipped.
  std::filesystem::path SystemFolder = kSPISystemDir;
  bool AutoSearch = true;
  TSPISearchingEvent OnSearching;
  TSPISearchEvent OnSearch;
  TSPIPictureRegisterEvent OnPictureRegister;
  TPictureRegisterProc PictureRegistry;

 private:
  void SearchFolder(const std::filesystem::path& folder, const std::string& pattern);
  void RegisterFormats(TSPI& spi);

  std::vector<std::unique_ptr<TSPI>> table_;
};

}  // namespace koyomaru
