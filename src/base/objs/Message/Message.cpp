/*
 * Builds error texts by joining fixed wording with the caller's names and values in square
 * brackets. The functions keep no state and don't check their arguments, so an empty name gives an
 * empty pair of brackets. Two of them pass a value through a shared helper that limits its length;
 * the others insert their arguments whole.
 */
#include "Message.h"

namespace Orva {
  namespace {
    //! Values longer than 20 bytes are cut there and marked with " ...".
    std::string shortened(const std::string &text) {
      // The closing bracket is added here, after the mark, so callers open the bracket and must
      // not close it. A text of 20 bytes stays whole; one of 21 keeps its first 20 and gets "
      // ...". The cut counts bytes, so it can fall inside a multibyte character.
      if (text.size() > 20) return text.substr(0, 20) + " ...]";
      return text + "]";
    }
  }

  namespace Message {
    std::string ArraySubscriptNotInRange(const int index) {
      return "Array subscript [" + std::to_string(index) + "] is out of array bounds";
    }

    std::string FileCreate(const std::string &file) {
      return "Unable to create [" + file + "]";
    }

    std::string FileOpen(const std::string &file) {
      return "Unable to open [" + file + "]";
    }

    std::string FileRead(const std::string &file) {
      return "Unable to read [" + file + "]";
    }

    std::string FileWrite(const std::string &file) {
      return "Unable to write [" + file + "]";
    }

    std::string KeywordAmbiguous(const std::string &key) {
      return "Keyword [" + key + "] ambiguous";
    }

    std::string KeywordBlockEndMissing(const std::string &block,
                                       const std::string &found) {
      return "Expecting end of keyword block [" + block + "] but found [" + found + "]";
    }

    std::string KeywordBlockInvalid(const std::string &block) {
      return "Keyword block [" + block + "] is invalid";
    }

    std::string KeywordBlockStartMissing(const std::string &block,
                                         const std::string &found) {
      return "Expecting start of keyword block [" + block + "] but found [" + found + "]";
    }

    std::string KeywordDuplicated(const std::string &key) {
      return "Keyword [" + key + "] duplicated";
    }

    std::string KeywordNotArray(const std::string &key) {
      return "Keyword [" + key + "] is not an array";
    }

    std::string KeywordNotFound(const std::string &key) {
      return "Keyword [" + key + "] required but was not found";
    }

    std::string KeywordUnrecognized(const std::string &key) {
      return "Keyword [" + key + "] unrecognized";
    }

    std::string KeywordValueBad(const std::string &key) {
      return "Keyword [" + key + "] has bad value";
    }

    std::string KeywordValueBad(const std::string &key, const std::string &value) {
      // The bracket opened before the value is closed by shortened, which is why nothing follows
      // the call.
      return "Keyword [" + key + "] has bad value [" + shortened(value);
    }

    std::string KeywordValueExpected(const std::string &key) {
      return "Keyword value for [" + key + "] expected but was not found";
    }

    std::string KeywordValueNotInList(const std::string &key,
                                      const std::string &value,
                                      const std::vector<std::string> &list) {
      std::string text = "Keyword [" + key + "=" + value + "] must be one of [";
      for (std::size_t i = 0; i < list.size(); i++) {
        // The comma goes before every entry but the first, so an empty list gives "[]" and one
        // entry has no comma.
        if (i > 0) text += ",";
        text += list[i];
      }
      return text + "]";
    }

    std::string KeywordValueNotInRange(const std::string &key,
                                       const std::string &value,
                                       const std::string &range) {
      // The range is inserted without brackets of its own, so the caller supplies them if wanted:
      // "[1,3]" and "one to three" both read properly.
      return "Keyword [" + key + "=" + value + "] is not in the range of " + range;
    }

    std::string MemoryAllocationFailed() {
      return "Unable to allocate dynamic memory";
    }

    std::string MissingDelimiter(const char delimiter) {
      // The first literal is made a std::string because adding a char to a plain literal would
      // move a pointer instead of appending the character.
      return std::string("Missing delimiter [") + delimiter + "]";
    }

    std::string MissingDelimiter(const char delimiter, const std::string &near) {
      // Only the nearby text is shortened; shortened also supplies the last bracket.
      return std::string("Missing delimiter [") + delimiter + "] at or near [" +
             shortened(near);
    }
  }
}
