/*
 * Declares free functions that return finished error texts as std::string by value, so a result
 * doesn't depend on the arguments staying alive. They share no state and can be called in any
 * order.
 */
#ifndef Message_h
#define Message_h

#include <string>
#include <vector>

namespace Orva {
  /**
   * Texts of the errors that many classes meet. Each function only builds
   * and returns the text; the caller chooses the error type and raises it
   * through iException::Message.
   */
  namespace Message {
    /* The index is signed, so a negative subscript is reported as it was given. */
    std::string ArraySubscriptNotInRange(const int index);

    std::string FileCreate(const std::string &file);
    std::string FileOpen(const std::string &file);
    std::string FileRead(const std::string &file);
    std::string FileWrite(const std::string &file);

    std::string KeywordAmbiguous(const std::string &key);
    std::string KeywordBlockEndMissing(const std::string &block,
                                       const std::string &found);
    std::string KeywordBlockInvalid(const std::string &block);
    std::string KeywordBlockStartMissing(const std::string &block,
                                         const std::string &found);
    std::string KeywordDuplicated(const std::string &key);
    std::string KeywordNotArray(const std::string &key);
    std::string KeywordNotFound(const std::string &key);
    std::string KeywordUnrecognized(const std::string &key);
    std::string KeywordValueBad(const std::string &key);
    /* This overload also quotes the value, cut after 20 bytes, so a long value can't swamp the
       text. */
    std::string KeywordValueBad(const std::string &key, const std::string &value);
    std::string KeywordValueExpected(const std::string &key);
    /* The value and the list entries appear in full, with the entries in the order given. */
    std::string KeywordValueNotInList(const std::string &key,
                                      const std::string &value,
                                      const std::vector<std::string> &list);
    /* The range is free text and appears exactly as passed, including any brackets. */
    std::string KeywordValueNotInRange(const std::string &key,
                                       const std::string &value,
                                       const std::string &range);

    std::string MemoryAllocationFailed();

    std::string MissingDelimiter(const char delimiter);
    /* The nearby text is cut after 20 bytes, like the bad value above. */
    std::string MissingDelimiter(const char delimiter, const std::string &near);
  }
}

#endif
