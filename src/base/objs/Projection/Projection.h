#ifndef Projection_h
#define Projection_h

namespace Orva {

  /**
   * The abstract map projection of a Mapping group. Concrete projections live
   * in plug-in libraries and are made by ProjectionFactory; their owners delete
   * them through this base.
   */
  class Projection {
    public:
      virtual ~Projection();

    protected:
      Projection();
      Projection(Projection const&) = delete;
      Projection &operator=(Projection const&) = delete;
  };
}

#endif
