// The value text of an output over arbitrary doubles, texts, time stamps and held types, against a
// rendering done by hand in the C locale. Runs in UTC (set before the first rendering), so the
// shown time is the stamp's own. Each rendering runs in the C locale or, where the machine can
// provide them, on a thread locale whose decimal point is a comma or two bytes.
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "ValueTextReference.h"
#include "app_fbd/FbdDiagDataStruct.h"
#include "support/LogCapture.h"
#include "support/ModelChoices.h"
#include "support/NumericLocale.h"
#include "support/ValueText.h"

namespace {

// The locales a rendering may run in: the C locale first, then those of another decimal point that
// the machine can provide.
std::vector<locale_t>& renderingLocales() {
  // Never destroyed: the locales stay in use until the process is gone.
  static std::vector<locale_t>* s_pLocales = new std::vector<locale_t>;
  return *s_pLocales;
}

void buildRenderingLocales() {
  renderingLocales().push_back(LC_GLOBAL_LOCALE);
  const std::pair<const char*, const char*> arrForeign[] = {{"de_DE", ","}, {"ps_AF", "\xD9\xAB"}};
  for (const auto& [szSource, szDecimalPoint] : arrForeign) {
    std::string strWhyMissing;
    const std::string strName = fbd_test::numericLocale(szSource, szDecimalPoint, strWhyMissing);
    const locale_t objLocale =
        strName.empty() ? static_cast<locale_t>(0) : fbd_test::lookUpLocale([&] {
          return newlocale(LC_NUMERIC_MASK, strName.c_str(), duplocale(LC_GLOBAL_LOCALE));
        });
    if (objLocale == static_cast<locale_t>(0)) {
      std::fprintf(stderr, "value_text_fuzz: rendering without %s: %s\n", szSource,
                   strWhyMissing.c_str());
      continue;
    }
    renderingLocales().push_back(objLocale);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fbd_fuzz::renderInUtc();
  fbd_fuzz::silenceConsoleLog();
  buildRenderingLocales();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static fbd_test::CLogCapture s_objCapture;
  s_objCapture.clear();
  fbd_test::CByteChoices objChoices(pData, nSize);
  tqx_app::app_fbd::SFbdModOutput stOutput;
  fbd_fuzz::fillAwkwardValue(stOutput, objChoices,
                             std::string(reinterpret_cast<const char*>(pData), nSize));
  const fbd_fuzz::SRendering stExpected = fbd_fuzz::expectedRendering(stOutput);
  // The expectation was worked out in the C locale; the rendering may run in another.
  const std::vector<locale_t>& vecLocales = renderingLocales();
  const locale_t objPrevious =
      uselocale(vecLocales[objChoices.below(static_cast<uint32_t>(vecLocales.size()))]);
  const fbd_test::SRendered stRendered = fbd_test::render(stOutput.objValue);
  uselocale(objPrevious);
  fbd_fuzz::check(stRendered.bKnown == stExpected.bKnown, "known type");
  fbd_fuzz::check(stRendered.nValid == stExpected.nValid, "validity code");
  fbd_fuzz::check(stRendered.strText == stExpected.strText,
                  "text \"" + stRendered.strText + "\", expected \"" + stExpected.strText + "\"");
  std::vector<fbd_test::SExpectedRecord> vecExpected;
  if (!stExpected.strLogText.empty()) {
    vecExpected.push_back({log4cplus::ERROR_LOG_LEVEL, stExpected.strLogText});
  }
  const std::string strLogDifference = fbd_test::logDifference(s_objCapture, vecExpected);
  fbd_fuzz::check(strLogDifference.empty(), strLogDifference);
  return 0;
}
