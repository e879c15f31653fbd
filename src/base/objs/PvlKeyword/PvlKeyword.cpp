// The storage of a keyword: its name, packed values and units, comments,
// the operations on them, the name forms and the checks of values against a template.
#include "PvlKeyword.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <istream>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>
#include <typeinfo>

#include "iException.h"
#include "Message.h"
#include "PvlFormat.h"
#include "PvlKeywordAccess.h"
#include "PvlKeywordInternal.h"
#include "PvlSequence.h"
#include "PvlTextSink.h"

using std::string;

namespace Orva {
  using namespace PvlKeywordInternal;

  namespace {
    // A packed text is its length (one byte below 255, else 255 and four
    // bytes) and its bytes.
    size_t packedSize(size_t length) { return (length < 255 ? 1 : 5) + length; }

    char *putPacked(char *at, std::string_view text) {
      size_t n = text.size();
      if (n < 255) {
        *at++ = static_cast<char>(n);
      }
      else {
        *at++ = static_cast<char>(255);
        uint32_t n32 = static_cast<uint32_t>(n);
        std::memcpy(at, &n32, 4);
        at += 4;
      }
      copyShort(at, text);
      return at + n;
    }

    std::string_view getPacked(char const *&at) { return PvlKeywordAccess::nextPacked(at); }

    //! The bounds of a name trimmed of name blanks; false when a blank stands inside.
    bool trimmedName(std::string_view name, size_t &b, size_t &e) {
      b = 0;
      e = name.size();
      while (b < e && isNameBlank(name[b])) b++;
      while (e > b && isNameBlank(name[e - 1])) e--;
      for (size_t i = b; i < e; i++) {
        if (isNameBlank(name[i])) return false;
      }
      return true;
    }

    const string c_noText;
  }


  PvlKeyword::Entries::Entries(PvlKeyword const &keyword) {
    Body const *b = keyword.p_body;
    if (!b) return;
    m_size = b->size;
    m_lists = keyword.expanded();
    if (m_lists) {
      m_units = m_lists->units.get();
    }
    else if (b->packed) {
      m_at = reinterpret_cast<char const *>(b + 1) + b->nameLength;
      m_packedUnits = b->packedUnits;
    }
  }


  //! The next value and its unit; false after the last.
  bool PvlKeyword::Entries::next(std::string_view &value, std::string_view &unit) {
    if (m_index >= m_size) return false;
    if (m_lists) {
      value = m_lists->list[static_cast<size_t>(m_index)];
      unit = m_units ? std::string_view((*m_units)[static_cast<size_t>(m_index)])
                     : std::string_view();
    }
    else {
      value = getPacked(m_at);
      unit = m_packedUnits ? getPacked(m_at) : std::string_view();
    }
    m_index++;
    return true;
  }




  bool PvlKeywordAccess::packedValues(PvlKeyword const &keyword, char const *&at, bool &units) {
    PvlKeyword::Body const *b = keyword.p_body;
    if (!b || !b->packed || keyword.expanded()) return false;
    at = reinterpret_cast<char const *>(b + 1) + b->nameLength;
    units = b->packedUnits;
    return true;
  }


  size_t PvlKeywordAccess::packedBytes(PvlKeyword const &keyword) {
    if (keyword.expanded()) return 0;
    return packedTail(keyword);
  }


  size_t PvlKeywordAccess::packedTail(PvlKeyword const &keyword) {
    PvlKeyword::Body const *b = keyword.p_body;
    if (!b || !b->packed) return 0;
    // The packed bytes themselves, never the lists that readers may publish
    // beside them meanwhile.
    char const *start = reinterpret_cast<char const *>(b + 1) + b->nameLength;
    char const *at = start;
    for (int i = 0; i < b->size; i++) {
      nextPacked(at);
      if (b->packedUnits) nextPacked(at);
    }
    return static_cast<size_t>(at - start);
  }


  //! A body with room for tail bytes after it, with the values of a new keyword.
  PvlKeyword::Body *PvlKeyword::allocate(size_t tail, bool shared) {
    void *memory = PvlKeywordAccess::take(sizeof(Body) + tail, shared);
    Body *b = ::new (memory) Body();
    b->formatter = nullptr;
    b->extra.store(nullptr, std::memory_order_relaxed);
    b->width = 0;
    b->indent = 0;
    b->size = 0;
    b->nameLength = 0;
    b->packedUnits = 0;
    b->packed = 0;
    return b;
  }


