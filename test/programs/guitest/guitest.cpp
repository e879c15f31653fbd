// A program of the suite for the program window's tests: every kind of
// parameter widget, helpers, exclusions, and a walk over the lines of a cube.
#include "Application.h"

#include "guitest.h"

int main(int argc, char *argv[]) {
  Orva::Application app(argc, argv);
  guitest::addHelpers(app);
  return app.Run(guitest::run);
}
