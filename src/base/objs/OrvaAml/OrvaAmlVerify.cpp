// Verification of the parameters' values against their declarations.
#include "OrvaAml.h"

#include <memory>

#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "Filename.h"
#include "iException.h"
#include "Message.h"
#include "OrvaAmlInternal.h"
#include "OrvaXMLApplication.h"
#include "OrvaXMLHandler.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace XERCES_CPP_NAMESPACE;

namespace Orva {
  using namespace OrvaAmlInternal;

  // ---------------------------------------------------------------------
  // Verification

  /**
   * Checks one parameter against its declaration: its values (or, when none
   * were entered, its defaults) convert to its type, an existing output file
   * may be overwritten, the values name a list choice, respect the minimum
   * and maximum, and are odd where required. The first failure is raised.
   */
  void OrvaAml::Verify(OrvaParameterData const *param) {
    // The pointer is dereferenced unchecked, so callers must pass a real parameter; VerifyAll
    // passes the address of each element of its groups.
    OrvaParameterData const &p = *param;

    // Conversion of the entered values, else of the defaults.
    bool entered = !p.values.empty();
    // With neither values nor defaults this loop makes no pass, so a missing value is no failure
    // here; VerifyAll decides that later. Types without a branch below, such as string or combo,
    // get no conversion check.
    for (std::string const &value : texts(p)) {
      if (p.type == "integer") {
        try {
          // The converted number is discarded; the call matters only for the exception it raises
          // on bad text. The limit and odd tests further down convert the same text again outside
          // any try block and rely on this pass having succeeded.
          iString(value).ToInteger();
        }
        catch (iException &) {
          std::string msg = entered ?
              "Unable to convert [" + value + "] to an integer, parameter [" + p.name + "]." :
              "Unable to convert default [" + value + "] to an integer, parameter [" +
                  p.name + "].";
          // The error kind follows the source of the text: an entered value is the user's error,
          // while a default comes from the program's description and is the programmer's.
          throw iException::Message(entered ? iException::UserError :
                                              iException::ProgrammerError,
                                    msg, "OrvaAml", __LINE__);
        }
      }
      else if (p.type == "double") {
        try {
          iString(value).ToDouble();
        }
        catch (iException &) {
          std::string msg = entered ?
              "Unable to convert [" + value + "] to a double, parameter [" + p.name + "]." :
              "Unable to convert default [" + value + "] to a double, parameter [" +
                  p.name + "].";
          throw iException::Message(entered ? iException::UserError :
                                              iException::ProgrammerError,
                                    msg, "OrvaAml", __LINE__);
        }
      }
      else if (p.type == "boolean") {
        try {
          StringToBool(iString::UpCase(value));
        }
        catch (iException &) {
          std::string msg = entered ?
              "Illegal value for [" + p.name + "], [" + value + "]." :
              "Illegal default value for [" + p.name + "], [" + value + "].";
          throw userError(msg, __LINE__);
        }
      }
      else if (p.type == "filename") {
        Filename file(value);
        std::string expanded = file.Expanded();
        // Only a file that already exists and is declared as output goes to the preference check.
        // A missing input file passes here without an error.
        if (file.Exists() && p.fileMode == "output") {
          CheckFilenamePreference(expanded, p.name);
        }
      }
    }

    // List choices, for entered values only.
    if (!p.listOptions.empty()) {
      // Defaults are not compared with the choices, so a default that names no choice passes this
      // block.
      for (std::string const &entry : p.values) {
        std::string value = iString::UpCase(entry);
        bool exact = false;
        int partials = 0;
        // Every choice is visited even after an exact match, because a second equal choice has to
        // be detected and the partial matches have to be counted.
        for (OrvaListOptionData const &o : p.listOptions) {
          std::string choice = iString::UpCase(o.value);
          if (choice == value) {
            // Choices are compared in upper case, so two that differ only in case count as
            // duplicates. The clash is noticed only when an entered value names them.
            if (exact) {
              std::string msg = "Duplicate list options [" + o.value + "] in parameter [" +
                                p.name + "].";
              throw programmerError(msg, __LINE__);
            }
            exact = true;
          }
          else {
            // Comparing over the shorter length accepts a prefix in either direction. For the
            // value BI, the choices BILINEAR and BICUBIC both match over n = 2, giving partials =
            // 2, while NEAREST does not match.
            size_t n = std::min(choice.size(), value.size());
            if (choice.compare(0, n, value, 0, n) == 0) partials++;
          }
        }
        // An exact match wins over any number of partial ones: with the choices MAP, MAPS and
        // MAPPER, the value MAP gives partials = 2 but is still accepted. Past this line, only a
        // single partial match is accepted.
        if (exact) continue;
        if (partials == 0) {
          std::string choices;
          for (unsigned int i = 0; i < p.listOptions.size(); i++) {
            if (i > 0) choices += ", ";
            choices += p.listOptions[i].value;
          }
          std::string msg = "Value of [" + p.name + "] must be one of [" + choices + "].";
          throw userError(msg, __LINE__);
        }
        if (partials > 1) {
          std::string msg = "Value of [" + p.name + "] does not match a list option uniquely.";
          throw programmerError(msg, __LINE__);
        }
      }
    }

    // Minimum and maximum, for the entered values, else the defaults.
    bool isInteger = (p.type == "integer");
    bool isNumber = isInteger || p.type == "double";
    // An empty minimum means no lower limit, and limits declared on a type that is not numeric are
    // ignored.
    if (isNumber && !p.minimum.empty()) {
      std::string inclusive = p.minimumInclusive;
      for (std::string const &value : texts(p)) {
        bool below, atOrBelow;
        if (isInteger) {
          // Integers are compared as int and not through double. The limit must therefore itself
          // convert to an integer; if it does not, the conversion's exception leaves this method
          // without the parameter's name added.
          int limit = iString(p.minimum).ToInteger();
          int v = iString(value).ToInteger();
          below = v < limit;
          atOrBelow = v <= limit;
        }
        else {
          double limit = iString(p.minimum).ToDouble();
          double v = iString(value).ToDouble();
          below = v < limit;
          atOrBelow = v <= limit;
        }
        // Exactly one of the two tests applies, depending on the inclusive flag. With minimum 0
        // and value 0, below is false and atOrBelow is true, so the value passes when the limit is
        // inclusive and fails when it is not.
        if (StringToBool(inclusive) && below) {
          std::string msg = "Parameter [" + p.name + "] must be greater than or equal to [" +
                            p.minimum + "].";
          throw userError(msg, __LINE__);
        }
        if (!StringToBool(inclusive) && atOrBelow) {
          std::string msg = "Parameter [" + p.name + "] must be greater than [" +
                            p.minimum + "].";
          throw userError(msg, __LINE__);
        }
      }
    }

    if (isNumber && !p.maximum.empty()) {
      std::string inclusive = iString::DownCase(p.maximumInclusive);
      for (std::string const &value : texts(p)) {
        bool above, atOrAbove;
        if (isInteger) {
          int limit = iString(p.maximum).ToInteger();
          int v = iString(value).ToInteger();
          above = v > limit;
          atOrAbove = v >= limit;
        }
        else {
          double limit = iString(p.maximum).ToDouble();
          double v = iString(value).ToDouble();
          above = v > limit;
          atOrAbove = v >= limit;
        }
        // Mirror of the minimum: with maximum 10 and value 10, above is false and atOrAbove is
        // true, so only an exclusive limit rejects the value.
        if (StringToBool(inclusive) && above) {
          std::string msg = "Parameter [" + p.name + "] must be less than or equal to [" +
                            p.maximum + "].";
          throw userError(msg, __LINE__);
        }
        if (!StringToBool(inclusive) && atOrAbove) {
          std::string msg = "Parameter [" + p.name + "] must be less than [" +
                            p.maximum + "].";
          throw userError(msg, __LINE__);
        }
      }
    }

    // Odd values, for entered values only.
    if (!p.odd.empty()) {
      // This is an error in the declaration, so it is raised whether or not a value was entered.
      if (!isInteger) {
        std::string msg = "Parameter [" + p.name +
                          "] must be of type integer to have an [odd] test.";
        throw programmerError(msg, __LINE__);
      }
      for (std::string const &value : p.values) {
        // The remainder is compared with 0 rather than 1 because it takes the sign of the value in
        // C++: -3 % 2 is -1, and -3 must still count as odd.
        if (iString(value).ToInteger() % 2 == 0) {
          throw userError("Value for [" + p.name + "] must be odd.", __LINE__);
        }
      }
    }
  }