  void PvlKeyword::destroy(Body *b) {
    if (!b) return;
    delete b->extra.load(std::memory_order_relaxed);
    b->~Body();
    PvlKeywordAccess::give(b);
  }


  //! The body, made when the keyword has none.
  PvlKeyword::Body &PvlKeyword::body() {
    if (!p_body) p_body = allocate(0);
    return *p_body;
  }


  PvlKeyword::Extra *PvlKeyword::extra() const {
    return p_body ? p_body->extra.load(std::memory_order_acquire) : nullptr;
  }


  namespace {
    /**
     * What an atomic slot holds, made and stored first when it holds nothing.
     * Only the keyword's one writer calls this; readers load with acquire.
     */
    template <class T>
    T &heldOrMade(std::atomic<T *> &slot) {
      T *held = slot.load(std::memory_order_relaxed);
      if (!held) {
        held = new T();
        slot.store(held, std::memory_order_release);
      }
      return *held;
    }
  }


  PvlKeyword::Extra &PvlKeyword::extraForWrite() {
    return heldOrMade(body().extra);
  }


  //! The value lists, null while the values are packed or there are none.
  PvlKeyword::Values *PvlKeyword::expanded() const {
    Extra *e = extra();
    return e ? e->values.load(std::memory_order_acquire) : nullptr;
  }


  /**
   * The value lists made from the packed values for a reader that needs
   * references to them. Readers on several threads may ask at once; the
   * lists of the first one stay.
   */
  PvlKeyword::Values &PvlKeyword::expandedForRead() const {
    if (Values *lists = expanded()) return *lists;

    std::unique_ptr<Values> made(new Values());
    Entries entries(*this);
    made->list.reserve(static_cast<size_t>(entries.size()));
    if (entries.hasUnits()) made->units.reset(new std::vector<string>());
    if (made->units) made->units->reserve(static_cast<size_t>(entries.size()));
    std::string_view value, unit;
    while (entries.next(value, unit)) {
      made->list.emplace_back(string(value));
      if (made->units) made->units->emplace_back(unit);
    }

    Extra *e = p_body->extra.load(std::memory_order_acquire);
    if (!e) {
      Extra *fresh = new Extra();
      if (p_body->extra.compare_exchange_strong(e, fresh, std::memory_order_acq_rel)) {
        e = fresh;
      }
      else {
        delete fresh;
      }
    }
    Values *expected = nullptr;
    if (e->values.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) {
      return *made.release();
    }
    return *expected;
  }


  /**
   * The value lists for a change of the values: packed values move into
   * them, and the packed bytes are let go. Only operations that change the
   * values come here; a reader, whatever the kind of its reference, never
   * does.
   */
  PvlKeyword::Values &PvlKeyword::values() {
    Body &b = body();
    if (b.packed) {
      Values &lists = expandedForRead();
      // A body without the packed bytes.
      Body *smaller = allocate(b.nameLength);
      smaller->formatter = b.formatter;
      smaller->extra.store(b.extra.exchange(nullptr), std::memory_order_relaxed);
      smaller->width = b.width;
      smaller->indent = b.indent;
      smaller->size = b.size;
      smaller->nameLength = b.nameLength;
      std::memcpy(reinterpret_cast<char *>(smaller + 1), p_body + 1, b.nameLength);
      destroy(p_body);
      p_body = smaller;
      return lists;
    }
    return heldOrMade(extraForWrite().values);
  }


  std::string_view PvlKeyword::nameView() const {
    if (!p_body) return std::string_view();
    return std::string_view(reinterpret_cast<char const *>(p_body + 1), p_body->nameLength);
  }


  //! Value i (an index below the size) without a copy.
  std::string_view PvlKeyword::textAt(int index) const {
    if (Values *lists = expanded()) return lists->list[static_cast<size_t>(index)];
    if (p_body->size > 16) return expandedForRead().list[static_cast<size_t>(index)];
    Entries entries(*this);
    std::string_view value, unit;
    for (int i = 0; i <= index; i++) entries.next(value, unit);
    return value;
  }


  bool PvlKeyword::hasUnits() const {
    if (!p_body) return false;
    if (Values *lists = expanded()) return lists->units != nullptr;
    return p_body->packed && p_body->packedUnits;
  }


