#include "UserInterface.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

#include <unistd.h>

#include "Filename.h"
#include "Gui.h"
#include "iException.h"
#include "OrvaParameterData.h"
#include "Preference.h"
#include "ProgramLauncher.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "ShellWord.h"
#include "TextFile.h"

using std::string;
using std::vector;

namespace Orva {

  namespace {
    //! The reserved options in their fixed order ("-PID" last: it is not offered as a choice).
    char const *const c_reservedOptions[] = {
      "-GUI", "-NOGUI", "-BATCHLIST", "-LAST", "-RESTORE", "-WEBHELP", "-HELP",
      "-ERRLIST", "-ONERROR", "-SAVE", "-INFO", "-PREFERENCE", "-LOG", "-VERBOSE", "-PID"
    };
    int const c_reservedCount = sizeof(c_reservedOptions) / sizeof(c_reservedOptions[0]);

    //! Whether a text reads as true by the model's boolean words.
    bool isTrueWord(string const &text) {
      string up = iString::UpCase(text);
      return up == "YES" || up == "TRUE" || up == "Y" || up == "T";
    }

    //! Whether every byte of the file is a byte that PVL text may hold.
    bool isWholeText(string const &file) {
      std::ifstream in(file.c_str(), std::ios::binary);
      if (!in) return false;
      char buffer[65536];
      while (in) {
        in.read(buffer, sizeof(buffer));
        std::streamsize n = in.gcount();
        for (std::streamsize i = 0; i < n; i++) {
          unsigned char c = static_cast<unsigned char>(buffer[i]);
          if (!((c >= 0x20 && c <= 0x7E) || c == '\t' || c == '\r' || c == '\n')) return false;
        }
      }
      return !in.bad();
    }
  }


  /**
   * Builds the model from the program description and reads the command
   * line. "-HELP" and "-WEBHELP" end the process in here; every other
   * problem leaves as an iException.
   */
  UserInterface::UserInterface(std::string const &xmlfile, int &argc, char *argv[])
      : OrvaAml(xmlfile), p_parentProcessId(0), p_abortOnError(true),
        p_interactive(false), p_infoRequested(false), p_window(nullptr),
        p_lastUsed(false), p_restoreUsed(false) {

    // The user's own directories; a failure here is of no consequence.
    char const *userDirs[] = {"$HOME/.Orva", "$HOME/.Orva/history"};
    for (char const *dir : userDirs) {
      try {
        Filename name(dir);
        if (!name.Exists()) name.MakeDirectory();
      }
      catch (iException &) {
        iException::Clear();
      }
    }

    LoadCommandLine(argc, argv);

    if (p_interactive) {
      Gui::checkX11();
      p_window = Gui::Create(*this, argc, argv);
    }
  }


  UserInterface::~UserInterface() {
    delete p_window;
    p_window = nullptr;
  }


