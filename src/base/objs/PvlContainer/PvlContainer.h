#ifndef PvlContainer_h
#define PvlContainer_h

#include <iosfwd>
#include <memory>
#include <string>

#include <QList>

#include "PvlKeyword.h"

namespace Orva {
  class PvlFormat;
  class PvlGroup;
  class PvlObject;
  class Pvl;

  /**
   * A named, typed, ordered list of PVL keywords: the common part of groups,
   * objects and documents.
   *
   * The name keyword carries the container's type word as its name ("Group",
   * "Object"), its name as the first value, and its comments, indent and
   * formatter. Keywords are held by value; a reference returned by a find
   * stays valid while keywords are added to or removed from the container, as
   * long as the container itself is not copied, assigned or destroyed.
   *
   * A container's lists are its own, never shared with a copy (a copy
   * copies every keyword at once), so a find or an index through a
   * non-const reference returns into this container's storage without
   * writing anything: any number of threads may read one container at once,
   * through either kind of reference, while none changes it.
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
      std::string Name() const {
        return p_name.Size() > 0 ? std::string(p_name.textAt(0)) : std::string(p_name[0]);
      }
      void SetName(std::string const &name) { p_name.SetValue(name); }
      //! The type word, such as "Group" or "Object".
      std::string Type() const { return p_name.Name(); }
      bool IsNamed(std::string const &match) const {
        return PvlKeyword::StringEqual(match, Name());
      }

      //! The number of keywords.
      int Keywords() const { return p_keywords.size(); }
      /**
       * Positions of the first keyword and after the last, for the range
       * forms below. Both are the same null position while the container is
       * empty, where asking for them would otherwise give the empty list
       * storage of its own: asking writes nothing.
       */
      QList<PvlKeyword>::iterator Begin() {
        return p_keywords.isEmpty() ? QList<PvlKeyword>::iterator() : p_keywords.begin();
      }
      QList<PvlKeyword>::const_iterator Begin() const { return p_keywords.begin(); }
      QList<PvlKeyword>::iterator End() {
        return p_keywords.isEmpty() ? QList<PvlKeyword>::iterator() : p_keywords.end();
      }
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

      // The writers lend formatters, indents, widths and templates to what
      // they write and take them back afterwards.
      friend std::ostream &operator<<(std::ostream &os, PvlContainer &container);
      friend std::ostream &operator<<(std::ostream &os, PvlGroup &group);
      friend std::ostream &operator<<(std::ostream &os, PvlObject &object);
      friend std::ostream &operator<<(std::ostream &os, Pvl &pvl);

    protected:
      //! Marks the constructor of a block that a reader fills from its opening statement.
      struct Unnamed {};
      //! A container without a name keyword yet, for takeOpening().
      explicit PvlContainer(Unnamed) : p_formatTemplate(nullptr) {}
      void takeOpening(char const *type, PvlKeyword &opening);

      void Init();
      //! Appends a keyword that a reader has just read, taking its contents.
      void appendRead(PvlKeyword &keyword);
      //! " in file [name]" when the container was read from a file, else "".
      std::string fileText() const;

      /**
       * The frame of one write of a container: the formatter of its name
       * keyword, set for the call to a default PvlFormat when it has none,
       * and that formatter's line end. While the outermost write of a thread
       * runs, the include files of format templates are read only once.
       */
      class WriteScope {
        public:
          explicit WriteScope(PvlContainer &container);
          ~WriteScope();
          WriteScope(WriteScope const &) = delete;
          WriteScope &operator=(WriteScope const &) = delete;

          PvlFormat &format() const { return *m_format; }
          std::string const &eol() const { return m_eol; }

        private:
          PvlContainer &m_container;
          PvlFormat *m_format;
          bool m_madeFormat;
          std::string m_eol;
      };

      //! Raises a container's indent for the lifetime of the object.
      class IndentScope {
        public:
          IndentScope(PvlContainer &container, int by) : m_container(container), m_by(by) {
            container.SetIndent(container.Indent() + by);
          }
          ~IndentScope() { m_container.SetIndent(m_container.Indent() - m_by); }
          IndentScope(IndentScope const &) = delete;
          IndentScope &operator=(IndentScope const &) = delete;
        private:
          PvlContainer &m_container;
          int m_by;
      };

      /**
       * Lends a nested group or object its parent's indent and formatter and,
       * when given, a format template; afterwards the block has no formatter,
       * indent 0 and the template it had before.
       */
      class BlockLoan {
        public:
          BlockLoan(PvlContainer &block, int indent, PvlFormat *format, PvlContainer *lent);
          ~BlockLoan();
          BlockLoan(BlockLoan const &) = delete;
          BlockLoan &operator=(BlockLoan const &) = delete;
        private:
          PvlContainer &m_block;
          PvlContainer *m_before;
      };

      static std::ostream &writeKeywords(std::ostream &os, PvlContainer &container,
                                         PvlFormat &format, std::string const &eol);
      static void mergeTemplate(PvlContainer const &source, PvlContainer &keywords,
                                PvlObject *blocks, std::string const &missingBefore,
                                std::string const &missingAfter, char const *sourceName);
      static bool sameName(PvlContainer const &a, PvlContainer const &b);
      //! Asks for the memory of a block's name keyword ahead of its use.
      static void prefetchName(PvlContainer const &block) { __builtin_prefetch(block.p_name.p_body); }
      //! Whether a container's keyword list is its own, shared with no copy.
      static bool ownsKeywords(PvlContainer const &container) {
        return container.p_keywords.isEmpty() || container.p_keywords.isDetached();
      }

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

  std::ostream &operator<<(std::ostream &os, PvlContainer &container);
}

#endif