  //! The unit of value i (an index below the size while a units list exists).
  std::string_view PvlKeyword::unitAt(int index) const {
    if (!hasUnits()) return std::string_view();
    if (Values *lists = expanded()) return (*lists->units)[static_cast<size_t>(index)];
    if (p_body->size > 16) return (*expandedForRead().units)[static_cast<size_t>(index)];
    Entries entries(*this);
    std::string_view value, unit;
    for (int i = 0; i <= index; i++) entries.next(value, unit);
    return unit;
  }


  /**
   * Makes the keyword what the reader read: the name (trimmed and checked as
   * SetName() does) and the values with their units, packed after it; a units
   * list exists when any unit is not empty. The keyword must be new.
   */
  void PvlKeyword::assignRead(std::string_view name,
                              std::pair<std::string_view, std::string_view> const *values,
                              size_t count) {
    size_t b, e;
    if (!trimmedName(name, b, e)) throw blankInName(name);
    packRead(name.substr(b, e - b), values, count);
  }


  //! The work of assignRead() for a name already trimmed and checked.
  void PvlKeyword::packRead(std::string_view name,
                            std::pair<std::string_view, std::string_view> const *values,
                            size_t count) {
    bool units = false;
    size_t tail = name.size();
    size_t unitBytes = 0;
    for (size_t i = 0; i < count; i++) {
      tail += packedSize(values[i].first.size());
      unitBytes += packedSize(values[i].second.size());
      units |= !values[i].second.empty();
    }
    if (units) tail += unitBytes;

    release();
    // What is read usually lives and goes with its document.
    Body *made = allocate(tail, true);
    made->nameLength = static_cast<unsigned>(name.size());
    made->size = static_cast<int>(count);
    made->packed = count > 0;
    made->packedUnits = units;
    char *at = reinterpret_cast<char *>(made + 1);
    copyShort(at, name);
    at += name.size();
    for (size_t i = 0; i < count; i++) {
      at = putPacked(at, values[i].first);
      if (units) at = putPacked(at, values[i].second);
    }
    p_body = made;
  }


  /**
   * Makes this new keyword the name keyword of a block from the block's
   * opening statement, which is left empty: the type word as its name, the
   * statement's one value without units, and its comment lines. A statement
   * as the reader made it whose name is as long as the type word gives its
   * allocation, with the type word written over its name.
   */
  void PvlKeyword::takeOpening(std::string_view type, PvlKeyword &opening) {
    Body *b = opening.p_body;
    if (!p_body && b && b->size == 1 && b->packed && !b->packedUnits &&
        b->nameLength == type.size() && !b->formatter && b->width == 0 && b->indent == 0 &&
        !opening.expanded()) {
      std::memcpy(reinterpret_cast<char *>(b + 1), type.data(), type.size());
      p_body = b;
      opening.p_body = nullptr;
      return;
    }
    const std::pair<std::string_view, std::string_view> value(opening.textAt(0),
                                                              std::string_view());
    assignRead(type, &value, 1);
    for (int i = 0; i < opening.Comments(); i++) AddComment(opening.Comment(i));
    opening.release();
  }


  //! A keyword with the given name and no values.
  PvlKeyword::PvlKeyword(std::string const &name) : p_body(nullptr) {
    SetName(name);
  }


  //! A keyword with a name and one value; an empty unit means none.
  PvlKeyword::PvlKeyword(std::string const &name, iString value, std::string unit)
      : p_body(nullptr) {
    SetName(name);
    AddValue(std::move(value), std::move(unit));
  }


  //! Resets the keyword to a new, unnamed one.
  void PvlKeyword::Init() {
    release();
  }


