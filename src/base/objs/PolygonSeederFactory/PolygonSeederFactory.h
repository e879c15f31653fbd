#ifndef PolygonSeederFactory_h
#define PolygonSeederFactory_h

namespace Orva {
  class Pvl;
  class PolygonSeeder;

  /**
   * Creates a polygon seeder by the Name of the definition's group
   * "PolygonSeederAlgorithm" through the plug-in table "PolygonSeeder.plugin":
   * the working directory's table when there is one, else the installed one.
   */
  class PolygonSeederFactory {
    public:
      static PolygonSeeder *Create(Pvl &pvl);

    private:
      PolygonSeederFactory() = delete;
  };
}

#endif
