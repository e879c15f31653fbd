#include "PvlObject.h"

#include <istream>
#include <ostream>
#include <queue>
#include <typeinfo>
#include <utility>
#include <vector>

#include "iException.h"
#include "Message.h"
#include "PvlFormat.h"
#include "PvlKeywordAccess.h"
#include "PvlReading.h"
#include "PvlStatementKind.h"
#include "PvlTextSink.h"

using std::string;

namespace Orva {

  namespace {
    /**
     * The deepest nesting of objects the reader accepts. Each level costs a
     * little stack; the limit keeps a crafted label from exhausting it.
     */
    const int kMaxObjectDepth = 1000;

    iException &pvlError(std::string const &message, int line) {
      return iException::Message(iException::PvlError, message, "PvlObject", line);
    }
  }

  using PvlReading::joinValues;
  using PvlReading::putBack;
  using PvlReading::tellPosition;


  /**
   * Reads one object block at the given depth of nesting (1 for a top-level
   * object). A caller that has already read the opening statement from a good
   * stream, which now stands just after it, passes it in with the position
   * where it began, instead of reading it again: the same bytes from the same
   * state would read the same way. Groups and nested objects are read in
   * place into this object's lists.
   */
  void PvlObject::readBlock(std::istream &is, PvlObject &result, int depth, PvlKeyword *given,
                            std::streampos givenStart) {
    std::streampos start = given ? givenStart : tellPosition(is);
    PvlKeyword statement;
    if (given) {
      statement = std::move(*given);
    }
    else {
      is >> statement;
    }

    if (pvlStatementKind(statement) != PvlStatementKind::Object) {
      putBack(is, start);
      throw pvlError("Expected keyword named [Object], found keyword named [" +
                     statement.Name() + "]", __LINE__);
    }
    if (statement.Size() != 1) {
      is.seekg(start);
      throw pvlError("Expected a single value for object name, found [(" +
                     joinValues(statement) + ")]", __LINE__);
    }
    if (depth > kMaxObjectDepth) {
      putBack(is, start);
      throw pvlError("Object [" + statement[0] + "] is nested too deeply: objects may be "
                     "nested at most [" + iString(kMaxObjectDepth) + "] levels deep",
                     __LINE__);
    }

    result.takeOpening("Object", statement);

    typedef PvlStatementKind Kind;
    std::streampos position = tellPosition(is);
    is >> statement;
    Kind kind = pvlStatementKind(statement);
    while (kind != Kind::EndObject) {
      if (kind == Kind::EndGroup) {
        putBack(is, position);
        throw pvlError("Unexpected [" + statement.Name() + "] in Object [" +
                       result.Name() + "]", __LINE__);
      }
      else if (kind == Kind::Group) {
        result.readGroupInPlace(is, statement, position);
      }
      else if (kind == Kind::Object) {
        result.readObjectInPlace(is, depth + 1, statement, position);
      }
      else {
        result.appendRead(statement);
      }

      position = tellPosition(is);
      if (!is.good()) {
        putBack(is, position);
        throw pvlError("Object [" + result.Name() + "] EndObject not found before end of file",
                       __LINE__);
      }
      is >> statement;
      kind = pvlStatementKind(statement);
    }
  }


  /**
   * Reads the group block whose opening statement was just read from the
   * position start into a new last group; a group that fails to read is
   * removed again, so only complete blocks are added.
   */
  void PvlObject::readGroupInPlace(std::istream &is, PvlKeyword &opening, std::streampos start) {
    bool reuse = is.good() && start != std::streampos(-1);
    if (!reuse) is.seekg(start);
    p_groups.append(PvlGroup(Unnamed()));
    try {
      PvlGroup::readBlock(is, p_groups.last(), reuse ? &opening : nullptr, start);
    }
    catch (...) {
      p_groups.removeLast();
      throw;
    }
  }