  /**
   * Copies everything from another keyword; the formatter is shared, not
   * copied. Assigning a keyword to itself changes nothing.
   */
  PvlKeyword &PvlKeyword::operator=(PvlKeyword const &other) {
    if (this == &other) return *this;
    Body const *source = other.p_body;
    if (!source) {
      release();
      return *this;
    }

    // The copy holds the values packed, in one allocation with its name:
    // packed values are copied as they are, lists are packed. Lists without
    // values (a units list given before any value) are copied as lists. The
    // lists are looked for once: readers on other threads may publish them
    // while the copy is made, and the packed bytes stay valid beside them.
    Values const *lists = other.expanded();
    const bool packLists = lists && !lists->list.empty();
    size_t packedBytes = 0;
    if (packLists) {
      for (size_t i = 0; i < lists->list.size(); i++) {
        packedBytes += packedSize(lists->list[i].size());
        if (lists->units) packedBytes += packedSize((*lists->units)[i].size());
      }
    }
    else {
      packedBytes = PvlKeywordAccess::packedTail(other);
    }

    Body *made = allocate(source->nameLength + packedBytes);
    made->formatter = source->formatter;
    made->width = source->width;
    made->indent = source->indent;
    made->size = source->size;
    made->nameLength = source->nameLength;
    char *at = reinterpret_cast<char *>(made + 1);
    if (packLists) {
      made->packed = 1;
      made->packedUnits = lists->units != nullptr;
      std::memcpy(at, source + 1, source->nameLength);
      at += source->nameLength;
      for (size_t i = 0; i < lists->list.size(); i++) {
        at = putPacked(at, lists->list[i]);
        if (lists->units) at = putPacked(at, (*lists->units)[i]);
      }
    }
    else {
      made->packed = packedBytes > 0;
      made->packedUnits = made->packed && source->packedUnits;
      std::memcpy(at, source + 1, source->nameLength + packedBytes);
    }

    std::unique_ptr<Extra> extraCopy;
    Extra const *sourceExtra = other.extra();
    if (sourceExtra &&
        (sourceExtra->comments || sourceExtra->packedComments > 0 || (lists && !packLists))) {
      if (sourceExtra->packedComments > 0) {
        // Packed comment lines are copied as they are.
        char const *end = sourceExtra->packed();
        for (int i = 0; i < sourceExtra->packedComments; i++) getPacked(end);
        const size_t bytes = static_cast<size_t>(end - sourceExtra->packed());
        void *memory = PvlKeywordAccess::take(sizeof(Extra) + bytes, false);
        extraCopy.reset(::new (memory) Extra());
        std::memcpy(static_cast<void *>(extraCopy.get() + 1), sourceExtra->packed(), bytes);
        extraCopy->packedComments = sourceExtra->packedComments;
      }
      else {
        extraCopy.reset(new Extra());
      }
      if (sourceExtra->comments) {
        extraCopy->comments.reset(new std::vector<string>(*sourceExtra->comments));
      }
      if (lists && !packLists) {
        std::unique_ptr<Values> copied(new Values());
        if (lists->units) copied->units.reset(new std::vector<string>(*lists->units));
        extraCopy->values.store(copied.release(), std::memory_order_relaxed);
      }
    }
    made->extra.store(extraCopy.release(), std::memory_order_relaxed);

    destroy(p_body);
    p_body = made;
    return *this;
  }


  //! Replaces the values by one value without a unit.
  PvlKeyword &PvlKeyword::operator=(iString value) {
    Clear();
    AddValue(std::move(value), "");
    return *this;
  }


  //! Appends a value without a unit.
  PvlKeyword &PvlKeyword::operator+=(iString value) {
    AddValue(std::move(value), "");
    return *this;
  }


  /**
   * Replaces the values by the rows of a sequence: each row becomes one value
   * "(a, b, ...)", with elements that hold a space between double quotes.
   */
  PvlKeyword &PvlKeyword::operator=(PvlSequence &seq) {
    Clear();
    for (int i = 0; i < seq.Size(); i++) {
      std::vector<iString> const &row = seq[i];
      string value = "(";
      for (size_t j = 0; j < row.size(); j++) {
        if (j > 0) value += ", ";
        if (row[j].find(' ') != string::npos) {
          value += "\"" + row[j] + "\"";
        }
        else {
          value += row[j];
        }
      }
      value += ")";
      AddValue(value, "");
    }
    return *this;
  }


  bool PvlKeyword::operator==(PvlKeyword const &other) const {
    std::string_view a = nameView(), b = other.nameView();
    if (a.empty() && b.empty()) return true;
    if (a.empty() || b.empty()) return false;
    return namesEqual(a, b);
  }