  /**
   * Reads the whole command line: "-LAST" first, so that the parameters
   * given on the command line replace what the history supplies, then every
   * item in order, then the checks on the combination of options.
   */
  void UserInterface::LoadCommandLine(int argc, char **argv) {
    if (argc < 1 || !argv || !argv[0]) {
      throw iException::Message(iException::ProgrammerError,
          "The command line holds no program path", "UserInterface", __LINE__);
    }
    p_programPath = argv[0];

    if (argc == 1 && Filename(p_programPath).Name() != "unitTest") p_interactive = true;

    p_commandWords.clear();
    for (int i = 0; i < argc; i++) p_commandWords.push_back(argv[i]);

    // First pass: only the complete word "-LAST".
    for (unsigned int pos = 1; pos < p_commandWords.size(); pos++) {
      string name;
      vector<string> values;
      GetNextParameter(pos, name, values);
      if (iString::UpCase(name) == "-LAST") {
        EvaluateOption("-LAST", "");
        break;
      }
    }

    // Second pass: every item in order.
    for (unsigned int pos = 1; pos < p_commandWords.size(); pos++) {
      string name;
      vector<string> values;
      GetNextParameter(pos, name, values);

      if (!name.empty() && name[0] == '-') {
        name = iString::UpCase(name);
        if (name == "-LAST") continue;

        if (values.size() > 1) {
          throw iException::Message(iException::UserError,
              "Invalid value for reserve parameter [" + name + "]", "UserInterface", __LINE__);
        }

        int match = -1;
        for (int o = 0; o < c_reservedCount; o++) {
          string option = c_reservedOptions[o];
          if (option.compare(0, name.size(), name) != 0 || name.size() > option.size()) continue;
          if (match >= 0) {
            throw iException::Message(iException::UserError,
                "Ambiguous Reserve Parameter [" + name + "]. Please clarify.",
                "UserInterface", __LINE__);
          }
          match = o;
        }
        if (match < 0) {
          string choices;
          for (int o = 0; o < c_reservedCount; o++) {
            if (string(c_reservedOptions[o]) == "-PID") continue;
            if (!choices.empty()) choices += ",";
            choices += c_reservedOptions[o];
          }
          throw iException::Message(iException::UserError,
              "Invalid Reserve Parameter Option [" + name + "]. Choices are " +
              " [" + choices + "]", "UserInterface", __LINE__);
        }

        string value = values.empty() ? string() : values[0];
        EvaluateOption(c_reservedOptions[match], value);
        continue;
      }

      try {
        Clear(name);
        PutAsString(name, values);
      }
      catch (iException &) {
        throw iException::Message(iException::UserError, "Invalid command line",
                                  "UserInterface", __LINE__);
      }
    }

    if (!p_batchList.empty() &&
        (p_interactive || !p_saveHistoryFile.empty() || p_restoreUsed || p_lastUsed)) {
      throw iException::Message(iException::SystemError,
          "-BATCHLIST cannot be used with -GUI, -SAVE, -RESTORE, or -LAST",
          "UserInterface", __LINE__);
    }
    if (p_batchList.empty() && (!p_abortOnError || !p_errorListFile.empty())) {
      throw iException::Message(iException::SystemError,
          "-ERRLIST and -ONERROR=continue cannot be used without  the -BATCHLIST option",
          "UserInterface", __LINE__);
    }

    // The error list of this run starts empty. Only now that the options
    // have been accepted is an earlier list removed.
    if (!p_errorListFile.empty()) {
      Filename errorList(p_errorListFile);
      if (errorList.Exists()) ::unlink(errorList.Expanded().c_str());
    }
  }


  /**
   * Reads the command-line item that starts at the word at curPos: its name
   * and its values. Leaves curPos on the last word the item used.
   */
  void UserInterface::GetNextParameter(unsigned int &curPos, std::string &name,
                                       std::vector<std::string> &value) {
    string word = p_commandWords[curPos];
    size_t const count = p_commandWords.size();
    iString text;

    string::size_type equals = word.find('=');
    if (equals == string::npos) {
      if (static_cast<size_t>(curPos) + 2 < count && string(p_commandWords[curPos + 1]) == "=") {
        text = p_commandWords[curPos + 2];
        curPos += 2;
      }
      name = word;
    }
    else if (equals == word.size() - 1) {
      name = word.substr(0, equals);
      if (static_cast<size_t>(curPos) + 1 < count) text = p_commandWords[curPos + 1];
      curPos += 1;
    }
    else if (equals == 0) {
      throw iException::Message(iException::UserError, "Unknown parameter [" + word + "]",
                                "UserInterface", __LINE__);
    }
    else {
      name = word.substr(0, equals);
      text = word.substr(equals + 1);
    }

    text.Trim(" ");
    value.clear();
    if (text.empty()) return;

    if (text[0] == '(') {
      value = ReadArray(text);
      return;
    }

    // A single value may begin with "(" when it is written "\(" (and with
    // "\(" when it is written "\\(").
    if (text.compare(0, 2, "\\(") == 0 || text.compare(0, 3, "\\\\(") == 0) text.erase(0, 1);
    value.push_back(text);
  }