  /**
   * The setting of a boolean parameter: 1 true, 0 false, -1 none. The first
   * entered value counts, else the first default.
   */
  int OrvaAml::booleanSetting(OrvaParameterData const &p) const {
    std::vector<std::string> const &list = texts(p);
    // The -1 keeps "no setting" apart from false. Callers rely on this: the excuses in VerifyAll
    // test for exactly 0 or 1, so a boolean without a value excuses nothing.
    if (list.empty()) return -1;
    return StringToBool(list[0]) ? 1 : 0;
  }


  //! Nothing entered, no default and no internal default.
  bool OrvaAml::isUnset(OrvaParameterData const &p) {
    // An internal default counts as a value here, so a parameter that has only that text is never
    // reported as missing.
    return p.values.empty() && p.defaultValues.empty() && p.internalDefault.empty();
  }


  //! The first value of an integer or double parameter, as a double.
  double OrvaAml::numberOf(OrvaParameterData const &p) const {
    // The value is fetched by name through the typed getters, not from the record passed in. An
    // int fits a double exactly, so integer and double parameters can be compared with each other
    // without loss.
    if (p.type == "integer") return GetInteger(p.name);
    if (p.type == "double") return GetDouble(p.name);
    throw programmerError("Parameter is not INTEGER or DOUBLE type [" + p.name + "]", __LINE__);
  }