  /**
   * Reads the object block whose opening statement was just read from the
   * position start into a new last nested object, which then takes this
   * object's file name; an object that fails to read is removed again.
   */
  void PvlObject::readObjectInPlace(std::istream &is, int depth, PvlKeyword &opening,
                                    std::streampos start) {
    bool reuse = is.good() && start != std::streampos(-1);
    if (!reuse) is.seekg(start);
    p_objects.append(PvlObject(Unnamed()));
    try {
      readBlock(is, p_objects.last(), depth, reuse ? &opening : nullptr, start);
    }
    catch (...) {
      p_objects.removeLast();
      throw;
    }
    p_objects.last().SetFileName(FileName());
  }


  PvlObject::PvlObject() : PvlContainer("Object") {
  }


  PvlObject::PvlObject(std::string const &name) : PvlContainer("Object", name) {
  }


  // Nested objects and groups are copied one by one, as a container's keywords
  // are: the original's lists are never shared (see PvlContainer).
  PvlObject::PvlObject(PvlObject const &other)
      : PvlContainer(other), p_objects(other.p_objects.cbegin(), other.p_objects.cend()),
        p_groups(other.p_groups.cbegin(), other.p_groups.cend()) {
  }


  PvlObject &PvlObject::operator=(PvlObject const &other) {
    if (this == &other) return *this;
    // Copied whole before anything of this object goes, so that an object
    // nested in this one may be assigned to it.
    QList<PvlObject> objects(other.p_objects.cbegin(), other.p_objects.cend());
    QList<PvlGroup> groups(other.p_groups.cbegin(), other.p_groups.cend());
    PvlContainer::operator=(other);
    p_objects.swap(objects);
    p_groups.swap(groups);
    return *this;
  }


  PvlObject::~PvlObject() {
    p_groups.clear();
    p_objects.clear();
  }


  PvlGroup &PvlObject::Group(int index) {
    if (index < 0 || index >= p_groups.size()) {
      throw iException::Message(iException::ProgrammerError,
          Message::ArraySubscriptNotInRange(index), "PvlObject", __LINE__);
    }
    return p_groups[index];
  }


  PvlGroup const &PvlObject::Group(int index) const {
    if (index < 0 || index >= p_groups.size()) {
      throw iException::Message(iException::ProgrammerError,
          Message::ArraySubscriptNotInRange(index), "PvlObject", __LINE__);
    }
    return p_groups.at(index);
  }


  PvlObject &PvlObject::Object(int index) {
    if (index < 0 || index >= p_objects.size()) {
      throw iException::Message(iException::ProgrammerError,
          Message::ArraySubscriptNotInRange(index), "PvlObject", __LINE__);
    }
    return p_objects[index];
  }


  PvlObject const &PvlObject::Object(int index) const {
    if (index < 0 || index >= p_objects.size()) {
      throw iException::Message(iException::ProgrammerError,
          Message::ArraySubscriptNotInRange(index), "PvlObject", __LINE__);
    }
    return p_objects.at(index);
  }


  //! Appends a copy that takes this object's file name.
  void PvlObject::AddObject(PvlObject const &object) {
    p_objects.append(object);
    p_objects.last().SetFileName(FileName());
  }


  bool PvlObject::HasGroup(std::string const &name) const {
    for (PvlGroup const &group : p_groups) {
      if (group.IsNamed(name)) return true;
    }
    return false;
  }


  bool PvlObject::HasObject(std::string const &name) const {
    for (PvlObject const &object : p_objects) {
      if (object.IsNamed(name)) return true;
    }
    return false;
  }


  /**
   * The first group of that name: among this object's groups, or, with
   * Traverse, level by level through the nested objects. The finds through
   * a non-const reference are the read-only searches, which write nothing;
   * what they find lies in this object's own lists, which no copy shares.
   */
  PvlGroup &PvlObject::FindGroup(std::string const &name, FindOptions opts) {
    return const_cast<PvlGroup &>(std::as_const(*this).FindGroup(name, opts));
  }