  /**
   * Parses an array value: "(" elements separated by "," ")", with double or
   * single quotes grouping characters and a backslash taking the next
   * character as it is. Blanks before an element and after its last
   * character are dropped.
   */
  std::vector<std::string> UserInterface::ReadArray(iString arrayString) {
    auto invalid = [&arrayString](int line) {
      return iException::Message(iException::UserError,
          "Invalid array format [" + arrayString + "]", "UserInterface", line);
    };

    if (arrayString.empty() || arrayString[0] != '(') throw invalid(__LINE__);

    vector<string> result;
    string element;
    string blanks;            // blanks inside an element, kept once more text follows
    bool inDoubleQuotes = false;
    bool inSingleQuotes = false;
    bool closed = false;
    bool started = false;

    for (size_t i = 1; i < arrayString.size(); i++) {
      char c = arrayString[i];

      if (c == '\\') {
        if (i + 1 >= arrayString.size()) throw invalid(__LINE__);
        // An escaped character does not start the element: blanks right
        // after it are still leading blanks.
        element += blanks;
        blanks.clear();
        element += arrayString[++i];
        continue;
      }
      if (inDoubleQuotes) {
        if (c == '"') inDoubleQuotes = false;
        else element += c;
        continue;
      }
      if (inSingleQuotes) {
        if (c == '\'') inSingleQuotes = false;
        else element += c;
        continue;
      }
      if (closed) throw invalid(__LINE__);

      if (c == ' ') {
        if (started) blanks += c;
        continue;
      }
      if (c == ',' || c == ')') {
        result.push_back(element);
        element.clear();
        blanks.clear();
        started = false;
        if (c == ')') closed = true;
        continue;
      }

      element += blanks;
      blanks.clear();
      started = true;
      if (c == '"') inDoubleQuotes = true;
      else if (c == '\'') inSingleQuotes = true;
      else element += c;
    }

    if (!closed || !element.empty()) throw invalid(__LINE__);
    return result;
  }


  //! Carries out one reserved option, given by its full name, with its value.
  void UserInterface::EvaluateOption(std::string name, std::string value) {
    if (name == "-GUI") {
      p_interactive = true;
    }
    else if (name == "-NOGUI") {
      p_interactive = false;
    }
    else if (name == "-BATCHLIST") {
      LoadBatchList(value);
    }
    else if (name == "-LAST") {
      PvlGroup const &ui = Preference::Preferences().FindGroup("UserInterface", PvlObject::Traverse);
      string file = string(ui.FindKeyword("HistoryPath")[0]) + "/" +
                    Filename(p_programPath).Name() + ".par";
      LoadHistory(file);
      p_lastUsed = true;
    }
    else if (name == "-RESTORE") {
      LoadHistory(value);
      p_restoreUsed = true;
    }
    else if (name == "-WEBHELP") {
      openWebHelp();
      std::exit(0);
    }
    else if (name == "-HELP") {
      if (value.empty()) printParameterSummary();
      else printParameterHelp(value);
      std::cout.flush();
      std::exit(0);
    }
    else if (name == "-INFO") {
      p_infoRequested = true;
      if (!value.empty()) p_infoFileName = value;
    }
    else if (name == "-PID") {
      p_parentProcessId = iString(value).ToInteger();
    }
    else if (name == "-ERRLIST") {
      if (value.empty()) {
        throw iException::Message(iException::UserError, "-ERRLIST expects a file name",
                                  "UserInterface", __LINE__);
      }
      // An existing list is removed once the whole command line has been
      // accepted (LoadCommandLine), not before.
      p_errorListFile = value;
    }
    else if (name == "-ONERROR") {
      string up = iString::UpCase(value);
      if (up == "CONTINUE") {
        p_abortOnError = false;
      }
      else if (up == "ABORT") {
        p_abortOnError = true;
      }
      else {
        throw iException::Message(iException::UserError,
            "[" + value + "] is an invalid value for -ONERROR, options are ABORT or CONTINUE",
            "UserInterface", __LINE__);
      }
    }
    else if (name == "-SAVE") {
      p_saveHistoryFile = value.empty() ? ProgramName() + ".par" : value;
    }
    else if (name == "-PREFERENCE") {
      Preference::Preferences().Load(value);
    }
    else if (name == "-LOG") {
      PvlGroup &log = Preference::Preferences().FindGroup("SessionLog");
      log.FindKeyword("FileOutput").SetValue("On");
      if (!value.empty()) log.FindKeyword("FileName").SetValue(value);
    }
    else if (name == "-VERBOSE") {
      PvlGroup &log = Preference::Preferences().FindGroup("SessionLog");
      log.FindKeyword("TerminalOutput").SetValue("On");
    }

    if (p_parentProcessId >= 1 && p_interactive) {
      throw iException::Message(iException::SystemError,
          "-GUI and -PID are incompatible arguments", "UserInterface", __LINE__);
    }
  }


  // ------------------------------------------------------------ batch list