  /**
   * Sets the name, trimmed of white space at both ends. A name that is empty
   * after trimming makes the keyword unnamed; white space inside the name is a
   * USER error that leaves the old name.
   */
  void PvlKeyword::SetName(std::string const &name) {
    size_t b, e;
    if (!trimmedName(name, b, e)) throw blankInName(name);
    size_t length = e - b;
    if (!p_body && length == 0) return;
    Body &old = body();
    if (old.nameLength == length) {
      if (length) std::memcpy(reinterpret_cast<char *>(p_body + 1), name.data() + b, length);
      return;
    }

    // The name stands before the packed values: the body is made anew.
    char const *oldTail = reinterpret_cast<char const *>(p_body + 1);
    const size_t rest = PvlKeywordAccess::packedBytes(*this);
    Body *made = allocate(length + rest);
    made->formatter = old.formatter;
    made->extra.store(old.extra.exchange(nullptr), std::memory_order_relaxed);
    made->width = old.width;
    made->indent = old.indent;
    made->size = old.size;
    made->nameLength = static_cast<unsigned>(length);
    made->packed = rest > 0 ? old.packed : 0;
    made->packedUnits = rest > 0 ? old.packedUnits : 0;
    char *at = reinterpret_cast<char *>(made + 1);
    if (length) std::memcpy(at, name.data() + b, length);
    if (rest) std::memcpy(at + length, oldTail + old.nameLength, rest);
    destroy(p_body);
    p_body = made;
  }


  //! Replaces the values by one value with its unit.
  void PvlKeyword::SetValue(iString value, std::string unit) {
    Clear();
    AddValue(std::move(value), std::move(unit));
  }


  /**
   * Appends a value and its unit. The units list, once it exists, keeps one
   * entry per value, empty for values without a unit.
   */
  void PvlKeyword::AddValue(iString value, std::string unit) {
    if (Size() == 0) {
      // A first value is packed after the name, in the keyword's one allocation.
      Values *old = expanded();
      bool unitsList = !unit.empty() || (old && old->units);
      std::string_view name = nameView();
      size_t tail = name.size() + packedSize(value.size()) +
                    (unitsList ? packedSize(unit.size()) : 0);
      Body *made = allocate(tail);
      if (p_body) {
        made->formatter = p_body->formatter;
        made->width = p_body->width;
        made->indent = p_body->indent;
        Extra *e = p_body->extra.exchange(nullptr);
        if (e) delete e->values.exchange(nullptr);
        made->extra.store(e, std::memory_order_relaxed);
      }
      made->nameLength = static_cast<unsigned>(name.size());
      made->size = 1;
      made->packed = 1;
      made->packedUnits = unitsList;
      char *at = reinterpret_cast<char *>(made + 1);
      if (!name.empty()) std::memcpy(at, name.data(), name.size());
      at += name.size();
      at = putPacked(at, value);
      if (unitsList) putPacked(at, unit);
      destroy(p_body);
      p_body = made;
      return;
    }

    Values &lists = values();
    lists.list.push_back(std::move(value));
    p_body->size = static_cast<int>(lists.list.size());

    if (!unit.empty()) {
      fitUnits();
      lists.units->back() = std::move(unit);
    }
    else if (lists.units) {
      lists.units->resize(lists.list.size());
    }
  }


  //! Makes the units list exist with exactly one entry per value.
  void PvlKeyword::fitUnits() {
    Values &lists = values();
    if (!lists.units) lists.units.reset(new std::vector<string>());
    lists.units->resize(lists.list.size());
  }


  //! Removes all values and the units; name, comments, width and indent stay.
  void PvlKeyword::Clear() {
    if (!p_body) return;
    // Packed values are let go where they lie: their bytes stay unused after
    // the name until the body is next made anew.
    p_body->packed = 0;
    p_body->packedUnits = 0;
    if (Values *lists = expanded()) {
      lists->list.clear();
      lists->units.reset();
    }
    p_body->size = 0;
  }


  /**
   * Value i, through which the caller may change it. Handing out the
   * reference is a read: the value is taken from the lists that readers
   * share (made from the packed values by the first reader that needs them),
   * and the packed bytes stay where they are, so readers on other threads
   * see nothing change. The lists are what every reader consults first, so
   * a change made through the reference is what they all see; the packed
   * bytes are let go at the next change of the values.
   */
  iString &PvlKeyword::valueAt(int index) {
    return expandedForRead().list[static_cast<size_t>(index)];
  }


  iString const &PvlKeyword::valueAt(int index) const {
    return expandedForRead().list[static_cast<size_t>(index)];
  }


  //! Value i, modifiable.
  iString &PvlKeyword::operator[](int index) {
    if (index < 0 || index >= Size()) {
      throw iException::Message(iException::ProgrammerError,
          Message::ArraySubscriptNotInRange(index) + "for Keyword [" + Name() + "]",
          "PvlKeyword", __LINE__);
    }
    return valueAt(index);
  }


