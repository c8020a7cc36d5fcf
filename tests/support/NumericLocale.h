#pragma once

// Locales whose LC_NUMERIC writes another decimal point than ".", for tests that number texts meant
// for machines do not follow the process locale. A locale the machine has installed is used as it
// is; otherwise it is built with localedef from the locale sources (Debian package "locales") into
// a temporary folder of the test process, which LOCPATH names until the process ends. No GoogleTest
// here: the fuzz targets use it too.

#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__)
#define FBD_TEST_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FBD_TEST_LEAK_CHECKED 1
#endif
#endif
#ifdef FBD_TEST_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace fbd_test {

// Runs fnLookUp, a lookup of a locale by name (newlocale, or std::locale, which calls it), and
// returns its result. While LOCPATH is set, the C library's newlocale keeps the folder list that it
// splits off, on every call; leak checking is off meanwhile, so that this does not fail the test.
template <class FLookUp>
auto lookUpLocale(FLookUp fnLookUp) -> decltype(fnLookUp()) {
#ifdef FBD_TEST_LEAK_CHECKED
  struct SLeakCheckPause {
    SLeakCheckPause() { __lsan_disable(); }
    ~SLeakCheckPause() { __lsan_enable(); }
  } objPause;
#endif
  return fnLookUp();
}

namespace detail {

// Whether strName can be had now and its decimal point is strDecimalPoint.
inline bool hasDecimalPoint(const std::string& strName, const std::string& strDecimalPoint) {
  const locale_t objLocale = lookUpLocale(
      [&] { return newlocale(LC_NUMERIC_MASK, strName.c_str(), static_cast<locale_t>(0)); });
  if (objLocale == static_cast<locale_t>(0)) return false;
  const bool bMatches = strDecimalPoint == nl_langinfo_l(RADIXCHAR, objLocale);
  freelocale(objLocale);
  return bMatches;
}

// The folder of the locales built by this process, made on first use and removed when the process
// ends (empty when none could be made), and the number of locales built into it.
struct SBuiltLocales {
  SBuiltLocales() {
    const char* pszTemp = std::getenv("TMPDIR");
    std::string strTemplate =
        std::string(pszTemp != nullptr && *pszTemp != '\0' ? pszTemp : "/tmp") +
        "/app_fbd_locale_XXXXXX";
    if (mkdtemp(&strTemplate[0]) != nullptr) strRoot = strTemplate;
  }
  ~SBuiltLocales() {
    if (strRoot.empty()) return;
    std::error_code objIgnored;
    std::filesystem::remove_all(strRoot, objIgnored);
  }
  std::string strRoot;
  int nBuilt = 0;
};

inline SBuiltLocales& builtLocales() {
  static SBuiltLocales s_objBuilt;
  return s_objBuilt;
}

}  // namespace detail

// The name under which setlocale gives a locale of strSource (a locale source such as "de_DE") in
// UTF-8 whose decimal point is strDecimalPoint; empty when the machine cannot provide one, with the
// reason in strWhyMissing. Asked anew at each use: once a built locale has set LOCPATH, the
// installed ones are out of reach and are built too.
inline std::string numericLocale(const std::string& strSource, const std::string& strDecimalPoint,
                                 std::string& strWhyMissing) {
  const std::string strName = strSource + ".UTF-8";
  for (const std::string& strInstalled : {strName, strSource + ".utf8"}) {
    if (detail::hasDecimalPoint(strInstalled, strDecimalPoint)) return strInstalled;
  }
  if (std::system("command -v localedef >/dev/null 2>&1") != 0) {
    strWhyMissing = strName + " is not installed and localedef, which would build it, is missing";
    return std::string();
  }
  detail::SBuiltLocales& rBuilt = detail::builtLocales();
  // A folder of its own, named in LOCPATH only once it holds the locale: the C library remembers
  // a name that it did not find in a folder and would not look there again.
  const std::string strFolder = rBuilt.strRoot + "/" + std::to_string(++rBuilt.nBuilt);
  if (rBuilt.strRoot.empty() || mkdir(strFolder.c_str(), 0700) != 0) {
    strWhyMissing = "no temporary folder for building " + strName;
    return std::string();
  }
  // localedef may end with a warning status and still write the locale: the check below decides.
  const std::string strCommand =
      "localedef -i " + strSource + " -f UTF-8 '" + strFolder + "/" + strName + "' >/dev/null 2>&1";
  (void)std::system(strCommand.c_str());
  const char* pszLocPath = std::getenv("LOCPATH");
  const std::string strLocPath =
      rBuilt.nBuilt > 1 && pszLocPath != nullptr ? strFolder + ":" + pszLocPath : strFolder;
  setenv("LOCPATH", strLocPath.c_str(), 1);
  if (!detail::hasDecimalPoint(strName, strDecimalPoint)) {
    strWhyMissing = "localedef could not build " + strName +
                    " (are the locale sources of the Debian package locales installed?)";
    return std::string();
  }
  return strName;
}

// Sets the process's LC_NUMERIC to a locale for its lifetime, then puts back the one before.
class CNumericLocaleScope {
 public:
  explicit CNumericLocaleScope(const std::string& strName)
      : m_strPrevious(setlocale(LC_NUMERIC, nullptr)) {
    m_bSet = lookUpLocale([&] { return setlocale(LC_NUMERIC, strName.c_str()); }) != nullptr;
  }
  ~CNumericLocaleScope() { setlocale(LC_NUMERIC, m_strPrevious.c_str()); }
  CNumericLocaleScope(const CNumericLocaleScope&) = delete;
  CNumericLocaleScope& operator=(const CNumericLocaleScope&) = delete;

  bool isSet() const { return m_bSet; }

 private:
  std::string m_strPrevious;
  bool m_bSet = false;
};

}  // namespace fbd_test
