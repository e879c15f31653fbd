#ifndef ChipTestSupport_h
#define ChipTestSupport_h

// Helpers of the chip and registration tests: numpy-made textures, cubes
// holding them, and the numbers a Python peer prints.

#include <sstream>
#include <string>
#include <vector>

#include "Chip.h"
#include "Cube.h"
#include "LineManager.h"
#include "OrvaTestSupport.h"
#include "PixelType.h"
#include "PvlGroup.h"

namespace OrvaTest {

  //! The blank-separated numbers of a text ("nan" and special words excluded).
  inline std::vector<double> numbersOf(std::string const &text) {
    std::vector<double> values;
    std::istringstream in(text);
    std::string word;
    while (in >> word) values.push_back(std::stod(word));
    return values;
  }

  /**
   * A texture of samples x lines values (row by row, row 1 first) made by
   * numpy: a gentle ramp plus Gaussian blobs, each blob given as
   * "(sample, line, sigmaSample, sigmaLine, height)" in 1-based pixel
   * coordinates.
   */
  inline std::vector<double> blobTexture(int samples, int lines, std::string const &blobs,
                                         double rampSample = 0.0, double rampLine = 0.0,
                                         double base = 100.0) {
    std::ostringstream script;
    script.precision(17);
    script << "import numpy as np\n"
           << "l, s = np.mgrid[1:" << lines + 1 << ", 1:" << samples + 1 << "].astype(float)\n"
           << "t = " << base << " + " << rampSample << " * s + " << rampLine << " * l\n"
           << "for (bs, bl, ss, sl, h) in [" << blobs << "]:\n"
           << "    t = t + h * np.exp(-0.5 * (((s - bs) / ss) ** 2 + ((l - bl) / sl) ** 2))\n"
           << "print(' '.join(repr(float(v)) for v in t.ravel()))\n";
    return numbersOf(python(script.str()));
  }

  //! Writes values (row by row) as a Real cube of samples x lines x 1, with an optional group.
  inline void writeTextureCube(std::string const &path, int samples, int lines,
                               std::vector<double> const &values,
                               Orva::PvlGroup const *group = nullptr) {
    Orva::Cube cube;
    cube.setDimensions(samples, lines, 1);
    cube.setPixelType(Orva::Real);
    cube.create(path);
    Orva::LineManager line(cube);
    for (int l = 1; l <= lines; l++) {
      line.SetLine(l, 1);
      for (int s = 0; s < samples; s++) line[s] = values[(l - 1) * samples + s];
      cube.write(line);
    }
    if (group) cube.putGroup(*group);
    cube.close();
  }

  //! Sets every chip pixel from values of a texture of the given width at a 1-based offset.
  inline void fillChip(Orva::Chip &chip, std::vector<double> const &values, int width,
                       int firstSample = 1, int firstLine = 1) {
    for (int l = 1; l <= chip.Lines(); l++) {
      for (int s = 1; s <= chip.Samples(); s++) {
        chip.SetValue(s, l, values[(firstLine + l - 2) * width + firstSample + s - 2]);
      }
    }
  }

  //! The chip's values row by row as Python list text.
  inline std::string pythonList(std::vector<double> const &values) {
    std::ostringstream out;
    out.precision(17);
    out << "[";
    for (size_t i = 0; i < values.size(); i++) out << (i ? ", " : "") << values[i];
    out << "]";
    return out.str();
  }
}

#endif