  //! Value i.
  iString const &PvlKeyword::operator[](int index) const {
    if (index < 0 || index >= Size()) {
      throw iException::Message(iException::ProgrammerError,
          Message::ArraySubscriptNotInRange(index), "PvlKeyword", __LINE__);
    }
    return valueAt(index);
  }


  /**
   * Whether value i counts as null: NULL, an empty text, or two quote marks,
   * compared as names are. A keyword without values is null at every index.
   */
  bool PvlKeyword::IsNull(int index) const {
    if (Size() == 0) return true;
    if (index < 0 || index >= Size()) (*this)[index];  // raises the range error
    std::string_view value = textAt(index);
    return namesEqual(value, "NULL") || namesEqual(value, "") ||
           namesEqual(value, "\"\"") || namesEqual(value, "''");
  }


  //! Whether value i equals the text by the name comparison rule.
  bool PvlKeyword::IsEquivalent(std::string const &text, int index) const {
    if (index < 0 || index >= Size()) (*this)[index];  // raises the range error
    return namesEqual(textAt(index), text);
  }


  //! Gives every current value the same unit.
  void PvlKeyword::SetUnits(iString const &units) {
    Values &lists = values();
    if (!lists.units) lists.units.reset(new std::vector<string>());
    lists.units->assign(lists.list.size(), units);
  }


  //! Gives a unit to the first value that equals the given text exactly.
  void PvlKeyword::SetUnits(iString const &value, iString const &units) {
    int found = -1;
    {
      Entries entries(*this);
      std::string_view text, unit;
      for (int i = 0; entries.next(text, unit); i++) {
        if (text == std::string_view(value)) {
          found = i;
          break;
        }
      }
    }
    if (found < 0) {
      throw iException::Message(iException::ProgrammerError,
          "PvlKeyword::SetUnits called with value [" + value +
          "] which does not exist in this Keyword", "PvlKeyword", __LINE__);
    }
    fitUnits();
    (*values().units)[static_cast<size_t>(found)] = units;
  }


  //! The unit of value i; "" for every index while no value has a unit.
  std::string PvlKeyword::Unit(int index) const {
    if (!hasUnits()) return "";
    if (index < 0 || index >= Size()) {
      throw iException::Message(iException::ProgrammerError,
          Message::ArraySubscriptNotInRange(index), "PvlKeyword", __LINE__);
    }
    return string(unitAt(index));
  }


  /**
   * Adds one comment line. Lines that begin with a marker of their own (a hash,
   * slash-star or two slashes) are kept as they are; other texts are given "# "
   * in front, and an empty text becomes "#".
   */
  void PvlKeyword::AddComment(std::string const &comment) {
    Extra &e = extraForWrite();
    if (!e.comments) e.comments.reset(new std::vector<string>());
    if (e.packedComments > 0) {
      // The comment lines read move into the list.
      char const *at = e.packed();
      e.comments->reserve(static_cast<size_t>(e.packedComments) + 1);
      for (int i = 0; i < e.packedComments; i++) e.comments->emplace_back(getPacked(at));
      e.packedComments = 0;
    }
    std::vector<string> &comments = *e.comments;
    if (comment.empty()) {
      comments.push_back("#");
    }
    else if (comment[0] == '#') {
      comments.push_back(comment);
    }
    else if (comment.size() == 1) {
      comments.push_back("# " + comment);
    }
    else if (startsWith(comment, "/*") || startsWith(comment, "//")) {
      comments.push_back(comment);
    }
    else {
      comments.push_back("# " + comment);
    }
  }


  void PvlKeyword::AddComments(std::vector<std::string> const &comments) {
    for (string const &comment : comments) AddComment(comment);
  }


  /**
   * Adds a long text as comment lines of at most 71 characters, broken at
   * single spaces. A word longer than a line stands on a line of its own.
   */
  void PvlKeyword::AddCommentWrapped(std::string const &comment) {
    string remaining = comment;
    auto nextPiece = [&remaining]() {
      size_t space = remaining.find(' ');
      string piece;
      if (space == string::npos) {
        piece = remaining;
        remaining.clear();
      }
      else {
        piece = remaining.substr(0, space);
        remaining.erase(0, space + 1);
      }
      return piece;
    };

    string pending = nextPiece();
    while (!remaining.empty()) {
      string line = pending;
      string piece = nextPiece();
      while (!piece.empty() && line.size() + 1 + piece.size() <= 71) {
        line += " " + piece;
        piece = nextPiece();
      }
      AddComment(line);
      pending = piece;
    }
    if (!pending.empty()) AddComment(pending);
  }


