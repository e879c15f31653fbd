// Writes a small test cube: samples x lines x bands Real pixels, each pixel
// sample + 10 * line + 100 * band, with the first pixel of every band Null.
//
//   makecube out.cub [samples lines bands]
#include <cstdlib>
#include <iostream>

#include "Cube.h"
#include "iException.h"
#include "LineManager.h"
#include "PixelType.h"
#include "SpecialPixel.h"

int main(int argc, char *argv[]) {
  if (argc != 2 && argc != 5) {
    std::cerr << "usage: makecube OUT.cub [SAMPLES LINES BANDS]" << std::endl;
    return 2;
  }
  int samples = argc == 5 ? std::atoi(argv[2]) : 64;
  int lines = argc == 5 ? std::atoi(argv[3]) : 48;
  int bands = argc == 5 ? std::atoi(argv[4]) : 2;
  try {
    Orva::Cube cube;
    cube.setDimensions(samples, lines, bands);
    cube.setPixelType(Orva::Real);
    cube.create(argv[1]);
    Orva::LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) {
        int s = i + 1;
        line[i] = (s == 1 && line.Line() == 1) ? Orva::Null
                                               : s + 10.0 * line.Line() + 100.0 * line.Band();
      }
      cube.write(line);
    }
    cube.close();
  }
  catch (Orva::iException &e) {
    return e.Report(true);
  }
  return 0;
}
