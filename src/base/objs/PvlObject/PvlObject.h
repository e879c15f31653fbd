#ifndef PvlObject_h
#define PvlObject_h

#include <ios>
#include <iosfwd>
#include <memory>
#include <string>

#include <QList>

#include "PvlContainer.h"
#include "PvlGroup.h"

namespace Orva {
  class PvlTextSink;

  /**
   * A PVL object: a container of the type "Object" that also holds nested
   * objects and groups, all by value.
   *
   * Searches look in this object only, or, with Traverse, through the nested
   * objects breadth first, so that a match nearer the top wins.
   *
   * Written, it reads Object = name, then its keywords, nested objects and
   * groups indented by two more blanks (in the order of its format template
   * first), then End_Object. The format template of an object is an object.
   */
  class PvlObject : public PvlContainer {
    public:
      //! Where a search looks.
      enum FindOptions {
        None = 0,     //!< This object only.
        Traverse = 1  //!< This object and its nested objects, breadth first.
      };

      PvlObject();
      PvlObject(std::string const &name);
      PvlObject(PvlObject const &other);
      PvlObject &operator=(PvlObject const &other);
      ~PvlObject();

      //! The number of groups.
      int Groups() const { return p_groups.size(); }
      PvlGroup &Group(int index);
      PvlGroup const &Group(int index) const;
      //! The number of nested objects.
      int Objects() const { return p_objects.size(); }
      PvlObject &Object(int index);
      PvlObject const &Object(int index) const;

      void AddGroup(PvlGroup const &group) { p_groups.append(group); }
      void AddObject(PvlObject const &object);

      bool HasGroup(std::string const &name) const;
      bool HasObject(std::string const &name) const;

      PvlGroup &FindGroup(std::string const &name, FindOptions opts = None);
      PvlGroup const &FindGroup(std::string const &name, FindOptions opts = None) const;
      PvlObject &FindObject(std::string const &name, FindOptions opts = None);
      PvlObject const &FindObject(std::string const &name, FindOptions opts = None) const;

      using PvlContainer::FindKeyword;
      using PvlContainer::HasKeyword;
      PvlKeyword &FindKeyword(std::string const &name, FindOptions opts);
      bool HasKeyword(std::string const &name, FindOptions opts) const;

      void DeleteGroup(std::string const &name);
      void DeleteGroup(int index);
      void DeleteObject(std::string const &name);
      void DeleteObject(int index);

      void Clear();

      void ValidateObject(PvlObject &pPvlObj) const;

      //! Objects are equal when their names StringEqual.
      bool operator==(PvlObject const &other) const {
        return PvlKeyword::StringEqual(Name(), other.Name());
      }

      friend std::ostream &operator<<(std::ostream &os, PvlObject &object);
      friend std::ostream &operator<<(std::ostream &os, Pvl &pvl);
      friend std::istream &operator>>(std::istream &is, PvlObject &result);
      friend std::istream &operator>>(std::istream &is, Pvl &result);

    protected:
      void validateMembers(PvlObject &results, PvlObject const &input,
                           char const *source) const;
      PvlKeyword const *traversingFind(std::string const &name) const;

    private:
      explicit PvlObject(Unnamed unnamed) : PvlContainer(unnamed) {}
      static void readBlock(std::istream &is, PvlObject &result, int depth,
                            PvlKeyword *opening, std::streampos openingStart);
      void readGroupInPlace(std::istream &is, PvlKeyword &opening, std::streampos start);
      void readObjectInPlace(std::istream &is, int depth, PvlKeyword &opening,
                             std::streampos start);

      static PvlObject *mergedTemplate(PvlContainer &source, std::unique_ptr<PvlObject> &merged,
                                       std::string const &missingBefore,
                                       std::string const &missingAfter, char const *sourceName);
      static void writeNested(std::ostream &os, PvlObject &parent, PvlObject *merged,
                              PvlFormat *format, std::string const &eol, bool document);
      static void prefetchBlock(PvlObject const &object);
      static void prefetchBlockBodies(PvlObject const &object);
      static void putObject(std::ostream &os, PvlObject &parent, int index, int end,
                            PvlFormat *format, PvlContainer *lent, std::string const &eol,
                            bool separated);
      static void writePlainNested(std::ostream &os, PvlTextSink &sink, PvlObject &parent,
                                   PvlFormat &format);
      static void writePlainBlock(std::ostream &os, PvlTextSink &sink, PvlKeyword &nameKeyword,
                                  PvlContainer &block, PvlObject *object, PvlFormat &format);

      QList<PvlObject> p_objects;  //!< The nested objects, in order.
      QList<PvlGroup> p_groups;    //!< The groups, in order.
  };

  std::istream &operator>>(std::istream &is, PvlObject &result);
  std::ostream &operator<<(std::ostream &os, PvlObject &object);
}

#endif
