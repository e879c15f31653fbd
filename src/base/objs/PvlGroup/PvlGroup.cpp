#include "PvlGroup.h"

#include <istream>
#include <ostream>

#include "iException.h"
#include "PvlFormat.h"
#include "PvlReading.h"
#include "PvlStatementKind.h"
#include "PvlTextSink.h"

namespace Orva {

  using PvlReading::joinValues;
  using PvlReading::putBack;
  using PvlReading::tellPosition;


  //! A group with the empty name.
  PvlGroup::PvlGroup() : PvlContainer("Group", "") {
  }


  PvlGroup::PvlGroup(std::string const &name) : PvlContainer("Group", name) {
  }


  PvlGroup::PvlGroup(PvlGroup const &other) : PvlContainer(other) {
  }


  PvlGroup &PvlGroup::operator=(PvlGroup const &other) {
    PvlContainer::operator=(other);
    return *this;
  }


  /**
   * Reads one group block, from its Group statement to its End_Group, adding
   * its keywords to the group.
   */
  std::istream &operator>>(std::istream &is, PvlGroup &result) {
    PvlGroup::readBlock(is, result, nullptr, std::streampos(-1));
    return is;
  }


  /**
   * Reads a group block into the group. A caller that has already read the
   * opening statement from a good stream, which now stands just after it,
   * passes it in with the position where it began, instead of reading it
   * again: the same bytes from the same state would read the same way.
   */
  void PvlGroup::readBlock(std::istream &is, PvlGroup &result, PvlKeyword *given,
                           std::streampos givenStart) {
    std::streampos start = given ? givenStart : tellPosition(is);
    PvlKeyword read;
    if (!given) is >> read;
    PvlKeyword &opening = given ? *given : read;

    if (pvlStatementKind(opening) != PvlStatementKind::Group) {
      putBack(is, start);
      throw iException::Message(iException::PvlError,
          "Expected keyword named [Group], found keyword named [" + opening.Name() + "]",
          "PvlGroup", __LINE__);
    }
    if (opening.Size() != 1) {
      putBack(is, start);
      throw iException::Message(iException::PvlError,
          "Expected a single value for group name, found [(" + joinValues(opening) + ")]",
          "PvlGroup", __LINE__);
    }

    result.takeOpening("Group", opening);

    PvlKeyword statement;
    PvlStatementKind kind = PvlStatementKind::Other;
    std::streampos statementStart;
    do {
      statementStart = tellPosition(is);
      is >> statement;
      kind = pvlStatementKind(statement);
      if (!is.good() || kind == PvlStatementKind::EndGroup) break;
      if (kind == PvlStatementKind::Group || kind == PvlStatementKind::Object ||
          kind == PvlStatementKind::EndObject) {
        putBack(is, statementStart);
        throw iException::Message(iException::PvlError,
            "Unexpected [" + statement.Name() + "] in Group [" + result.Name() + "]",
            "PvlGroup", __LINE__);
      }
      result.appendRead(statement);
    } while (true);

    if (kind != PvlStatementKind::EndGroup) {
      putBack(is, statementStart);
      throw iException::Message(iException::PvlError,
          "Group [" + result.Name() + "] EndGroup not found before end of file",
          "PvlGroup", __LINE__);
    }
  }


  /**
   * Validates a group against this template group: a group without keywords
   * is an error; otherwise its keywords are validated and the ones the
   * template accounts for removed.
   */
  void PvlGroup::ValidateGroup(PvlGroup &pPvlGrp) const {
    if (pPvlGrp.Keywords() == 0) {
      throw iException::Message(iException::UserError,
          "Group \"" + pPvlGrp.Name() + "\" has no Keywords\n", "PvlGroup", __LINE__);
    }
    ValidateAllKeywords(pPvlGrp);
  }


  /**
   * Writes a group: the comments of its format template, its opening line
   * (with the group's own comments above it), its keywords indented by two
   * more blanks, and its end line, after which no line end follows.
   */
  std::ostream &operator<<(std::ostream &os, PvlGroup &group) {
    if (PvlTextSink::collects(os)) {
      return PvlTextSink::writeTo(os, [&group](std::ostream &out) { out << group; });
    }

    PvlContainer::WriteScope scope(group);
    std::string const &eol = scope.eol();
    PvlContainer &container = group;
    PvlKeyword &nameKeyword = container.p_name;

    if (group.HasFormatTemplate()) {
      PvlContainer &format = group.FormatTemplate();
      for (int i = 0; i < format.Comments(); i++) {
        nameKeyword.WriteSpaces(os, group.Indent());
        os << format.Comment(i) << eol;
      }
    }

    PvlTextSink::writeOpening(os, nameKeyword, eol);
    {
      PvlContainer::IndentScope inner(group, 2);
      if (group.Keywords() > 0) {
        PvlContainer::writeKeywords(os, container, scope.format(), eol);
        PvlTextSink::put(os, eol);
      }
    }
    PvlTextSink::writeEnd(os, nameKeyword, group.Indent(), scope.format(), "End_Group");
    return os;
  }
}