  /**
   * Reads the batch list: one row per line, columns separated by blanks,
   * tabs or commas, quotes keeping blanks and tabs inside a column.
   */
  void UserInterface::LoadBatchList(std::string file) {
    TextFile list;
    try {
      list.Open(file, "input", "");
    }
    catch (iException &) {
      throw iException::Message(iException::UserError,
          "The batchlist file [" + file + "] could not be opened", "UserInterface", __LINE__);
    }

    int lines = list.LineCount();
    p_batchList.assign(lines > 0 ? lines : 0, vector<string>());

    for (int row = 0; row < lines; row++) {
      string line;
      list.GetLine(line);   // false for a last line without its line end, which is kept

      iString text(line);
      text.Replace("\t", " ", true);
      text.Compress();
      text.Trim(" ");
      text.Replace(" ,", ",", true);
      text.Replace(", ", ",", true);
      text.Replace(" ", ",", true);

      while (true) {
        iString column = text.Token(",");
        if (column.empty()) break;
        column.Remove("\"'");
        p_batchList[row].push_back(column);
      }

      if (row > 0 && p_batchList[row].size() != p_batchList[row - 1].size()) {
        throw iException::Message(iException::UserError,
            "The number of columns must be constant in batchlist", "UserInterface", __LINE__);
      }
    }

    if (p_batchList.empty()) {
      throw iException::Message(iException::UserError,
          "The list file [" + file + "] does not contain any data", "UserInterface", __LINE__);
    }
  }


  /**
   * Makes the model hold the command line of one batch row, with the column
   * references $1 to $9 replaced by the row's columns, prints that command
   * line and verifies all parameters.
   */
  void UserInterface::SetBatchList(int row) {
    if (row < 0 || row >= BatchListRowCount()) {
      throw iException::Message(iException::ProgrammerError,
          "Batch list row [" + iString(row) + "] does not exist", "UserInterface", __LINE__);
    }
    vector<string> const &columns = p_batchList[row];

    for (int g = 0; g < NumGroups(); g++) {
      for (int p = 0; p < NumParams(g); p++) Clear(ParamName(g, p));
    }

    std::cout << p_programPath << " ";

    for (unsigned int pos = 1; pos < p_commandWords.size(); pos++) {
      string name;
      vector<string> values;
      try {
        GetNextParameter(pos, name, values);
      }
      catch (iException &) {
        throw iException::Message(iException::UserError, "Invalid command line",
                                  "UserInterface", __LINE__);
      }
      if (!name.empty() && name[0] == '-') continue;

      for (string &value : values) {
        string replaced;
        for (size_t i = 0; i < value.size(); i++) {
          char c = value[i];
          if (c == '$' && i + 1 < value.size() && value[i + 1] >= '0' && value[i + 1] <= '9') {
            int column = value[i + 1] - '0';
            if (column < 1 || column > static_cast<int>(columns.size())) {
              throw iException::Message(iException::UserError,
                  "Parameter [" + name + "] refers to column [$" + iString(column) +
                  "], which batchlist row [" + iString(row + 1) + "] does not have",
                  "UserInterface", __LINE__);
            }
            replaced += columns[column - 1];
            i++;
          }
          else {
            replaced += c;
          }
        }
        value = replaced;
      }

      PutAsString(name, values);

      std::cout << name;
      if (values.size() == 1) {
        std::cout << "=" << values[0] << " ";
      }
      else if (values.size() > 1) {
        std::cout << "=(";
        for (size_t v = 0; v < values.size(); v++) {
          if (v > 0) std::cout << ",";
          std::cout << values[v];
        }
        std::cout << ") ";
      }
    }
    std::cout << std::endl;

    VerifyAll();
  }


  //! Appends one batch row to the error list, when "-ERRLIST" was given.
  void UserInterface::SetErrorList(int row) {
    if (p_errorListFile.empty()) return;
    if (row < 0 || row >= BatchListRowCount()) {
      throw iException::Message(iException::ProgrammerError,
          "Batch list row [" + iString(row) + "] does not exist", "UserInterface", __LINE__);
    }

    std::ofstream out(Filename(p_errorListFile).Expanded().c_str(), std::ios::out | std::ios::app);
    if (out) {
      for (string const &column : p_batchList[row]) out << column << " ";
      out << "\n";
      out.close();
    }
    if (!out) {
      throw iException::Message(iException::UserError,
          "Unable to create error list [" + p_errorListFile +
          "] Disk may be full or directory permissions not writeable", "UserInterface", __LINE__);
    }
  }


  // ---------------------------------------------------------- history file

