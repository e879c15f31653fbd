#include "PvlFormat.h"

#include <algorithm>
#include <cstring>

#include "iException.h"
#include "iString.h"
#include "PvlKeyword.h"

using std::string;

namespace Orva {

  //! A formatter with an empty keyword-to-type map.
  PvlFormat::PvlFormat() {
    Init();
  }


  //! A formatter whose map is read from a type-map file.
  PvlFormat::PvlFormat(const std::string &file) {
    Init();
    Add(file);
  }


  //! A formatter whose map is taken from the top-level keywords of a document.
  PvlFormat::PvlFormat(Pvl &keywordMap) {
    Init();
    Add(keywordMap);
  }


  PvlFormat::~PvlFormat() {
  }


  //! Empties the map, forgets the map file and sets the wrap limit to 80.
  void PvlFormat::Init() {
    p_keywordMap.Clear();
    p_keywordMapFile.clear();
    p_charLimit = 80;
  }


  /**
   * Reads a type-map file and adds its entries. The name is recorded even
   * when the file cannot be read; entries added before a failure stay.
   */
  void PvlFormat::Add(const std::string &file) {
    p_keywordMapFile = file;
    try {
      Pvl map(file);
      Add(map);
    }
    catch (iException &) {
      throw iException::Message(iException::ProgrammerError,
          "Unable to open or read keyword to type mapping file [" + file + "]",
          "PvlFormat", __LINE__);
    }
  }


  /**
   * Adds every top-level keyword of a document as an entry: the name and
   * the type word in upper case, further values unchanged, no units. A later
   * entry for a name replaces the earlier one and moves to the end.
   */
  void PvlFormat::Add(Pvl &keywordMap) {
    for (int i = 0; i < keywordMap.Keywords(); i++) {
      const PvlKeyword &source = keywordMap[i];
      PvlKeyword entry(iString::UpCase(source.Name()), iString::UpCase(source[0]), "");
      for (int v = 1; v < source.Size(); v++) {
        entry.AddValue(source[v], "");
      }
      if (p_keywordMap.HasKeyword(entry.Name())) p_keywordMap.DeleteKeyword(entry.Name());
      p_keywordMap.AddKeyword(entry, PvlContainer::Append);
    }
  }


  //! The map entry for a keyword's name, null when the map has none.
  const PvlKeyword *PvlFormat::mapEntry(const PvlKeyword &keyword) const {
    const PvlContainer &map = p_keywordMap;
    string name = iString::UpCase(keyword.Name());
    QList<PvlKeyword>::const_iterator it = map.FindKeyword(name, map.Begin(), map.End());
    if (it == map.End()) return nullptr;
    return &(*it);
  }


  /**
   * The type of a keyword by its map entry. Case, blanks, underscores,
   * hyphens, quotes and white space in the type word do not matter.
   */
  PvlFormat::ValueType PvlFormat::Type(const PvlKeyword &keyword) {
    const PvlKeyword *entry = mapEntry(keyword);
    if (!entry) return NoType;

    string word = iString::UpCase(iString::Remove((*entry)[0], "_- \r\n\f\t\v\"'"));
    static const char *const c_words[] = {
      "STRING", "BOOL", "INTEGER", "REAL", "OCTAL", "HEX", "BINARY", "ENUM"
    };
    for (int i = 0; i < 8; i++) {
      if (word == c_words[i]) return static_cast<ValueType>(i + 1);
    }
    return NoType;
  }


  //! The accuracy of a keyword by its map entry; -1 when it gives none.
  int PvlFormat::Accuracy(const PvlKeyword &keyword) {
    const PvlKeyword *entry = mapEntry(keyword);
    if (!entry || entry->Size() < 2) return -1;
    return iString::ToInteger((*entry)[1]);
  }


  //! The name of a keyword as written: unchanged.
  std::string PvlFormat::FormatName(const PvlKeyword &keyword) {
    return keyword.Name();
  }


  /**
   * The text of one value with its share of the array punctuation and units.
   * The writers join the pieces of all values with nothing between them, so
   * the values 1 and 2 in metres read (1, 2) <m>, and 1 in metres and 2 in
   * kilometres read (1 <m>, 2 <km>). A missing or empty value is "Null".
   */
  std::string PvlFormat::FormatValue(const PvlKeyword &keyword, int index) {
    if (index >= keyword.Size()) return "Null";
    if (index < 0) keyword[index];  // raises the range error
    string value;
    int singleUnit = -1;
    const string text(keyword.textAt(index));
    const std::string_view unit = keyword.unitAt(index);
    appendValue(value, keyword, index, text, unit,
                [this](string &out, const string &text) { out += AddQuotes(text); }, singleUnit);
    return value;
  }


