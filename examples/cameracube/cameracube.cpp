// Builds a 64 x 64 framing image of Mars taken from a circular orbit. The
// cube carries the SPICE state of the observation as a cube with attached
// geometry does: the four cache tables (spacecraft and sun positions,
// instrument pointing and body rotation) and the instrument values in its
// NaifKeywords object, so no kernel is read. Each pixel is filled with the
// cosine of the incidence angle found through the cube's camera model (a
// plug-in of the program's own); then pixels are mapped to the ground and
// ground points back to pixels. The observation geometry is in MarsFraming.h,
// which the bundleadjust example shares.
//
//   cameracube OUT.cub
#include <cmath>
#include <iomanip>
#include <iostream>
#include <string>

#include <QDir>

#include "Camera.h"
#include "Cube.h"
#include "iException.h"
#include "LineManager.h"
#include "MarsFraming.h"
#include "PixelType.h"
#include "SpecialPixel.h"

using namespace MarsFraming;

int main(int argc, char *argv[]) {
  if (argc != 2) {
    std::cerr << "usage: cameracube OUT.cub" << std::endl;
    return 2;
  }
  try {
    useOwnBase(QDir::currentPath().toStdString() + "/cameracube-data");
    {
      Orva::Cube cube;
      cube.setDimensions(Size, Size, 1);
      cube.setPixelType(Orva::Real);
      cube.create(argv[1]);
      describe(cube, Start);
      cube.close();
    }

    // Shade the image through its camera: the cosine of the incidence angle.
    Orva::Cube cube;
    cube.open(argv[1], "rw");
    Orva::Camera *camera = cube.getCamera();
    Orva::LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) {
        line[i] = camera->SetImage(i + 1, line.Line()) ?
                  std::cos(camera->IncidenceAngle() * M_PI / 180.0) : Orva::Null;
      }
      cube.write(line);
    }
    std::cout << std::fixed << std::setprecision(6);
    std::cout << "Framing image of " << Size << " x " << Size << " pixels, "
              << camera->PixelResolution() << " m/pixel at the centre" << std::endl;

    struct Pixel { double sample, line; } pixels[] = {{1, 1}, {32.5, 32.5}, {64, 1}, {64, 64}};
    for (Pixel const &p : pixels) {
      if (!camera->SetImage(p.sample, p.line)) {
        std::cout << "pixel (" << p.sample << ", " << p.line << ") misses Mars" << std::endl;
        continue;
      }
      double lat = camera->UniversalLatitude(), lon = camera->UniversalLongitude();
      std::cout << "pixel (" << p.sample << ", " << p.line << ") -> latitude " << lat
                << ", longitude " << lon << ", incidence " << camera->IncidenceAngle()
                << ", emission " << camera->EmissionAngle();
      camera->SetUniversalGround(lat, lon);
      std::cout << " -> back to (" << camera->Sample() << ", " << camera->Line() << ")"
                << std::endl;
    }
    cube.close();
  }
  catch (Orva::iException &e) {
    e.Report(false);
    return 1;
  }
  return 0;
}