  PvlGroup const &PvlObject::FindGroup(std::string const &name, FindOptions opts) const {
    std::queue<PvlObject const *> pending;
    pending.push(this);
    while (!pending.empty()) {
      PvlObject const *object = pending.front();
      pending.pop();
      for (PvlGroup const &group : object->p_groups) {
        if (group.IsNamed(name)) return group;
      }
      if (opts != Traverse) break;
      for (PvlObject const &nested : object->p_objects) pending.push(&nested);
    }
    throw pvlError("Unable to find group [" + name + "]" + fileText(), __LINE__);
  }


  //! The first nested object of that name; this object itself never matches.
  PvlObject &PvlObject::FindObject(std::string const &name, FindOptions opts) {
    return const_cast<PvlObject &>(std::as_const(*this).FindObject(name, opts));
  }


  PvlObject const &PvlObject::FindObject(std::string const &name, FindOptions opts) const {
    std::queue<PvlObject const *> pending;
    pending.push(this);
    while (!pending.empty()) {
      PvlObject const *object = pending.front();
      pending.pop();
      for (PvlObject const &nested : object->p_objects) {
        if (nested.IsNamed(name)) return nested;
      }
      if (opts != Traverse) break;
      for (PvlObject const &nested : object->p_objects) pending.push(&nested);
    }
    throw pvlError("Unable to find object [" + name + "]" + fileText(), __LINE__);
  }


  /**
   * The first keyword of that name. With Traverse the search visits each
   * object's own keywords, then those of its groups, level by level.
   */
  PvlKeyword &PvlObject::FindKeyword(std::string const &name, FindOptions opts) {
    if (opts != Traverse) return PvlContainer::FindKeyword(name);
    PvlKeyword const *found = traversingFind(name);
    if (!found) throw pvlError("Unable to find keyword [" + name + "]" + fileText(), __LINE__);
    // Found by the read-only search in this object's own lists.
    return const_cast<PvlKeyword &>(*found);
  }


  bool PvlObject::HasKeyword(std::string const &name, FindOptions opts) const {
    if (opts != Traverse) return PvlContainer::HasKeyword(name);
    return traversingFind(name) != nullptr;
  }


  //! The keyword a traversing keyword search finds, or null.
  PvlKeyword const *PvlObject::traversingFind(std::string const &name) const {
    PvlKeyword match(name);
    std::queue<PvlObject const *> pending;
    pending.push(this);
    while (!pending.empty()) {
      PvlObject const *object = pending.front();
      pending.pop();
      for (PvlKeyword const &keyword : object->p_keywords) {
        if (keyword == match) return &keyword;
      }
      for (PvlGroup const &group : object->p_groups) {
        QList<PvlKeyword>::const_iterator found =
            group.FindKeyword(name, group.Begin(), group.End());
        if (found != group.End()) return &*found;
      }
      for (PvlObject const &nested : object->p_objects) pending.push(&nested);
    }
    return nullptr;
  }


  void PvlObject::DeleteGroup(std::string const &name) {
    for (int i = 0; i < p_groups.size(); i++) {
      if (p_groups.at(i).IsNamed(name)) {
        p_groups.removeAt(i);
        return;
      }
    }
    throw pvlError("Unable to find group [" + name + "] in " + Type() + " [" + Name() + "]" +
                   fileText(), __LINE__);
  }


  void PvlObject::DeleteGroup(int index) {
    if (index < 0 || index >= p_groups.size()) {
      throw pvlError("The specified index is out of bounds in " + Type() + " [" + Name() + "]" +
                     fileText(), __LINE__);
    }
    p_groups.removeAt(index);
  }


