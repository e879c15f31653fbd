// Writes a 3-band cube whose bands differ, so that a colour view of bands 1, 2
// and 3 shows each: band 1 rises from left to right, band 2 from top to
// bottom, band 3 is rings around the centre.
//
//   makebands OUT.cub [SAMPLES LINES]
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "Cube.h"
#include "iException.h"
#include "LineManager.h"
#include "PixelType.h"

int main(int argc, char *argv[]) {
  if (argc != 2 && argc != 4) {
    std::cerr << "usage: makebands OUT.cub [SAMPLES LINES]" << std::endl;
    return 2;
  }
  int samples = argc == 4 ? std::atoi(argv[2]) : 320;
  int lines = argc == 4 ? std::atoi(argv[3]) : 240;
  try {
    Orva::Cube cube;
    cube.setDimensions(samples, lines, 3);
    cube.setPixelType(Orva::Real);
    cube.create(argv[1]);
    Orva::LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) {
        double s = i + 1, l = line.Line();
        double r = std::hypot(s - samples / 2.0, l - lines / 2.0);
        double value[] = {s, l, std::cos(r / 8.0)};
        line[i] = value[line.Band() - 1];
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
