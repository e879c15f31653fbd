#ifndef PvlContainer_h
#define PvlContainer_h

#include <memory>
#include <string>

#include <QList>

#include "PvlKeyword.h"

namespace Orva {
  class PvlFormat;

  /**
   * A named, typed, ordered list of PVL keywords: the common part of groups,
   * objects and documents.
   *
   * The name keyword carries the container's type word as its name ("Group",
   * "Object"), its name as the first value, and its comments, indent and
   * formatter. Keywords are held by value; a reference returned by a find
   * stays valid while keywords are added to or removed from the container, as
   * long as the container itself is not copied, assigned or destroyed.
   */
  class PvlContainer {
    public:
      //! How AddKeyword() treats a keyword whose name is already present.
      enum InsertMode {
        Append = 0,  //!< Always append.
        Replace = 1  //!< Overwrite the first keyword of that name, else append.
      };

      PvlContainer(std::string const &type);
      PvlContainer(std::string const &type, std::string const &name);
      PvlContainer(PvlContainer const &other);
      PvlContainer &operator=(PvlContainer const &other);
      ~PvlContainer();

      //! The container's name, value 0 of the name keyword.
      std::string Name() const { return p_name[0]; }
      void SetName(std::string const &name) { p_name.SetValue(name); }
      //! The type word, such as "Group" or "Object".
      std::string Type() const { return p_name.Name(); }
      bool IsNamed(std::string const &match) const {
        return PvlKeyword::StringEqual(match, Name());
      }

      //! The number of keywords.
      int Keywords() const { return p_keywords.size(); }
      QList<PvlKeyword>::iterator Begin() { return p_keywords.begin(); }
      QList<PvlKeyword>::const_iterator Begin() const { return p_keywords.begin(); }
      QList<PvlKeyword>::iterator End() { return p_keywords.end(); }
      QList<PvlKeyword>::const_iterator End() const { return p_keywords.end(); }

      std::string FileName() const { return p_filename; }
      void SetFileName(std::string const &filename) { p_filename = filename; }

      int Indent() const { return p_name.Indent(); }
      void SetIndent(int indent) { p_name.SetIndent(indent); }
      PvlFormat *GetFormat() const { return p_name.GetFormat(); }
      void SetFormat(PvlFormat *format) { p_name.SetFormat(format); }

      void AddComment(std::string const &comment) { p_name.AddComment(comment); }
      std::string Comment(int index) const { return p_name.Comment(index); }
      int Comments() const { return p_name.Comments(); }

      //! The format template; only valid while HasFormatTemplate() is true.
      PvlContainer &FormatTemplate() { return *p_formatTemplate; }
      bool HasFormatTemplate() const { return p_formatTemplate != nullptr; }
      void SetFormatTemplate(PvlContainer &ref) { p_formatTemplate = &ref; }

      void AddKeyword(PvlKeyword const &keyword, InsertMode mode = Append);
      QList<PvlKeyword>::iterator AddKeyword(PvlKeyword const &keyword,
                                             QList<PvlKeyword>::iterator pos);

      PvlKeyword &FindKeyword(std::string const &name);
      PvlKeyword const &FindKeyword(std::string const &name) const;
      QList<PvlKeyword>::iterator FindKeyword(std::string const &name,
                                              QList<PvlKeyword>::iterator beg,
                                              QList<PvlKeyword>::iterator end);
      QList<PvlKeyword>::const_iterator FindKeyword(std::string const &name,
                                                    QList<PvlKeyword>::const_iterator beg,
                                                    QList<PvlKeyword>::const_iterator end) const;
      bool HasKeyword(std::string const &name) const;

      void DeleteKeyword(std::string const &name);
      void DeleteKeyword(int index);
      bool CleanDuplicateKeywords();

      void ValidateAllKeywords(PvlContainer &pPvlCont) const;
      void ValidateRepeatOption(PvlKeyword const &pPvlTmplKwrd, PvlContainer &pPvlCont) const;

      PvlKeyword &operator[](int index);
      PvlKeyword const &operator[](int index) const;
      PvlKeyword &operator[](char const *name) { return FindKeyword(name); }
      PvlKeyword operator[](char const *name) const { return FindKeyword(name); }

    protected:
      void Init();
      //! " in file [name]" when the container was read from a file, else "".
      std::string fileText() const;

      std::string p_filename;         //!< The file the container was read from.
      PvlKeyword p_name;              //!< Type word, name, comments, indent, formatter.
      QList<PvlKeyword> p_keywords;   //!< The keywords, in order.
      PvlContainer *p_formatTemplate; //!< Template of the writers, not owned; may be null.
      /**
       * Keeps alive a template that a document read from a file itself, shared
       * by every copy that refers to it, so no copy can outlive its template.
       */
      std::shared_ptr<PvlContainer> m_templateKeeper;
  };
}

#endif