  void PvlObject::DeleteObject(std::string const &name) {
    for (int i = 0; i < p_objects.size(); i++) {
      if (p_objects.at(i).IsNamed(name)) {
        p_objects.removeAt(i);
        return;
      }
    }
    throw pvlError("Unable to find object [" + name + "] in " + Type() + " [" + Name() + "]" +
                   fileText(), __LINE__);
  }


  void PvlObject::DeleteObject(int index) {
    if (index < 0 || index >= p_objects.size()) {
      throw pvlError("The specified index is out of bounds in " + Type() + " [" + Name() + "]" +
                     fileText(), __LINE__);
    }
    p_objects.removeAt(index);
  }


  //! Empties keywords, nested objects and groups; name, comments and file name stay.
  void PvlObject::Clear() {
    p_keywords.clear();
    p_objects.clear();
    p_groups.clear();
  }


  /**
   * Reads one object block, from its Object statement to its End_Object, with
   * its keywords, groups and nested objects.
   */
  std::istream &operator>>(std::istream &is, PvlObject &result) {
    PvlObject::readBlock(is, result, 1, nullptr, std::streampos(-1));
    return is;
  }


  /**
   * Validates the nested objects and groups of results against those of this
   * template, in template order, removing each one that is left empty. The
   * presence of a template object or group is looked up in input; a required
   * one that is missing is an error raised with the given source name. An
   * object or group is required when it holds its own name + "__Required"
   * with the first value exactly "true".
   */
  void PvlObject::validateMembers(PvlObject &results, PvlObject const &input,
                                  char const *source) const {
    for (int i = 0; i < p_objects.size(); i++) {
      PvlObject const &tmplObject = p_objects.at(i);
      string name = tmplObject.Name();
      if (input.HasObject(name)) {
        // A template naming an object twice may find all of them taken already.
        if (!results.HasObject(name)) continue;
        PvlObject &object = results.FindObject(name);
        tmplObject.ValidateObject(object);
        if (object.Objects() == 0 && object.Groups() == 0 && object.Keywords() == 0) {
          results.DeleteObject(name);
        }
      }
      else if (tmplObject.HasKeyword(name + "__Required") &&
               tmplObject.FindKeyword(name + "__Required").Size() > 0 &&
               tmplObject.FindKeyword(name + "__Required")[0] == "true") {
        throw iException::Message(iException::UserError,
            "Object \"" + name + "\" Not Found in the Template File\n", source, __LINE__);
      }
    }

    for (int i = 0; i < p_groups.size(); i++) {
      PvlGroup const &tmplGroup = p_groups.at(i);
      string name = tmplGroup.Name();
      if (input.HasGroup(name)) {
        if (!results.HasGroup(name)) continue;
        PvlGroup &group = results.FindGroup(name);
        tmplGroup.ValidateGroup(group);
        if (group.Keywords() == 0) results.DeleteGroup(name);
      }
      else if (tmplGroup.HasKeyword(name + "__Required") &&
               tmplGroup.FindKeyword(name + "__Required").Size() > 0 &&
               tmplGroup.FindKeyword(name + "__Required")[0] == "true") {
        throw iException::Message(iException::UserError,
            "Group \"" + name + "\" Not Found in the Template File\n", source, __LINE__);
      }
    }
  }


  /**
   * Validates an object of a results document against this template object:
   * its nested objects, then its groups, then its own keywords. Whatever the
   * template accounts for is removed from the object.
   */
  void PvlObject::ValidateObject(PvlObject &pPvlObj) const {
    if (&pPvlObj == this) {
      PvlObject tmpl(*this);
      tmpl.ValidateObject(pPvlObj);
      return;
    }
    validateMembers(pPvlObj, pPvlObj, "PvlObject");
    ValidateAllKeywords(pPvlObj);
  }


  // ------------------------------------------------------------------ writing

