#include "DbAccess.h"

#include <cctype>
#include <fstream>
#include <regex>
#include <vector>

#include "Filename.h"
#include "iException.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Orva {

  namespace {
    const std::string mask = "*****";

    //! True for the bytes that end a word of a value: blanks, quotes and PVL delimiters.
    bool endsWord(char c) {
      return std::isspace(static_cast<unsigned char>(c)) ||
             std::string("\"'(){},=").find(c) != std::string::npos;
    }

    std::string trimmed(std::string const &text) {
      size_t first = text.find_first_not_of(" \t\r");
      if (first == std::string::npos) return "";
      return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
    }

    /**
     * The texts of the Password values of an access file: for every line that
     * begins with the keyword Password (any letter case), what follows the
     * name and its "=", and the words of it between blanks, quotes and PVL
     * delimiters.
     */
    std::vector<std::string> passwordTexts(std::string const &file) {
      static const std::regex line("^\\s*password(?![A-Za-z0-9_])\\s*=?(.*)$",
                                   std::regex::icase);
      std::vector<std::string> texts;
      std::ifstream in(file.c_str(), std::ios::binary);
      for (std::string text; std::getline(in, text);) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::smatch found;
        if (!std::regex_match(text, found, line)) continue;
        std::string value = trimmed(found[1].str());
        if (value.empty()) continue;
        texts.push_back(value);
        std::string word;
        for (char c : value + " ") {
          if (endsWord(c)) {
            if (!word.empty()) texts.push_back(word);
            word.clear();
          }
          else {
            word += c;
          }
        }
      }
      return texts;
    }

    /**
     * A reader's message with no password in it: whatever follows a
     * "Password =" up to the last "]" of the message (the end of the quoted
     * statement) is masked, and so is every password text of the file found
     * in a quoted part as a word of its own (between blanks, quotes or PVL
     * delimiters); a quoted part that is a piece of a password goes whole
     * (unless it is a number only, such as a line number).
     */
    std::string withoutPasswords(std::string message, std::vector<std::string> const &texts) {
      static const std::regex keyword("password\\s*=\\s*", std::regex::icase);
      std::smatch found;
      if (std::regex_search(message, found, keyword)) {
        size_t start = found.position(0) + found.length(0);
        size_t end = message.rfind(']');
        if (end == std::string::npos || end < start) end = message.size();
        message.replace(start, end - start, mask);
      }

      std::string result;
      size_t at = 0;
      while (at < message.size()) {
        size_t open = message.find('[', at);
        size_t close = open == std::string::npos ? open : message.find(']', open + 1);
        if (close == std::string::npos) break;
        result += message.substr(at, open + 1 - at);
        std::string quoted = message.substr(open + 1, close - open - 1);
        for (std::string const &text : texts) {
          // A quoted piece of a password (the reader may quote a single byte).
          if (!quoted.empty() && quoted.find_first_not_of("0123456789") != std::string::npos &&
              text.find(quoted) != std::string::npos) {
            quoted = mask;
            break;
          }
          size_t pos = quoted.find(text);
          while (pos != std::string::npos) {
            size_t end = pos + text.size();
            bool word = (pos == 0 || endsWord(quoted[pos - 1])) &&
                        (end == quoted.size() || endsWord(quoted[end]));
            if (word) quoted.replace(pos, text.size(), mask);
            pos = quoted.find(text, word ? pos + mask.size() : pos + 1);
          }
        }
        result += quoted + "]";
        at = close + 1;
      }
      return result + message.substr(at);
    }
  }

  /**
   * Reads the object "Database" of the named PVL file.
   *
   * @param dbaccFile      the access configuration file
   * @param defProfileName the profile used when none is named; when empty, the
   *                       file's "DefaultProfile" keyword (if any) serves
   */
  DbAccess::DbAccess(std::string const &dbaccFile, std::string const &defProfileName)
      : DbProfile("Database"), _defProfileName(defProfileName),
        _profiles(ProfileList::Unique) {
    load(dbaccFile);
  }

  /**
   * Reads an already parsed configuration object: its own keywords and its
   * "Profile" groups.
   */
  DbAccess::DbAccess(PvlObject &pvl, std::string const &defProfileName)
      : DbProfile("Database"), _defProfileName(defProfileName),
        _profiles(ProfileList::Unique) {
    load(pvl);
  }

  DbAccess::~DbAccess() {
  }

  /**
   * Adds the top-level object "Database" of the named PVL file. The errors
   * of a file that cannot be read never show a password: they are given
   * again with the Password values masked.
   */
  void DbAccess::load(std::string const &filename) {
    int before = iException::Count();
    Pvl pvl;
    try {
      pvl.Read(filename);
    }
    catch (iException &) {
      std::vector<std::string> texts = passwordTexts(Filename(filename).Expanded());
      Pvl errors = iException::PvlErrors();
      int added = iException::Count() - before;
      iException::ClearNewerThan(before);
      iException *last = nullptr;
      for (int i = added - 1; i >= 0; i--) {
        PvlGroup const &error = errors.Group(i);
        std::string file = error["File"][0];
        last = &iException::Message(
            static_cast<iException::errType>(iString(error["Code"][0]).ToInteger()),
            withoutPasswords(error["Message"][0], texts), file.c_str(),
            iString(error["Line"][0]).ToInteger());
      }
      if (last) throw *last;
      throw;
    }
    PvlObject db = pvl.FindObject("Database");
    load(db);
  }

  /**
   * Adds the object's own keywords to the base keywords and each of its groups
   * named "Profile" as a profile; a profile of a name already held (case
   * ignored) replaces the earlier one. Nested objects are not read.
   */
  void DbAccess::load(PvlObject &pvl) {
    loadkeys(pvl);
    for (int i = 0; i < pvl.Groups(); i++) {
      PvlGroup &group = pvl.Group(i);
      if (PvlKeyword::StringEqual(group.Name(), "Profile")) {
        DbProfile profile(group);
        _profiles.add(profile.name(), profile);
      }
    }
  }

  /**
   * The default profile name given at construction, else the first value of
   * the base keyword "DefaultProfile", else empty.
   */
  std::string DbAccess::getDefaultProfileName() const {
    if (!_defProfileName.empty()) return _defProfileName;
    if (exists("DefaultProfile")) return value("DefaultProfile");
    return "";
  }

  /**
   * The complete profile of a name (case ignored): the stored profile merged
   * over the base keywords, named as written.
   *
   * An unknown non-empty name gives an empty profile of that name, without the
   * base keywords, which the connection classes reject. An empty name stands
   * for the default profile; when that names no profile, the result is the
   * base keywords alone, named by the default name or "Database".
   */
  DbProfile DbAccess::getProfile(std::string const &name) const {
    if (!name.empty() && !_profiles.exists(name)) return DbProfile(name);

    std::string profileName = name.empty() ? getDefaultProfileName() : name;
    if (!_profiles.exists(profileName)) {
      return DbProfile(*this, DbProfile(profileName), profileName);
    }
    return DbProfile(*this, _profiles.get(profileName), profileName);
  }

  /**
   * The complete profile at position nth (from 0) in the order of profile
   * names, named by the stored profile. Raises the collection's PROGRAMMER
   * ERROR when nth is out of range.
   */
  DbProfile DbAccess::getProfile(int nth) const {
    DbProfile const &profile = _profiles.value(nth);
    return DbProfile(*this, profile, profile.name());
  }
}
