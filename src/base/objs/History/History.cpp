#include "History.h"

#include <cstring>
#include <sstream>

#include "Application.h"
#include "iException.h"
#include "PvlObject.h"

namespace Orva {

  //! An empty history of that name; its entries are written without a terminator line.
  History::History(std::string const &name) : Blob(name, "History") {
    p_history.SetTerminator("");
  }

  /**
   * The history of that name read from file. A file without such a history
   * gives an empty one; a file that cannot be opened or whose label cannot
   * be read raises the blob's error.
   */
  History::History(std::string const &name, std::string const &file) : Blob(name, "History") {
    Blob::Read(file);
  }

  History::~History() {
  }

  /**
   * Reads the history as any blob is read. A history that is missing or
   * cannot be read is no error: the blob keeps what it held before and the
   * thread's error list is emptied.
   */
  void History::Read(Pvl const &label, std::istream &stream) {
    Blob before(*this);
    try {
      Blob::Read(label, stream);
    }
    catch (iException &) {
      Blob::operator=(before);
      iException::Clear();
    }
  }

  //! Appends a copy of obj as the last entry.
  //! Appends the entry of the running program, as its Application describes it.
  void History::AddEntry() {
    if (!iApp) {
      throw iException::Message(iException::ProgrammerError,
          "A history entry of the running program needs an Application object", "History",
          __LINE__);
    }
    PvlObject entry = iApp->History();
    AddEntry(entry);
  }

  void History::AddEntry(PvlObject &obj) {
    p_history.AddObject(obj);
  }

  /**
   * Appends the text of the entries to the bytes held, after one newline
   * when there are any.
   */
  void History::WriteInit() {
    std::ostringstream text;
    text << p_history;
    AppendText(text.str(), "History");
  }

  /**
   * All stored entries, parsed from the bytes. A history read from a file
   * writes its entries with a terminator line after them, and later runs
   * append theirs behind it, so reading goes on past every terminator.
   */
  Pvl History::ReturnHist() {
    return TextAsPvl(true);
  }
}