  /**
   * The merged format template of an object or document: the template's
   * keywords with its include files merged in, then its nested objects and
   * groups not yet held. A template that is not an object gives keywords
   * only. Returns null when there is no template.
   */
  PvlObject *PvlObject::mergedTemplate(PvlContainer &source, std::unique_ptr<PvlObject> &merged,
                                       std::string const &missingBefore,
                                       std::string const &missingAfter, char const *sourceName) {
    merged.reset(new PvlObject("Template"));
    mergeTemplate(source, *merged, merged.get(), missingBefore, missingAfter, sourceName);
    if (!PvlKeyword::StringEqual(source.Type(), "Object")) return merged.get();

    PvlObject const &object = static_cast<PvlObject const &>(source);
    for (PvlObject const &nested : object.p_objects) {
      bool held = false;
      for (PvlObject const &mine : merged->p_objects) held = held || sameName(mine, nested);
      if (!held) merged->p_objects.append(nested);
    }
    for (PvlGroup const &group : object.p_groups) {
      bool held = false;
      for (PvlGroup const &mine : merged->p_groups) held = held || sameName(mine, group);
      if (!held) merged->p_groups.append(group);
    }
    return merged.get();
  }


  namespace {
    //! Asks for the memory of a container's keywords ahead of its use.
    void prefetchKeywords(PvlContainer const &container) {
      for (auto k = container.Begin(); k != container.End(); ++k) __builtin_prefetch(&*k);
    }



    //! Asks for the bodies of a container's keywords, once the keywords are at hand.
    void prefetchBodies(PvlContainer const &container) {
      for (auto k = container.Begin(); k != container.End(); ++k) PvlKeywordAccess::prefetch(*k);
    }

  }


  //! Asks for the memory of an object's name, keywords and groups ahead of its use.
  void PvlObject::prefetchBlock(PvlObject const &object) {
    prefetchName(object);
    prefetchKeywords(object);
    const int groups = object.Groups();
    for (int g = 0; g < groups; g++) __builtin_prefetch(&object.p_groups.at(g));
    for (int g = 0; g < groups; g++) {
      prefetchName(object.p_groups.at(g));
      prefetchKeywords(object.p_groups.at(g));
    }
  }


  //! Asks for the bodies of an object's keywords and of its groups' keywords.
  void PvlObject::prefetchBlockBodies(PvlObject const &object) {
    prefetchBodies(object);
    const int groups = object.Groups();
    for (int g = 0; g < groups; g++) prefetchBodies(object.p_groups.at(g));
  }


  /**
   * Writes the nested object at index of parent, lent the parent's indent
   * and formatter and the given template entry, with the line end after it
   * and, when separated, the blank line that parts it from the next. The
   * memory of the objects after it, up to end, is asked for ahead of use.
   */
  void PvlObject::putObject(std::ostream &os, PvlObject &parent, int index, int end,
                            PvlFormat *format, PvlContainer *lent, std::string const &eol,
                            bool separated) {
    // The objects lie apart in memory, and each part of one is found through
    // the one before: while one is written, each part of the next few is
    // asked for once the part it is found through has been.
    QList<PvlObject> const &objects = parent.p_objects;
    if (index + 3 < end) __builtin_prefetch(&objects.at(index + 3));
    if (index + 2 < end) prefetchBlock(objects.at(index + 2));
    if (index + 1 < end) prefetchBlockBodies(objects.at(index + 1));
    PvlObject &object = parent.p_objects[index];
    {
      BlockLoan loan(object, parent.Indent(), format, lent);
      os << object;
      PvlTextSink::put(os, eol);
    }
    if (separated) PvlTextSink::put(os, eol);
  }