  //! The number of comment lines.
  int PvlKeyword::Comments() const {
    Extra const *e = extra();
    return e ? e->commentCount() : 0;
  }


  //! Comment line i; "" for every index while there are no comments.
  std::string PvlKeyword::Comment(int index) const {
    Extra const *e = extra();
    if (!e || (!e->comments && e->packedComments == 0)) return "";
    if (index < 0 || index >= e->commentCount()) {
      throw iException::Message(iException::ProgrammerError,
          Message::ArraySubscriptNotInRange(index), "PvlKeyword", __LINE__);
    }
    if (e->packedComments == 0) return (*e->comments)[static_cast<size_t>(index)];
    char const *at = e->packed();
    for (int i = 0; i < index; i++) getPacked(at);
    return string(getPacked(at));
  }


  void PvlKeyword::ClearComments() {
    if (Extra *e = extra()) {
      e->comments.reset();
      e->packedComments = 0;
    }
  }


  //! Value 0 as a Qt string.
  PvlKeyword::operator QString() const {
    if (Size() == 0) (*this)[0];  // raises the range error
    std::string_view value = textAt(0);
    return QString::fromLatin1(value.data(), static_cast<int>(value.size()));
  }


  /**
   * The PVL name comparison: case, blanks, underscores and the controls
   * newline, carriage return, tab, form feed, vertical tab and backspace do
   * not count.
   */
  bool PvlKeyword::StringEqual(std::string const &a, std::string const &b) {
    return namesEqual(a, b);
  }


  //! The upper-case underscore form of a name: SpacecraftName gives SPACECRAFT_NAME.
  std::string PvlKeyword::ToPvl(std::string const &name) const {
    string out;
    bool lowerSeen = false;
    for (char c : name) {
      if (lowerSeen && isUpper(c)) out += '_';
      if (c == '_') {
        out += '_';
        lowerSeen = false;
      }
      else {
        out += upper(c);
        if (isLower(c)) lowerSeen = true;
      }
    }
    return out;
  }


  //! The capitalised-words form of a name: SPACECRAFT_NAME gives SpacecraftName.
  std::string PvlKeyword::ToIPvl(std::string const &name) const {
    string out;
    bool capitalise = true;
    bool lowerSeen = true;
    for (char c : name) {
      if (lowerSeen && isUpper(c)) capitalise = true;
      if (c == '_') {
        capitalise = true;
      }
      else if (capitalise) {
        out += upper(c);
        capitalise = false;
        lowerSeen = false;
      }
      else {
        out += lower(c);
        if (isLower(c)) lowerSeen = true;
      }
    }
    return out;
  }


  std::string PvlKeyword::Reform(std::string const &name) const {
    return ToPvl(name);
  }