  /**
   * Appends this run's parameters to the history file (or the "-SAVE" file),
   * dropping the oldest entries beyond the preferred length. A history file
   * that cannot be read whole is left as it is, and the run goes on without
   * its entry.
   */
  void UserInterface::SaveHistory() {
    PvlGroup const &ui = Preference::Preferences().FindGroup("UserInterface", PvlObject::Traverse);
    if (string(ui.FindKeyword("HistoryRecording")[0]) == "Off") return;

    string file = string(ui.FindKeyword("HistoryPath")[0]) + "/" + ProgramName() + ".par";
    if (!p_saveHistoryFile.empty()) file = p_saveHistoryFile;

    Pvl entry;
    CommandLine(entry);

    Filename name(file);
    string expanded = name.Expanded();
    Pvl history;
    if (name.Exists()) {
      // The reader stops quietly at bytes that are no PVL text; rewriting
      // what it got would lose the rest of the file.
      if (!isWholeText(expanded)) return;
      try {
        history.Read(expanded);
      }
      catch (iException &) {
        iException::Clear();
        return;
      }
    }

    history.AddGroup(entry.FindGroup("UserParameters"));
    while (history.Groups() > iString(ui.FindKeyword("HistoryLength")[0]).ToInteger()) {
      history.DeleteGroup("UserParameters");
    }

    try {
      history.Write(expanded);
    }
    catch (iException &) {
      iException::Clear();
    }
  }


  /**
   * Applies the newest entry of a history file: the last top-level group
   * "UserParameters", or else the last group of the newest object named
   * after the program (the form of a run's history entry).
   */
  void UserInterface::LoadHistory(std::string file) {
    Filename name(file);
    if (!name.Exists()) {
      throw iException::Message(iException::UserError,
          "The history file [" + file + "] does not exist", "UserInterface", __LINE__);
    }

    auto corrupt = [&file](int line) {
      return iException::Message(iException::UserError,
          "The history file [" + file + "] is corrupt, please fix or delete this file",
          "UserInterface", line);
    };

    try {
      Pvl lab(name.Expanded());

      if (lab.Groups() > 0 && lab.Group(lab.Groups() - 1).IsNamed("UserParameters")) {
        PvlGroup const &up = lab.Group(lab.Groups() - 1);
        for (int k = 0; k < up.Keywords(); k++) {
          PvlKeyword const &key = up[k];
          string paramName = key.Name();
          vector<string> values;
          for (int v = 0; v < key.Size(); v++) values.push_back(key[v]);

          OrvaParameterData const *param = ReturnParam(paramName);
          if (values.size() == 1 && values[0] == param->internalDefault) continue;
          if (values == param->defaultValues) continue;
          PutAsString(paramName, values);
        }
        return;
      }

      for (int o = lab.Objects() - 1; o >= 0; o--) {
        PvlObject const &object = lab.Object(o);
        if (!object.IsNamed(ProgramName()) || object.Groups() == 0) continue;
        PvlGroup const &up = object.Group(object.Groups() - 1);
        if (up.IsNamed("UserParameters")) {
          for (int k = 0; k < up.Keywords(); k++) {
            PvlKeyword const &key = up[k];
            if (key.Size() < 1) throw corrupt(__LINE__);
            PutAsString(key.Name(), string(key[0]));
          }
        }
        return;
      }
    }
    catch (iException &) {
      throw corrupt(__LINE__);
    }
    catch (...) {
      throw corrupt(__LINE__);
    }
  }


  // ------------------------------------------------------------------ help

  //! "-HELP" without a value: every parameter with its default.
  void UserInterface::printParameterSummary() {
    Pvl params;
    params.SetTerminator("");
    for (int g = 0; g < NumGroups(); g++) {
      for (int p = 0; p < NumParams(g); p++) {
        PvlKeyword key(ParamName(g, p));
        if (ParamListSize(g, p) > 0) {
          string def = ParamDefault(g, p);
          for (int o = 0; o < ParamListSize(g, p); o++) {
            string option = ParamListValue(g, p, o);
            key.AddValue(option == def ? "*" + option : option);
          }
        }
        else {
          key.SetValue(ParamDefault(g, p));
        }
        params.AddKeyword(key);
      }
    }
    std::cout << params;
  }