  /**
   * Writes the nested objects and then the groups of an object or document,
   * those named in the merged template first, in its order, each lent the
   * parent's indent and formatter and its template entry; then the rest in
   * their own order. Blank lines separate them from the parent's keywords
   * and from one another.
   */
  void PvlObject::writeNested(std::ostream &os, PvlObject &parent, PvlObject *merged,
                              PvlFormat *format, std::string const &eol, bool document) {
    const bool hasKeywords = parent.Keywords() > 0;
    // Collected text goes on between blocks.
    PvlTextSink *sink = PvlTextSink::direct(os);
    if (!merged && sink && typeid(*format) == typeid(PvlFormat)) {
      writePlainNested(os, *sink, parent, *format);
      return;
    }

    const int objectCount = parent.p_objects.size();
    int written = 0;
    std::vector<bool> done;
    auto writeObject = [&](int i, PvlContainer *lent) {
      // The blank line after the parent's keywords: the document puts it before
      // the first object written, an object before its first object.
      if (hasKeywords && (document ? written == 0 : i == 0)) PvlTextSink::put(os, eol);
      written++;
      putObject(os, parent, i, objectCount, format, lent, eol, written < objectCount);
      if (sink) sink->spill();
    };
    if (merged) {
      done.assign(objectCount, false);
      for (PvlObject &entry : merged->p_objects) {
        for (int i = 0; i < objectCount; i++) {
          if (done[i] || !sameName(parent.p_objects[i], entry)) continue;
          done[i] = true;
          writeObject(i, &entry);
        }
      }
    }
    for (int i = 0; i < objectCount; i++) {
      if (done.empty() || !done[i]) writeObject(i, nullptr);
    }

    const int groupCount = parent.p_groups.size();
    const bool separate = hasKeywords || objectCount > 0;
    written = 0;
    done.clear();
    QList<PvlGroup> const &groups = parent.p_groups;
    auto writeGroup = [&](int i, PvlContainer *lent) {
      // As for objects: each part of the next few groups is asked for once
      // the part it is found through has been.
      if (i + 3 < groupCount) __builtin_prefetch(&groups.at(i + 3));
      if (i + 2 < groupCount) {
        prefetchName(groups.at(i + 2));
        prefetchKeywords(groups.at(i + 2));
      }
      if (i + 1 < groupCount) prefetchBodies(groups.at(i + 1));
      PvlGroup &group = parent.p_groups[i];
      if (separate && written == 0) PvlTextSink::put(os, eol);
      {
        BlockLoan loan(group, parent.Indent(), format, lent);
        os << group;
        PvlTextSink::put(os, eol);
      }
      written++;
      if (written < groupCount) PvlTextSink::put(os, eol);
      if (sink) sink->spill();
    };
    if (merged) {
      done.assign(groupCount, false);
      for (PvlGroup &entry : merged->p_groups) {
        for (int i = 0; i < groupCount; i++) {
          if (done[i] || !sameName(parent.p_groups[i], entry)) continue;
          done[i] = true;
          writeGroup(i, &entry);
        }
      }
    }
    for (int i = 0; i < groupCount; i++) {
      if (done.empty() || !done[i]) writeGroup(i, nullptr);
    }
  }