  /**
   * Checks the values of a keyword against this template keyword, whose first
   * value is the type word: "integer", "double", "boolean" or "string" (case
   * blind); any other word, or none, asks for no checks. valueType is the
   * "__Type" companion's value ("positive" allows zero, "negative" does not),
   * empty when none. limits is the "__Range" companion (minimum, maximum) or
   * the "__Value" companion (accepted values), or null. Values are compared
   * lower-cased; "null" passes every check but a string value list.
   */
  void PvlKeyword::ValidateKeyword(PvlKeyword &pvlKwrd, std::string psValueType,
                                   PvlKeyword const *pvlKwrdRange) const {
    if (Size() == 0) return;

    string type = iString::DownCase(string(textAt(0)));
    string sign = iString::DownCase(psValueType);
    // The container finds the companion as keyword names compare (case
    // and the characters names ignore), so its kind is read the same way: a
    // range companion's folded name ends in "range", a value list's in "value".
    bool isRange = false;
    if (pvlKwrdRange) {
      string folded;
      for (char c : pvlKwrdRange->Name()) {
        if (!isIgnoredInName(c)) folded += lower(c);
      }
      isRange = folded.size() >= 5 && folded.compare(folded.size() - 5, 5, "range") == 0;
    }
    bool isList = pvlKwrdRange && !isRange;
    string quoted = "\"" + pvlKwrd.Name() + "\"";

    if (type == "integer" || type == "double") {
      bool integer = (type == "integer");
      for (int i = 0; i < pvlKwrd.Size(); i++) {
        string value = iString::DownCase(pvlKwrd[i]);
        if (value == "null") continue;

        double number;
        if (integer) {
          try {
            number = iString::ToInteger(value);
          }
          catch (iException &) {
            throw iException::Message(iException::UserError,
                quoted + " expects an Integer value", "PvlKeyword", __LINE__);
          }
        }
        else {
          number = iString::ToDouble(value);
        }

        if (isRange) {
          double minimum = iString::ToDouble((*pvlKwrdRange)[0]);
          double maximum = iString::ToDouble((*pvlKwrdRange)[1]);
          if (number < minimum || number > maximum) {
            throw iException::Message(iException::UserError,
                quoted + " is not in the specified Range", "PvlKeyword", __LINE__);
          }
        }
        else if (isList) {
          bool found = false;
          for (int j = 0; j < pvlKwrdRange->Size() && !found; j++) {
            double accepted = integer ? iString::ToInteger((*pvlKwrdRange)[j])
                                      : iString::ToDouble((*pvlKwrdRange)[j]);
            found = (accepted == number);
          }
          if (!found) {
            throw iException::Message(iException::UserError,
                quoted + " has value not in the accepted list", "PvlKeyword", __LINE__);
          }
        }

        if ((sign == "positive" && number < 0) || (sign == "negative" && number >= 0)) {
          throw iException::Message(iException::UserError,
              quoted + " has invalid value", "PvlKeyword", __LINE__);
        }
      }
    }
    else if (type == "boolean") {
      for (int i = 0; i < pvlKwrd.Size(); i++) {
        string value = iString::DownCase(pvlKwrd[i]);
        if (value != "null" && value != "true" && value != "false") {
          throw iException::Message(iException::UserError,
              "Wrong Type of value in the Keyword \"" + Name() + "\" \n", "PvlKeyword", __LINE__);
        }
      }
    }
    else if (type == "string" && isList) {
      for (int i = 0; i < pvlKwrd.Size(); i++) {
        string value = iString::DownCase(pvlKwrd[i]);
        bool found = false;
        for (int j = 0; j < pvlKwrdRange->Size() && !found; j++) {
          found = (iString::DownCase((*pvlKwrdRange)[j]) == value);
        }
        if (!found) {
          throw iException::Message(iException::UserError,
              "Wrong Type of value in the Keyword \"" + Name() + "\" \n", "PvlKeyword", __LINE__);
        }
      }
    }
  }




  void PvlKeywordAccess::takeComments(PvlKeyword &keyword, std::string const *comments,
                                      size_t count) {
    PvlKeyword::Body &b = keyword.body();
    if (b.extra.load(std::memory_order_relaxed)) {
      for (size_t i = 0; i < count; i++) keyword.AddComment(comments[i]);
      return;
    }
    size_t tail = 0;
    for (size_t i = 0; i < count; i++) tail += packedSize(comments[i].size());
    void *memory = take(sizeof(PvlKeyword::Extra) + tail, true);
    PvlKeyword::Extra *e = ::new (memory) PvlKeyword::Extra();
    char *at = reinterpret_cast<char *>(e + 1);
    for (size_t i = 0; i < count; i++) at = putPacked(at, comments[i]);
    e->packedComments = static_cast<int>(count);
    b.extra.store(e, std::memory_order_release);
  }


  int PvlKeywordAccess::commentCount(PvlKeyword const &keyword) {
    PvlKeyword::Extra const *e = keyword.extra();
    return e ? e->commentCount() : 0;
  }


  PvlKeywordAccess::CommentLines::CommentLines(PvlKeyword const &keyword) {
    PvlKeyword::Extra const *e = keyword.extra();
    if (!e) return;
    m_size = e->commentCount();
    if (e->packedComments > 0) m_at = e->packed();
    else m_list = e->comments.get();
  }


  //! The next comment line; false after the last.
  bool PvlKeywordAccess::CommentLines::next(std::string_view &line) {
    if (m_index >= m_size) return false;
    if (m_list) line = (*m_list)[static_cast<size_t>(m_index)];
    else line = getPacked(m_at);
    m_index++;
    return true;
  }


  void *PvlKeyword::Extra::operator new(std::size_t bytes) {
    return PvlKeywordAccess::take(bytes, false);
  }


  void PvlKeyword::Extra::operator delete(void *memory) noexcept {
    PvlKeywordAccess::give(memory);
  }

}