  /**
   * Appends the text of value i (an index below the keyword's size), whose
   * text and unit are given, the value quoted by the given function.
   * singleUnit caches IsSingleUnit() of the keyword for the calls of one
   * write: -1 until it is known.
   */
  template <class Text, class Quote>
  void PvlFormat::appendValue(std::string &out, const PvlKeyword &keyword, int index,
                              Text const &value, std::string_view unit, Quote quote,
                              int &singleUnit) {
    const int size = keyword.Size();
    if (size > 1 && index == 0) out += '(';
    if (value.empty()) {
      quote(out, string("Null"));
    }
    else {
      quote(out, value);
    }

    // The unit test costs a scan over all values; only values with a unit need it.
    bool single = true;
    if (!unit.empty()) {
      if (singleUnit < 0) singleUnit = IsSingleUnit(keyword) ? 1 : 0;
      single = singleUnit == 1;
    }
    if (!single) {
      out += " <";
      out += unit;
      out += '>';
    }

    if (index != size - 1) {
      out += ", ";
    }
    else {
      if (size > 1) out += ')';
      if (single && !unit.empty()) {
        out += " <";
        out += unit;
        out += '>';
      }
    }
  }


  /**
   * Appends the value texts of all values of a keyword as this base
   * formatter makes them, what the writers get by joining FormatValue() of
   * every value when neither it nor AddQuotes() is overridden.
   */
  void PvlFormat::appendValueText(std::string &out, const PvlKeyword &keyword) {
    int singleUnit = -1;
    PvlKeyword::Entries entries(keyword);
    std::string_view value, unit;
    for (int i = 0; entries.next(value, unit); i++) {
      appendValue(out, keyword, i, value, unit,
                  [](string &to, std::string_view text) { quoteInto(to, text); }, singleUnit);
    }
  }


  //! "End_" and the formatted name of the name keyword: End_Group, End_Object.
  std::string PvlFormat::FormatEnd(const std::string endWord, const PvlKeyword &nameKeyword) {
    (void) endWord;
    return "End_" + FormatName(nameKeyword);
  }


  //! One line feed.
  std::string PvlFormat::FormatEOL() {
    return "\n";
  }


  /**
   * A value text enclosed in quotes when it needs them: when it holds a
   * blank, a parenthesis, a brace, a comma or a byte above 0x7F (which the
   * reader takes only between quotes), or ends with a hyphen. A text
   * that already reads as an array or a set is left alone. The first quote
   * character of the text decides the kind of every later quote in it, and
   * the text is enclosed in the other kind.
   */
  std::string PvlFormat::AddQuotes(const std::string text) {
    string result;
    quoteInto(result, text);
    return result;
  }


  //! Appends what AddQuotes() of the base formatter returns for the text.
  void PvlFormat::quoteInto(std::string &out, std::string_view text) {
    if (text.empty()) return;
    const char first = text[0];
    const char last = text[text.size() - 1];
    if ((first == '(' && last == ')') || (first == '{' && last == '}')) {
      out += text;
      return;
    }

    bool needsQuotes = (last == '-');
    char quote = 0;
    for (char c : text) {
      switch (c) {
        case ' ': case '(': case ')': case '{': case '}': case ',':
          needsQuotes = true;
          break;
        case '"': case '\'':
          if (quote == 0) quote = c;
          break;
        default:
          if (static_cast<unsigned char>(c) >= 0x80) needsQuotes = true;
          break;
      }
    }

    const char enclosing = (quote == '"') ? '\'' : '"';
    if (needsQuotes) out += enclosing;
    const size_t at = out.size();
    out += text;
    if (quote != 0) {
      // Every quote of the text takes the kind of its first one.
      for (size_t i = at; i < out.size(); i++) {
        if (out[i] == '"' || out[i] == '\'') out[i] = quote;
      }
    }
    if (needsQuotes) out += enclosing;
  }


  /**
   * Whether all values of a keyword have the same unit, names compared as
   * PVL names are (so "KM" and "km" are one unit). A keyword without values
   * or without units is single-unit.
   */
  bool PvlFormat::IsSingleUnit(const PvlKeyword &keyword) {
    PvlKeyword::Entries entries(keyword);
    std::string_view value, first, unit;
    if (!entries.next(value, first)) return true;
    while (entries.next(value, unit)) {
      if (unit == first) continue;
      if (!PvlKeyword::StringEqual(string(unit), string(first))) return false;
    }
    return true;
  }
}