  /**
   * writeNested() without a merged template, with the base formatter, into
   * the text of the sink under os: the blocks are written by
   * writePlainBlock() within this write, with the loans, line ends and
   * blank lines of the stream writers; a block with a format template of
   * its own goes to its stream writer.
   */
  void PvlObject::writePlainNested(std::ostream &os, PvlTextSink &sink, PvlObject &parent,
                                   PvlFormat &format) {
    PvlTextBuffer &text = sink.text();
    const bool hasKeywords = parent.Keywords() > 0;
    const int indent = parent.Indent();

    QList<PvlObject> &objects = parent.p_objects;
    const int objectCount = objects.size();
    for (int i = 0; i < objectCount; i++) {
      // As in putObject(): each part of the next few objects is asked for
      // once the part it is found through has been.
      if (i + 3 < objectCount) __builtin_prefetch(&objects.at(i + 3));
      if (i + 2 < objectCount) prefetchBlock(objects.at(i + 2));
      if (i + 1 < objectCount) prefetchBlockBodies(objects.at(i + 1));
      if (hasKeywords && i == 0) text += '\n';
      PvlObject &object = objects[i];
      {
        BlockLoan loan(object, indent, &format, nullptr);
        if (object.HasFormatTemplate()) {
          os << object;
        }
        else {
          writePlainBlock(os, sink, object.p_name, object, &object, format);
        }
        sink.text() += '\n';
      }
      if (i + 1 < objectCount) sink.text() += '\n';
      sink.spill();
    }

    QList<PvlGroup> &groups = parent.p_groups;
    const int groupCount = groups.size();
    for (int i = 0; i < groupCount; i++) {
      if (i + 3 < groupCount) __builtin_prefetch(&groups.at(i + 3));
      if (i + 2 < groupCount) {
        prefetchName(groups.at(i + 2));
        prefetchKeywords(groups.at(i + 2));
      }
      if (i + 1 < groupCount) prefetchBodies(groups.at(i + 1));
      if (i == 0 && (hasKeywords || objectCount > 0)) sink.text() += '\n';
      PvlGroup &group = groups[i];
      {
        BlockLoan loan(group, indent, &format, nullptr);
        if (group.HasFormatTemplate()) {
          os << group;
        }
        else {
          writePlainBlock(os, sink, group.p_name, group, nullptr, format);
        }
        sink.text() += '\n';
      }
      if (i + 1 < groupCount) sink.text() += '\n';
      sink.spill();
    }
  }


  /**
   * Writes a group, or an object and what it holds, lent its indent and the
   * base formatter and without a format template, from its opening line to
   * its end line into the text of the sink under os, as the stream writers
   * do.
   */
  void PvlObject::writePlainBlock(std::ostream &os, PvlTextSink &sink, PvlKeyword &nameKeyword,
                                  PvlContainer &block, PvlObject *object, PvlFormat &format) {
    static const std::string eol("\n");
    PvlTextSink::writeOpening(os, nameKeyword, eol);
    {
      PvlContainer::IndentScope inner(block, 2);
      if (block.Keywords() > 0) {
        PvlContainer::writeKeywords(os, block, format, eol);
        sink.text() += '\n';
      }
      if (object) writePlainNested(os, sink, *object, format);
    }
    PvlTextSink::writeEnd(os, nameKeyword, block.Indent(), format,
                          object ? "End_Object" : "End_Group");
  }


  /**
   * Writes an object from its opening line to its end line, after which no
   * line end follows: the comments of its format template, the opening line
   * with the object's own comments, then its keywords, nested objects and
   * groups indented by two more blanks.
   */
  std::ostream &operator<<(std::ostream &os, PvlObject &object) {
    if (PvlTextSink::collects(os)) {
      return PvlTextSink::writeTo(os, [&object](std::ostream &out) { out << object; });
    }

    PvlContainer::WriteScope scope(object);
    PvlFormat &format = scope.format();
    std::string const &eol = scope.eol();
    PvlContainer &container = object;
    PvlKeyword &nameKeyword = container.p_name;

    std::unique_ptr<PvlObject> holder;
    PvlObject *merged = nullptr;
    if (object.HasFormatTemplate()) {
      PvlContainer &source = object.FormatTemplate();
      merged = PvlObject::mergedTemplate(source, holder,
                                         "Could not open the following template file: ", "",
                                         "PvlObject");
      for (int i = 0; i < source.Comments(); i++) {
        nameKeyword.WriteSpaces(os, object.Indent());
        os << source.Comment(i) << eol;
      }
    }

    PvlTextSink::writeOpening(os, nameKeyword, eol);
    {
      PvlContainer::IndentScope inner(object, 2);
      if (object.Keywords() > 0) {
        PvlContainer::writeKeywords(os, container, format, eol);
        PvlTextSink::put(os, eol);
      }
      PvlObject::writeNested(os, object, merged, &format, eol, false);
    }
    PvlTextSink::writeEnd(os, nameKeyword, object.Indent(), format, "End_Object");
    return os;
  }
}