  /**
   * Verifies every parameter on its own and then the relations that the
   * description declares between parameters, group by group and parameter
   * by parameter; the first failure is raised. Nothing is changed.
   */
  void OrvaAml::VerifyAll() {
    for (OrvaGroupData const &grp : groups) {
      for (OrvaParameterData const &u : grp.parameters) {
        // This runs first so that the relations below work on values of this parameter already
        // known to convert. The related parameters may come later in the document and not have
        // been verified yet.
        Verify(&u);

        bool uEntered = !u.values.empty();
        bool uBoolean = (u.type == "boolean");

        // Parameters required with this one.
        for (std::string const &name : u.inclusions) {
          if (uBoolean) {
            // The setting does not depend on the name in the loop, so a boolean that is false or
            // has no setting ends the whole loop: it requires nothing.
            if (booleanSetting(u) != 1) break;
            OrvaParameterData const *p = ReturnParam(name);
            // Any kind of default satisfies the requirement; the user need not have entered the
            // parameter.
            if (isUnset(*p)) {
              std::string msg = "Parameter [" + p->name + "] must be used if parameter [" +
                                u.name + "] equates to true.";
              throw userError(msg, __LINE__);
            }
          }
          else {
            OrvaParameterData const *p = ReturnParam(name);
            bool missing;
            if (p->type == "boolean") {
              // A boolean is used when it is true.
              missing = uEntered && booleanSetting(*p) != 1;
            }
            else {
              missing = uEntered && isUnset(*p);
            }
            if (missing) {
              std::string msg = "Parameter [" + p->name + "] must be used if parameter [" +
                                u.name + "] is used.";
              throw userError(msg, __LINE__);
            }
          }
        }

        // Parameters excluded by this one.
        for (std::string const &name : u.exclusions) {
          if (uBoolean) {
            if (booleanSetting(u) != 1) break;
            OrvaParameterData const *p = ReturnParam(name);
            // Only entered values conflict. A default in the excluded parameter is tolerated,
            // since the user did not ask for it.
            if (!p->values.empty()) {
              std::string msg = "Parameter [" + p->name + "] must NOT be used if parameter [" +
                                u.name + "] equates to true.";
              throw userError(msg, __LINE__);
            }
          }
          else {
            OrvaParameterData const *p = ReturnParam(name);
            bool conflict;
            if (p->type == "boolean") {
              // Unlike the other types, a boolean conflicts by its setting, so one that is true
              // merely by default counts, and one entered as false does not.
              conflict = uEntered && booleanSetting(*p) == 1;
            }
            else {
              conflict = uEntered && !p->values.empty();
            }
            if (conflict) {
              std::string msg = "Parameter [" + p->name + "] must NOT be used if parameter [" +
                                u.name + "] is used.";
              throw userError(msg, __LINE__);
            }
          }
        }

        // Numeric order between entered parameters.
        if (uEntered) {
          // The rows hold references into the current parameter, so the table is valid only within
          // this pass and copies no name lists.
          struct Relation {
            std::vector<std::string> const &names;
            char const *words;
          };
          // The row order is tied to the case numbers of the switch and to the count in the loop
          // below. A new relation needs a change in all three places.
          Relation relations[] = {
            {u.greaterThan, "greater than"},
            {u.greaterThanOrEqual, "greater than or equal to"},
            {u.lessThan, "less than"},
            {u.lessThanOrEqual, "less than or equal to"},
            {u.notEqual, "NOT be equal to"}
          };
          for (int r = 0; r < 5; r++) {
            for (std::string const &name : relations[r].names) {
              OrvaParameterData const *p = ReturnParam(name);
              // Defaults take no part in the ordering. This test also precedes numberOf, which
              // raises an error for a type that is not numeric, so such a relation goes unnoticed
              // until both parameters are entered.
              if (p->values.empty()) continue;
              double a = numberOf(u);
              double b = numberOf(*p);
              bool violated = false;
              switch (r) {
                // Equality separates the strict relations from the others: with a = 5 and b = 5,
                // "greater than" is violated because 5 > 5 is false, while "greater than or equal
                // to" holds because 5 < 5 is false.
                case 0: violated = !(a > b); break;
                case 1: violated = a < b; break;
                case 2: violated = !(a < b); break;
                case 3: violated = a > b; break;
                default: violated = (a == b); break;
              }
              if (violated) {
                std::string msg = "Parameter [" + u.name + "] must " +
                                  (r == 4 ? "" : "be ") + relations[r].words +
                                  " parameter [" + p->name + "].";
                throw userError(msg, __LINE__);
              }
            }
          }
        }

        // Parameters that the selected list choice excludes, then requires.
        if ((uEntered || !u.defaultValues.empty()) && !u.listOptions.empty()) {
          std::string value = chosenText(u, true);
          for (OrvaListOptionData const &o : u.listOptions) {
            if (optionText(u, o) != value) continue;
            for (std::string const &name : o.exclusions) {
              OrvaParameterData const *p = ReturnParam(name);
              if (!p->values.empty()) {
                std::string msg = "Parameter [" + p->name + "] can not be entered if "
                                  "parameter [" + u.name + "] is equal to [" + value + "]";
                throw userError(msg, __LINE__);
              }
            }
          }
          // The second pass over the choices makes every exclusion conflict surface before any
          // missing requirement, as the first failure ends the verification.
          for (OrvaListOptionData const &o : u.listOptions) {
            if (optionText(u, o) != value) continue;
            for (std::string const &name : o.inclusions) {
              OrvaParameterData const *p = ReturnParam(name);
              // This is stricter than isUnset: an internal default alone does not satisfy the
              // requirement of a list choice.
              if (p->values.empty() && p->defaultValues.empty()) {
                std::string msg = "Parameter [" + p->name + "] must be entered if "
                                  "parameter [" + u.name + "] is equal to [" + value + "]";
                throw userError(msg, __LINE__);
              }
            }
          }
        }

        // A parameter without any value must be entered unless excused.
        if (isUnset(u)) {
          // The flag only ever turns true, so one excuse from any source is enough and the order
          // of the searches does not matter.
          bool excused = false;
          for (OrvaGroupData const &qgrp : groups) {
            for (OrvaParameterData const &q : qgrp.parameters) {
              for (OrvaListOptionData const &o : q.listOptions) {
                // Being named in the exclusions of any choice is enough, whichever choice is
                // currently selected.
                if (holds(o.exclusions, u.name)) excused = true;
              }
              if (q.type == "boolean") {
                // The relations are searched from the other side too, because the excuse may be
                // declared on the other parameter: a false boolean does not need what it requires,
                // and a true one rules out what it excludes.
                if (holds(q.inclusions, u.name) && booleanSetting(q) == 0) excused = true;
                if (holds(q.exclusions, u.name) && booleanSetting(q) == 1) excused = true;
              }
            }
          }
          for (std::string const &name : u.exclusions) {
            OrvaParameterData const *p = ReturnParam(name);
            // This lets alternatives stand in for one another: if this parameter excludes another
            // that has a value or default, leaving this one out is legitimate.
            if (p->type != "boolean" && !isUnset(*p)) excused = true;
            if (p->type == "boolean" && booleanSetting(*p) == 1) excused = true;
          }
          for (std::string const &name : u.inclusions) {
            OrvaParameterData const *p = ReturnParam(name);
            // A boolean required with this parameter that is explicitly false, by entry or
            // default, shows that this one is not in use.
            if (p->type == "boolean" && booleanSetting(*p) == 0) excused = true;
          }
          if (!excused) {
            throw userError("Parameter [" + u.name + "] must be entered.", __LINE__);
          }
        }
      }
    }
  }
}
