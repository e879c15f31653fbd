/*
 * Guards the set-up of a processing loop by throwing a programmer error when its cubes are too
 * few, too many or of unequal size. Each check either returns normally or throws at the first
 * failed test, so the order of the tests decides which message is reported. The checks keep no
 * state and only look at the cubes and lists passed in.
 */
#include "ProcessCubeChecks.h"

#include <string>

#include "Cube.h"
#include "iException.h"

namespace Orva {
  namespace ProcessCubeChecks {
    namespace {
      // Builds the exception without throwing it. The caller throws it and passes its own
      // __LINE__, so the reported line is that of the failed test and not of this helper.
      iException &programmer(std::string const &msg, char const *className, int line) {
        return iException::Message(iException::ProgrammerError, msg, className, line);
      }
    }

    //! The one cube of an in-place loop, the input when there is one.
    Cube *onlyCube(std::vector<Cube *> const &inputs, std::vector<Cube *> const &outputs,
                   char const *className) {
      // Both lists count together: one input plus one output makes 2 and is refused.
      std::size_t count = inputs.size() + outputs.size();
      if (count > 1) {
        throw programmer("You can only specify exactly one input or output cube", className,
                         __LINE__);
      }
      if (count == 0) {
        throw programmer("You haven't specified an input or output cube", className, __LINE__);
      }
      // Exactly one list holds one cube by now, so outputs[0] exists whenever inputs is empty.
      return inputs.empty() ? outputs[0] : inputs[0];
    }

    //! A one-to-one loop needs exactly one input and exactly one output.
    void requireOneInputAndOutput(std::size_t inputs, std::size_t outputs,
                                  char const *className) {
      // The input is tested first, so a loop with no cubes at all is told about the input.
      if (inputs != 1) {
        throw programmer("You must specify exactly one input cube", className, __LINE__);
      }
      if (outputs != 1) {
        throw programmer("You must specify exactly one output cube", className, __LINE__);
      }
    }

    //! A list loop needs at least one cube.
    void requireSomeCube(std::size_t inputs, std::size_t outputs, char const *className) {
      if (inputs == 0 && outputs == 0) {
        throw programmer("You have not specified any input or output cubes", className,
                         __LINE__);
      }
    }

    //! The input and output have the same lines, samples and bands, of those asked, in that order.
    void requireSameSize(Cube const &in, Cube const &out, int dimensions, char const *className) {
      // A dimension whose bit is not set is never compared: with Lines | Samples, cubes of 3 and 7
      // bands pass.
      if ((dimensions & Lines) && in.getLineCount() != out.getLineCount()) {
        throw programmer("The number of lines in the input and output cubes must match",
                         className, __LINE__);
      }
      if ((dimensions & Samples) && in.getSampleCount() != out.getSampleCount()) {
        throw programmer("The number of samples in the input and output cubes must match",
                         className, __LINE__);
      }
      if ((dimensions & Bands) && in.getBandCount() != out.getBandCount()) {
        throw programmer("The number of bands in the input and output cubes must match",
                         className, __LINE__);
      }
    }

    /**
     * Every output has the lines, samples and bands, of those asked, of the
     * cube first (null: the first output).
     */
    void requireOutputsLike(std::vector<Cube *> const &outputs, Cube const *first,
                            int dimensions, char const *className) {
      // Must come before the reference is chosen, since outputs[0] does not exist in an empty
      // list.
      if (outputs.empty()) return;
      // With a null first, the first output is compared with itself and passes, so only later
      // outputs can fail.
      Cube const &reference = first ? *first : *outputs[0];
      char const *const tail = " as the first input cube or output cube";
      for (Cube const *out : outputs) {
        if ((dimensions & Lines) && out->getLineCount() != reference.getLineCount()) {
          throw programmer(std::string("All output cubes must have the same number of lines") +
                           tail, className, __LINE__);
        }
        if ((dimensions & Samples) && out->getSampleCount() != reference.getSampleCount()) {
          throw programmer(std::string("All output cubes must have the same number of samples") +
                           tail, className, __LINE__);
        }
        if ((dimensions & Bands) && out->getBandCount() != reference.getBandCount()) {
          throw programmer(std::string("All output cubes must have the same number of bands") +
                           tail, className, __LINE__);
        }
      }
    }
  }
}
