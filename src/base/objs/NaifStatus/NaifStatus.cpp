#include "NaifStatus.h"

#include <mutex>

#include "iException.h"
#include "NaifToolkit.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlTranslationManager.h"

using std::string;

namespace Orva {
  std::atomic<bool> NaifStatus::initialized(false);

  /**
   * Throws a SPICE ERROR when the calling thread has a toolkit error
   * pending. The first call of the process puts the toolkit in RETURN mode
   * with printing off. With reset the error is cleared before the throw;
   * without it the error stays pending.
   */
  void NaifStatus::raisePending(bool reset) {
    if (!initialized.load(std::memory_order_acquire)) {
      // Threads that check first at the same time set the modes once; each
      // goes on only once they are set.
      static std::once_flag once;
      std::call_once(once, [] {
        SpiceChar action[32] = "RETURN";
        SpiceChar print[32] = "NONE";
        erract_c("SET", 32, action);
        errprt_c("SET", 32, print);
        initialized.store(true, std::memory_order_release);
      });
    }

    if (!failed_c()) return;

    SpiceChar shortMsg[26];
    SpiceChar longMsg[1841];
    getmsg_c("SHORT", 26, shortMsg);
    getmsg_c("LONG", 1841, longMsg);

    Pvl description;
    PvlGroup group("ErrorDescription");
    group.AddKeyword(PvlKeyword("ShortMessage", shortMsg));
    group.AddKeyword(PvlKeyword("LongMessage", longMsg));
    description.AddGroup(group);

    PvlTranslationManager translations(description, "$base/translations/NaifErrors.trn");

    string text;
    try {
      text = translations.Translate("ShortMessage");
    }
    catch (iException &) {
      iException::Clear();
      text = "An unknown NAIF error has been encountered.";
    }

    try {
      string explanation = translations.Translate("LongMessage");
      text += " " + explanation;
    }
    catch (iException &) {
      iException::Clear();
    }

    if (reset) reset_c();

    text += " The short explanation ";
    text += "provided by NAIF is [" + string(shortMsg) + "]. ";
    text += "The Naif error is [" + string(longMsg) + "]";

    throw iException::Message(iException::SpiceError, text, "NaifStatus", __LINE__);
  }
}
