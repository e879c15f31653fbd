// Error state of the NAIF toolkit layer: the pending error of each thread with
// its short and long messages and its traceback of checked-in routines, and
// the process-wide error action and printing settings.
//
// An error belongs to the thread whose call recorded it: only that thread's
// routines see it pending and return at once, only its check reports it and
// only its reset clears it, while the other threads' calls go on working.
#include "NaifToolkit.h"
#include "NaifLayer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
  const size_t ShortLength = 25;
  const size_t LongLength = 1840;
  //! Deepest traceback kept; deeper check-ins are counted but not named.
  const size_t MaxTraceDepth = 100;
  const size_t ModuleNameLength = 32;

  //! The error state of one thread.
  struct ThreadErrors {
    std::string shortMessage;
    std::string longMessage;
    std::vector<std::string> trace;
    size_t depth = 0;
  };

  /**
   * The settings of the process, under the layer's mutex. The layer works in
   * RETURN mode with printing off from the start; the settings are kept so
   * that "GET" reports what was last set.
   */
  struct Settings {
    std::string action = "RETURN";
    std::string print = "NONE";
  };

  /**
   * This thread has an error pending. Asked by nearly every routine of the
   * layer: found at a fixed offset from the thread pointer rather than
   * through the general lookup of a shared library's thread variables.
   */
  __attribute__((tls_model("initial-exec"))) thread_local bool t_pending = false;

  ThreadErrors &state() {
    static thread_local ThreadErrors s;
    return s;
  }

  Settings &settings() {
    static Settings s;
    return s;
  }

  //! Messages may change while no error is pending (the first error stays).
  bool messagesAllowed() {
    return !t_pending;
  }

  //! Replaces the first occurrence of marker in the long message by value.
  void fillMarker(char const *marker, std::string const &value) {
    std::string m = NaifLayer::text(marker);
    if (m.empty()) return;
    std::string &msg = state().longMessage;
    size_t at = msg.find(m);
    if (at == std::string::npos) return;
    msg.replace(at, m.size(), value);
    if (msg.size() > LongLength) msg.resize(LongLength);
  }

  /**
   * Handles "GET"/"SET" of one setting: SET stores value when it is one of
   * the allowed words, GET copies the stored word into value.
   */
  void getOrSet(char const *routine, char const *op, SpiceInt lenout, SpiceChar *value,
                std::string &setting, std::vector<std::string> const &allowed) {
    std::string o = NaifLayer::upperTrimmed(NaifLayer::text(op));
    if (o == "GET") {
      NaifLayer::copyOut(setting, lenout, value);
      return;
    }
    if (o == "SET") {
      std::string v = NaifLayer::upperTrimmed(NaifLayer::text(value));
      if (std::find(allowed.begin(), allowed.end(), v) == allowed.end()) {
        NaifLayer::signalError("SPICE(INVALIDACTION)",
            std::string(routine) + ": the value [" + NaifLayer::text(value) +
            "] is not one of the accepted settings.");
        return;
      }
      setting = v;
      return;
    }
    NaifLayer::signalError("SPICE(INVALIDOPERATION)",
        std::string(routine) + ": the operation [" + NaifLayer::text(op) +
        "] is neither GET nor SET.");
  }
}

namespace NaifLayer {
  std::recursive_mutex &stateMutex() {
    static std::recursive_mutex m;
    return m;
  }

  void signalError(std::string const &shortMessage, std::string const &longMessage) {
    if (!messagesAllowed()) return;
    ThreadErrors &s = state();
    s.shortMessage = shortMessage.substr(0, ShortLength);
    s.longMessage = longMessage.substr(0, LongLength);
    t_pending = true;
  }

  bool errorPending() {
    return t_pending;
  }

  void copyOut(std::string const &text, int lenout, char *out) {
    if (!out || lenout < 1) return;
    size_t n = std::min(text.size(), static_cast<size_t>(lenout - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
  }

  std::string upperTrimmed(std::string const &text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(" \t");
    std::string out = text.substr(first, last - first + 1);
    for (char &c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
  }
}

extern "C" {

void erract_c(ConstSpiceChar *op, SpiceInt lenout, SpiceChar *action) {
  NaifLayer::Lock lock;
  getOrSet("erract_c", op, lenout, action, settings().action,
           {"ABORT", "REPORT", "RETURN", "IGNORE", "DEFAULT"});
}

void errprt_c(ConstSpiceChar *op, SpiceInt lenout, SpiceChar *list) {
  NaifLayer::Lock lock;
  getOrSet("errprt_c", op, lenout, list, settings().print,
           {"NONE", "ALL", "SHORT", "LONG", "EXPLAIN", "TRACEBACK", "DEFAULT"});
}

SpiceBoolean failed_c(void) {
  return t_pending ? SPICETRUE : SPICEFALSE;
}

SpiceBoolean return_c(void) {
  return failed_c();
}

void getmsg_c(ConstSpiceChar *option, SpiceInt lenout, SpiceChar *msg) {
  std::string o = NaifLayer::upperTrimmed(NaifLayer::text(option));
  if (o == "SHORT") {
    NaifLayer::copyOut(state().shortMessage, lenout, msg);
  }
  else if (o == "LONG") {
    NaifLayer::copyOut(state().longMessage, lenout, msg);
  }
  else {
    NaifLayer::copyOut("", lenout, msg);
    NaifLayer::signalError("SPICE(INVALIDMSGTYPE)",
        "getmsg_c: the option [" + NaifLayer::text(option) + "] is neither SHORT nor LONG.");
  }
}

void reset_c(void) {
  ThreadErrors &s = state();
  t_pending = false;
  s.shortMessage.clear();
  s.longMessage.clear();
}

void chkin_c(ConstSpiceChar *module) {
  ThreadErrors &s = state();
  if (s.depth < MaxTraceDepth) {
    s.trace.push_back(NaifLayer::text(module).substr(0, ModuleNameLength));
  }
  s.depth++;
}

void chkout_c(ConstSpiceChar *module) {
  (void)module;
  ThreadErrors &s = state();
  if (s.depth == 0) return;
  if (s.depth <= MaxTraceDepth) s.trace.pop_back();
  s.depth--;
}

void setmsg_c(ConstSpiceChar *message) {
  if (!messagesAllowed()) return;
  state().longMessage = NaifLayer::text(message).substr(0, LongLength);
}

void errint_c(ConstSpiceChar *marker, SpiceInt number) {
  if (!messagesAllowed()) return;
  fillMarker(marker, std::to_string(number));
}

void errdp_c(ConstSpiceChar *marker, SpiceDouble number) {
  if (!messagesAllowed()) return;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.13E", number);
  fillMarker(marker, buffer);
}

void sigerr_c(ConstSpiceChar *message) {
  if (!messagesAllowed()) return;
  NaifLayer::signalError(NaifLayer::text(message), state().longMessage);
}

}