  //! "-HELP" with a value: everything the description says about that parameter.
  void UserInterface::printParameterHelp(std::string const &name) {
    for (int g = 0; g < NumGroups(); g++) {
      for (int p = 0; p < NumParams(g); p++) {
        if (ParamName(g, p) != name) continue;

        Pvl help;
        help.SetTerminator("");
        help.AddKeyword(PvlKeyword("ParameterName", name));
        help.AddKeyword(PvlKeyword("Brief", ParamBrief(g, p)));
        help.AddKeyword(PvlKeyword("Type", ParamType(g, p)));
        if (!PixelType(g, p).empty()) help.AddKeyword(PvlKeyword("PixelType", PixelType(g, p)));
        if (!ParamInternalDefault(g, p).empty()) {
          help.AddKeyword(PvlKeyword("InternalDefault", ParamInternalDefault(g, p)));
        }
        else {
          help.AddKeyword(PvlKeyword("Default", ParamDefault(g, p)));
        }

        if (!ParamMinimum(g, p).empty()) {
          help.AddKeyword(PvlKeyword(isTrueWord(ParamMinimumInclusive(g, p)) ?
                                     "GreaterThanOrEqual" : "GreaterThan", ParamMinimum(g, p)));
        }
        if (!ParamMaximum(g, p).empty()) {
          help.AddKeyword(PvlKeyword(isTrueWord(ParamMaximumInclusive(g, p)) ?
                                     "LessThanOrEqual" : "LessThan", ParamMaximum(g, p)));
        }

        struct NameList {
          char const *keyword;
          int size;
          std::string (OrvaAml::*item)(int const &, int const &, int const &) const;
        };
        NameList const lists[] = {
          {"LessThan", ParamLessThanSize(g, p), &OrvaAml::ParamLessThan},
          {"LessThanOrEqual", ParamLessThanOrEqualSize(g, p), &OrvaAml::ParamLessThanOrEqual},
          {"NotEqual", ParamNotEqualSize(g, p), &OrvaAml::ParamNotEqual},
          {"GreaterThan", ParamGreaterThanSize(g, p), &OrvaAml::ParamGreaterThan},
          {"GreaterThanOrEqual", ParamGreaterThanOrEqualSize(g, p),
           &OrvaAml::ParamGreaterThanOrEqual},
          {"Inclusions", ParamIncludeSize(g, p), &OrvaAml::ParamInclude},
          {"Exclusions", ParamExcludeSize(g, p), &OrvaAml::ParamExclude},
        };
        for (NameList const &list : lists) {
          if (list.size <= 0) continue;
          PvlKeyword key(list.keyword);
          for (int i = 0; i < list.size; i++) key.AddValue((this->*list.item)(g, p, i));
          help.AddKeyword(key);
        }

        if (!ParamOdd(g, p).empty()) help.AddKeyword(PvlKeyword("Odd", ParamOdd(g, p)));

        for (int o = 0; o < ParamListSize(g, p); o++) {
          PvlGroup option(ParamListValue(g, p, o));
          option.AddKeyword(PvlKeyword("Brief", ParamListBrief(g, p, o)));
          if (ParamListIncludeSize(g, p, o) > 0) {
            PvlKeyword key("Inclusions");
            for (int i = 0; i < ParamListIncludeSize(g, p, o); i++) {
              key.AddValue(ParamListInclude(g, p, o, i));
            }
            option.AddKeyword(key);
          }
          if (ParamListExcludeSize(g, p, o) > 0) {
            PvlKeyword key("Exclusions");
            for (int i = 0; i < ParamListExcludeSize(g, p, o); i++) {
              key.AddValue(ParamListExclude(g, p, o, i));
            }
            option.AddKeyword(key);
          }
          help.AddGroup(option);
        }

        std::cout << help;
      }
    }
  }


  /**
   * "-WEBHELP": starts the preferred help browser on the program's page.
   * The installation variable is left for the shell to expand; the program
   * name is passed as quoted text, so no name can run a command.
   */
  void UserInterface::openWebHelp() {
    PvlGroup const &ui = Preference::Preferences().FindGroup("UserInterface");
    string browser = ui.FindKeyword("GuiHelpBrowser")[0];
    string program = Filename(p_programPath).Name();
    string command = browser + " \"$ZEZUZODU\"/doc/Application/presentation/Tabbed/" +
                     shellWord(program) + "/" + shellWord(program) + ".html";
    ProgramLauncher::RunSystemCommand(command);
  }
}
